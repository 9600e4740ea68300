#pragma once
// Usage tracking: screen views and events to an analytics account, on a protocol that is
// served today.
//
//   AnalyticsConfig cfg = analyticsConfig(settings);   // protocol, collector, secret
//   cfg.clientId = installId;
//   AnalyticsClient analytics(http, cfg);
//   analytics.start(trackingId);                        // GA4 measurement id or Matomo site id
//   analytics.screenView("com.quillonmedia.glimmerdell/intro");
//   analytics.event("Notifications", "Clicked", "7");
//   ...every frame: analytics.pump();                   // at most one request a frame
//
// Every call is an "analytics" record of the trace, sent or not. Nothing goes over the network
// unless a protocol, a tracking id, a collector address and a client id are all set (and, for
// GA4, its api secret). Nothing identifies the device or the child: the only id sent is the
// install's random client id given by the caller (Matomo's visitor id is its first 16 hex
// digits); no user name, host name, path, screen size or locale is ever part of a hit, and the
// advertising-identifier switch is accepted and ignored.
//
// Wire formats (the README's settings section shows them whole):
//   ga4     POST <collector>?measurement_id=<id>&api_secret=<secret>, application/json
//           {"client_id":…,"events":[{"name":"screen_view","params":{"screen_name":…}},
//            {"name":"app_event","params":{"category":…,"action":…,"label":…}}]}, 25 a request
//   matomo  POST <collector>, application/json, {"requests":["?idsite=<id>&rec=1&apiv=1&_id=…
//           &action_name=…", "?…&e_c=…&e_a=…&e_n=…"]}, 50 a request
//
// Sending never waits: hits wait in a bounded queue (the oldest go first when it is full),
// at most two requests are on the wire, and a request that fails takes its hits with it, so a
// collector that is down, refuses or stalls costs a bounded amount of memory and no frame time.
// Instances are independent, so a second tracker can report to another account.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/HttpClient.h"

namespace glimmer {

class Settings;

class Analytics {
public:
    virtual ~Analytics() = default;

    virtual void start(std::string trackingId) = 0;
    // Accepted for the callers' sake; no advertising identifier is ever collected.
    void setAdvertisingIdCollection(bool on);

    void screenView(const std::string& name);
    void event(const std::string& category, const std::string& action,
               std::optional<std::string> label = std::nullopt);

    virtual void pump() {}

protected:
    virtual void sendScreenView(const std::string& name) = 0;
    virtual void sendEvent(const std::string& category, const std::string& action,
                           const std::optional<std::string>& label) = 0;
};

enum class AnalyticsProtocol { None, Ga4, Matomo };

// "ga4", "matomo" or "none"; nullopt for any other name.
std::optional<AnalyticsProtocol> parseAnalyticsProtocol(std::string_view name);

struct AnalyticsConfig {
    AnalyticsProtocol protocol = AnalyticsProtocol::None;
    std::string collectorUrl;
    std::string apiSecret;         // GA4 only; sent in the collector's query, never traced
    std::string clientId;          // random, made once per install (makeClientId)
    std::size_t maxBatch = 0;      // hits a request; 0: the protocol's own (GA4 25, Matomo 50)
    std::size_t maxQueue = 300;    // hits kept while the collector cannot take them
    std::size_t maxInFlight = 2;   // requests on the wire at once
};

// The app's tracker from analytics.protocol, analytics.collectorUrl and analytics.apiSecret
// (an unknown protocol is a trace line and none). The client id is the caller's to set.
AnalyticsConfig analyticsConfig(const Settings& settings);

class AnalyticsClient final : public Analytics {
public:
    AnalyticsClient(HttpClient& http, AnalyticsConfig config);

    void start(std::string trackingId) override;
    void pump() override;

    bool sending() const;
    std::size_t queued() const { return queue_.size(); }
    std::size_t inFlight() const;

protected:
    void sendScreenView(const std::string& name) override;
    void sendEvent(const std::string& category, const std::string& action,
                   const std::optional<std::string>& label) override;

private:
    struct Hit {
        bool screen = false;
        std::string name;  // a screen's, or an event's category
        std::string action;
        std::optional<std::string> label;
    };
    void enqueue(Hit hit);
    HttpRequestParams ga4Request(std::size_t n) const;
    HttpRequestParams matomoRequest(std::size_t n) const;

    HttpClient& http_;
    AnalyticsConfig config_;
    std::string trackingId_;
    std::string visitorId_;  // Matomo's _id
    std::deque<Hit> queue_;
    std::vector<HttpRequest> inFlight_;
};

// A twin for tests: remembers every call.
class RecordingAnalytics final : public Analytics {
public:
    struct Hit {
        std::string type;  // screenview or event
        std::string name;
        std::string category;
        std::string action;
        std::optional<std::string> label;
    };

    void start(std::string trackingId) override { trackingIds_.push_back(std::move(trackingId)); }
    const std::vector<std::string>& trackingIds() const { return trackingIds_; }
    const std::vector<Hit>& hits() const { return hits_; }
    std::vector<std::string> screenViews() const;
    void clear() { hits_.clear(); }

protected:
    void sendScreenView(const std::string& name) override { hits_.push_back({"screenview", name, "", "", {}}); }
    void sendEvent(const std::string& category, const std::string& action,
                   const std::optional<std::string>& label) override {
        hits_.push_back({"event", "", category, action, label});
    }

private:
    std::vector<std::string> trackingIds_;
    std::vector<Hit> hits_;
};

// A version-4 UUID drawn from a uniform [0, 1) source: an install's client id.
std::string makeClientId(const std::function<double()>& random);

// Matomo's visitor id for a client id: its first 16 hex digits, lower case (a hash of the
// whole id when it has fewer).
std::string matomoVisitorId(std::string_view clientId);

}  // namespace glimmer
