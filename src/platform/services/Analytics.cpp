#include "platform/services/Analytics.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/base/Trace.h"
#include "platform/services/Settings.h"
#include "platform/services/Url.h"

namespace glimmer {

namespace {

constexpr std::size_t kGa4Batch = 25;     // the Measurement Protocol's limit of events a request
constexpr std::size_t kMatomoBatch = 50;
constexpr std::size_t kGa4ValueLength = 100;  // longer parameter values are refused by GA4

// A hit to a collector that stalls gives up in seconds, and its answer is never kept.
HttpLimits collectorLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 5000;
    l.idleTimeoutMs = 10000;
    l.totalTimeoutMs = 15000;
    l.maxBodyBytes = 64u << 10;
    l.maxRedirects = 2;
    return l;
}

// At most `bytes` bytes, never cutting a UTF-8 sequence.
std::string clipUtf8(const std::string& s, std::size_t bytes) {
    if (s.size() <= bytes) return s;
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::string withQuery(const std::string& url, const std::string& query) {
    return url + (url.find('?') == std::string::npos ? '?' : '&') + query;
}

}  // namespace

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

std::optional<AnalyticsProtocol> parseAnalyticsProtocol(std::string_view name) {
    if (name == "none") return AnalyticsProtocol::None;
    if (name == "ga4") return AnalyticsProtocol::Ga4;
    if (name == "matomo") return AnalyticsProtocol::Matomo;
    return std::nullopt;
}

AnalyticsConfig analyticsConfig(const Settings& settings) {
    AnalyticsConfig c;
    std::string name = settings.getText("analytics.protocol");
    if (auto p = parseAnalyticsProtocol(name)) {
        c.protocol = *p;
    } else {
        trace("analytics: unknown protocol " + name + ", nothing is sent");
    }
    c.collectorUrl = settings.getText("analytics.collectorUrl");
    c.apiSecret = settings.getText("analytics.apiSecret");
    return c;
}

AnalyticsClient::AnalyticsClient(HttpClient& http, AnalyticsConfig config)
    : http_(http), config_(std::move(config)), visitorId_(matomoVisitorId(config_.clientId)) {
    if (config_.maxBatch == 0) config_.maxBatch = config_.protocol == AnalyticsProtocol::Ga4 ? kGa4Batch : kMatomoBatch;
    if (config_.protocol == AnalyticsProtocol::Ga4) config_.maxBatch = std::min(config_.maxBatch, kGa4Batch);
    config_.maxQueue = std::max<std::size_t>(config_.maxQueue, 1);
    config_.maxInFlight = std::max<std::size_t>(config_.maxInFlight, 1);
}

void AnalyticsClient::start(std::string trackingId) { trackingId_ = std::move(trackingId); }

bool AnalyticsClient::sending() const {
    if (trackingId_.empty() || config_.collectorUrl.empty() || config_.clientId.empty()) return false;
    switch (config_.protocol) {
        case AnalyticsProtocol::None: return false;
        case AnalyticsProtocol::Ga4: return !config_.apiSecret.empty();
        case AnalyticsProtocol::Matomo: return true;
    }
    return false;
}

std::size_t AnalyticsClient::inFlight() const {
    return std::count_if(inFlight_.begin(), inFlight_.end(), [](const HttpRequest& r) { return r.active(); });
}

void AnalyticsClient::enqueue(Hit hit) {
    if (!sending()) return;
    queue_.push_back(std::move(hit));
    while (queue_.size() > config_.maxQueue) queue_.pop_front();
}

void AnalyticsClient::sendScreenView(const std::string& name) { enqueue({true, name, "", std::nullopt}); }

void AnalyticsClient::sendEvent(const std::string& category, const std::string& action,
                                const std::optional<std::string>& label) {
    enqueue({false, category, action, label});
}

HttpRequestParams AnalyticsClient::ga4Request(std::size_t n) const {
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) {
        const Hit& h = queue_[i];
        auto value = [](const std::string& s) { return clipUtf8(s, kGa4ValueLength); };
        if (h.screen) {
            events.push_back({{"name", "screen_view"}, {"params", {{"screen_name", value(h.name)}}}});
        } else {
            nlohmann::json params{{"category", value(h.name)}, {"action", value(h.action)}};
            if (h.label) params["label"] = value(*h.label);
            events.push_back({{"name", "app_event"}, {"params", std::move(params)}});
        }
    }
    nlohmann::json body{{"client_id", config_.clientId}, {"events", std::move(events)}};
    HttpRequestParams p;
    p.method = HttpMethod::Post;
    p.url = withQuery(config_.collectorUrl,
                      "measurement_id=" + formEncode(trackingId_) + "&api_secret=" + formEncode(config_.apiSecret));
    p.secretQuery = true;
    p.contentType = "application/json";
    p.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return p;
}

HttpRequestParams AnalyticsClient::matomoRequest(std::size_t n) const {
    const std::string common = "?idsite=" + formEncode(trackingId_) + "&rec=1&apiv=1&_id=" + visitorId_;
    nlohmann::json requests = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) {
        const Hit& h = queue_[i];
        std::string q = common;
        if (h.screen) {
            q += "&action_name=" + formEncode(h.name);
        } else {
            q += "&e_c=" + formEncode(h.name) + "&e_a=" + formEncode(h.action);
            if (h.label) q += "&e_n=" + formEncode(*h.label);
        }
        requests.push_back(std::move(q));
    }
    HttpRequestParams p;
    p.method = HttpMethod::Post;
    p.url = config_.collectorUrl;
    p.contentType = "application/json";
    p.body = nlohmann::json{{"requests", std::move(requests)}}.dump();
    return p;
}

void AnalyticsClient::pump() {
    std::erase_if(inFlight_, [](const HttpRequest& r) { return !r.active(); });
    if (queue_.empty() || inFlight_.size() >= config_.maxInFlight) return;
    const std::size_t n = std::min(queue_.size(), config_.maxBatch);
    HttpRequestParams params = config_.protocol == AnalyticsProtocol::Ga4 ? ga4Request(n) : matomoRequest(n);
    params.limits = collectorLimits();
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    // The answer is not waited for: a failed request's hits are gone, and nothing is retried.
    inFlight_.push_back(http_.send(std::move(params), nullptr, nullptr));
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
        int nibble = std::clamp(static_cast<int>(random() * 16), 0, 15);
        if (i == 12) nibble = 4;                     // version
        if (i == 16) nibble = 8 | (nibble & 3);      // variant
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += hex[nibble];
    }
    return id;
}

std::string matomoVisitorId(std::string_view clientId) {
    std::string id;
    for (char c : clientId) {
        if (id.size() == 16) break;
        if (std::isxdigit(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (id.size() == 16) return id;
    if (clientId.empty()) return {};
    // FNV-1a: the same id always gives the same visitor.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : clientId) h = (h ^ c) * 0x100000001b3ull;
    static const char* hex = "0123456789abcdef";
    id.clear();
    for (int shift = 60; shift >= 0; shift -= 4) id += hex[(h >> shift) & 15];
    return id;
}

}  // namespace glimmer
