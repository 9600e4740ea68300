#pragma once
// Usage tracking: screen views and events to an analytics account.
//
//   AnalyticsConfig cfg;  cfg.collectorUrl = setting;  cfg.clientId = installId;
//   AnalyticsClient analytics(http, cfg);
//   analytics.start(trackingId);
//   analytics.screenView("com.quillonmedia.glimmerdell/intro");
//   analytics.event("Notifications", "Clicked", "7");
//   ...every frame: analytics.pump();           // sends this frame's hits in one request
//
// Every call is an "analytics" record of the trace, sent or not. Nothing identifies the
// device: the only id sent is the install's random client id given by the caller, and the
// advertising-identifier switch is accepted and ignored. Without a tracking id, a collector
// address or a client id, nothing goes over the network. Sending is fire and forget.
// Instances are independent, so a second tracker can report to another account.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

namespace glimmer {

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

struct AnalyticsConfig {
    std::string collectorUrl;
    std::string clientId;       // random, made once per install (makeClientId)
    std::string appName;        // sent as "an" when set
    std::size_t maxBatch = 20;  // hits per request
    std::size_t maxQueue = 500; // hits kept while pump is not called; the oldest go first
};

// Measurement-protocol hits, POSTed as lines (v, tid, cid, t, cd | ec, ea, el, an).
class AnalyticsClient final : public Analytics {
public:
    AnalyticsClient(HttpClient& http, AnalyticsConfig config);

    void start(std::string trackingId) override;
    void pump() override;

    bool sending() const;
    std::size_t queued() const { return queue_.size(); }

protected:
    void sendScreenView(const std::string& name) override;
    void sendEvent(const std::string& category, const std::string& action,
                   const std::optional<std::string>& label) override;

private:
    void enqueue(const std::string& hitFields);

    HttpClient& http_;
    AnalyticsConfig config_;
    std::string trackingId_;
    std::vector<std::string> queue_;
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

}  // namespace glimmer
