#pragma once
// Whether a service on the network can be reached, told to listeners on changes only.
//
//   ReachabilityMonitor::Options o;  o.url = linkServiceUrl;
//   ReachabilityMonitor net(http, clock, o);
//   auto token = net.listen([](const std::string& code) { ... "Service.available" ... });
//   net.start();
//   ...every frame: net.tick(); http.pump();
//
// The first result is always told, later ones only when they differ. Before the first result
// available() is empty. Without an address the monitor tells "Service.unavailable" once, at
// its first tick, and never probes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/HttpClient.h"

namespace glimmer {

class Reachability {
public:
    static constexpr const char* kAvailable = "Service.available";
    static constexpr const char* kUnavailable = "Service.unavailable";
    using Listener = std::function<void(const std::string& code)>;

    virtual ~Reachability() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Called once a frame; reports run from here (or from the HTTP pump that ends a probe).
    virtual void tick() = 0;

    std::optional<bool> available() const { return last_; }
    // The returned token unsubscribes when dropped.
    [[nodiscard]] std::shared_ptr<void> listen(Listener fn);

protected:
    void report(bool available);

private:
    struct Entry {
        Listener fn;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> listeners_;
    std::optional<bool> last_;
};

// Probes its address over HTTP: any answer with a status below 400 means available.
class ReachabilityMonitor final : public Reachability {
public:
    struct Options {
        std::string url;
        int64_t periodMs = 300000;      // between probes while available
        int64_t retryMs = 30000;        // between probes while unavailable
        HttpMethod method = HttpMethod::Head;
        HttpLimits limits = probeLimits();
    };
    static HttpLimits probeLimits();

    ReachabilityMonitor(HttpClient& http, std::function<int64_t()> nowMs, Options options);

    void start() override;
    void stop() override;
    void tick() override;

    bool probing() const { return probe_.active(); }

private:
    void probe();
    void result(bool ok);

    HttpClient& http_;
    std::function<int64_t()> now_;
    Options options_;
    bool running_ = false;
    bool toldNoAddress_ = false;
    int64_t nextProbeAt_ = 0;
    HttpRequest probe_;  // dropped with the monitor, so a late answer finds nobody
};

// A twin for tests: reports what the test tells it, at the next tick.
class RecordingReachability final : public Reachability {
public:
    void start() override { running_ = true; ++starts_; }
    void stop() override { running_ = false; }
    void tick() override;

    void setAvailable(bool available) { pending_ = available; }
    bool running() const { return running_; }
    int starts() const { return starts_; }

private:
    bool running_ = false;
    int starts_ = 0;
    std::optional<bool> pending_;
};

}  // namespace glimmer
