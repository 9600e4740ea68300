/*
 * Each screen view or event is written to the trace first and then passed to the concrete
 * tracker's send hook, so the record exists whether or not a hit goes out. In the network client
 * the hook builds form-encoded fields, enqueue adds the common ones and stores a finished line,
 * and pump later posts the oldest lines together. A hit made before start has supplied a tracking
 * id is dropped, not held for later.
 */
#include "platform/services/Analytics.h"

#include <algorithm>

#include "platform/base/Trace.h"
#include "platform/services/Url.h"

namespace glimmer {

void Analytics::setAdvertisingIdCollection(bool on) {
    if (on) trace("Analytics: advertising identifier not collected");
}

void Analytics::screenView(const std::string& name) {
    Trace::get().record("analytics", {{"type", "screenview"}, {"name", name}});
    sendScreenView(name);
}

void Analytics::event(const std::string& category, const std::string& action, std::optional<std::string> label) {
    Trace::Json fields{{"type", "event"}, {"category", category}, {"action", action}};
    if (label) fields["label"] = *label;
    Trace::get().record("analytics", std::move(fields));
    sendEvent(category, action, label);
}

AnalyticsClient::AnalyticsClient(HttpClient& http, AnalyticsConfig config) : http_(http), config_(std::move(config)) {
    // With a batch of 0, pump would post empty bodies and the queue would never drain, so the
    // least is 1.
    config_.maxBatch = std::max<std::size_t>(config_.maxBatch, 1);
}

// Lines already queued keep the id they were built with. An empty id stops new hits, but pump
// still sends the ones waiting.
void AnalyticsClient::start(std::string trackingId) { trackingId_ = std::move(trackingId); }

bool AnalyticsClient::sending() const {
    return !trackingId_.empty() && !config_.collectorUrl.empty() && !config_.clientId.empty();
}

void AnalyticsClient::enqueue(const std::string& hitFields) {
    if (!sending()) return;
    std::string hit = "v=1&tid=" + formEncode(trackingId_) + "&cid=" + formEncode(config_.clientId) + hitFields;
    if (!config_.appName.empty()) hit += "&an=" + formEncode(config_.appName);
    queue_.push_back(std::move(hit));
    // The push comes first, so with maxQueue 500 the 501st hit pushes out the oldest one.
    if (queue_.size() > config_.maxQueue) queue_.erase(queue_.begin());
}

void AnalyticsClient::sendScreenView(const std::string& name) { enqueue("&t=screenview&cd=" + formEncode(name)); }

void AnalyticsClient::sendEvent(const std::string& category, const std::string& action,
                                const std::optional<std::string>& label) {
    std::string f = "&t=event&ec=" + formEncode(category) + "&ea=" + formEncode(action);
    if (label) f += "&el=" + formEncode(*label);
    enqueue(f);
}

void AnalyticsClient::pump() {
    if (queue_.empty()) return;
    const std::size_t n = std::min(queue_.size(), config_.maxBatch);
    HttpRequestParams params;
    params.method = HttpMethod::Post;
    params.url = config_.collectorUrl;
    params.contentType = "application/x-www-form-urlencoded";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) params.body += '\n';
        params.body += queue_[i];
    }
    // The lines leave the queue before the request is made, so a failed request loses them and
    // they are not sent twice. With 45 queued and maxBatch 20, three calls send 20, 20 and 5.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    // Fire and forget: the outcome is neither waited for nor reported.
    http_.send(std::move(params), nullptr, nullptr).release();
}

std::vector<std::string> RecordingAnalytics::screenViews() const {
    std::vector<std::string> out;
    for (const Hit& h : hits_)
        if (h.type == "screenview") out.push_back(h.name);
    return out;
}

std::string makeClientId(const std::function<double()>& random) {
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        // The clamp keeps the index inside the table even if the source returns 1.0, which would
        // give 16.
        int nibble = std::clamp(static_cast<int>(random() * 16), 0, 15);
        if (i == 12) nibble = 4;                     // version
        // Keeps the two low bits and forces the top ones to binary 10, so 13 becomes 9 and the
        // digit is one of 8, 9, a or b.
        if (i == 16) nibble = 8 | (nibble & 3);      // variant
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += hex[nibble];
    }
    return id;
}

}  // namespace glimmer
