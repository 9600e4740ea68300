/*
 * Turns probe outcomes into change-only notices: a running monitor's tick sends a probe once the
 * due time has come and none is in flight, the HTTP callback sets the next due time, and report
 * calls the listeners if the answer differs from the last one. That last answer outlives stop, so
 * a restart that finds the same state tells nobody.
 */
#include "platform/services/Reachability.h"

#include <algorithm>

#include "platform/base/Trace.h"

namespace glimmer {

std::shared_ptr<void> Reachability::listen(Listener fn) {
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    listeners_.push_back(e);
    std::weak_ptr<Entry> weak = e;
    // The shared_ptr holds null yet still runs its deleter, so callers keep the token but can't
    // test it for truth. The weak pointer lets it outlive this object.
    return std::shared_ptr<void>(nullptr, [weak](void*) {
        if (auto p = weak.lock()) p->alive = false;
    });
}

void Reachability::report(bool available) {
    if (last_ == available) return;
    last_ = available;
    const std::string code = available ? kAvailable : kUnavailable;
    trace("Reachability: " + code);
    std::erase_if(listeners_, [](const auto& e) { return !e->alive; });
    // Walking a copy lets a listener subscribe or drop tokens during its call: a newcomer waits
    // for the next change, a dropped one fails the alive test.
    auto copy = listeners_;
    for (auto& e : copy)
        if (e->alive && e->fn) e->fn(code);
}

HttpLimits ReachabilityMonitor::probeLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 8000;
    l.idleTimeoutMs = 8000;
    l.totalTimeoutMs = 15000;
    l.maxBodyBytes = 64 * 1024;
    return l;
}

ReachabilityMonitor::ReachabilityMonitor(HttpClient& http, std::function<int64_t()> nowMs, Options options)
    : http_(http), now_(std::move(nowMs)), options_(std::move(options)) {}

void ReachabilityMonitor::start() {
    if (running_) return;
    running_ = true;
    nextProbeAt_ = now_();
}

void ReachabilityMonitor::stop() {
    running_ = false;
    probe_.cancel();
}

void ReachabilityMonitor::tick() {
    if (!running_) return;
    if (options_.url.empty()) {
        if (!toldNoAddress_) {
            toldNoAddress_ = true;
            report(false);
        }
        return;
    }
    if (probe_.active() || now_() < nextProbeAt_) return;
    probe();
}

void ReachabilityMonitor::probe() {
    HttpRequestParams params;
    params.method = options_.method;
    params.url = options_.url;
    params.limits = options_.limits;
    probe_ = http_.send(
        std::move(params), [this](const HttpResponse&) { result(true); }, [this](const HttpFailure&) { result(false); });
}

void ReachabilityMonitor::result(bool ok) {
    nextProbeAt_ = now_() + (ok ? options_.periodMs : options_.retryMs);
    report(ok);
}

void RecordingReachability::tick() {
    if (!running_ || !pending_) return;
    bool v = *pending_;
    pending_.reset();
    report(v);
}

}  // namespace glimmer
