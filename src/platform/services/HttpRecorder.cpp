/*
 * Keeps two views of a request: a Sent record that stays for inspection, and a Waiting entry
 * holding the callbacks until delivery or cancellation. An answer, whether from a route or given
 * by id, only fills the Waiting entry and marks it due. pump() later removes the due entries and
 * runs their callbacks.
 */
#include "platform/services/HttpRecorder.h"

namespace glimmer {

struct RecordingHttpClient::Hook final : HttpRequest::Canceller {
    explicit Hook(RecordingHttpClient* c) : client(c) {}
    void cancel(uint64_t id) override { client->drop(id); }
    bool active(uint64_t id) const override { return client->waiting_.count(id) != 0; }
    RecordingHttpClient* client;
};

RecordingHttpClient::RecordingHttpClient() : hook_(std::make_shared<Hook>(this)) {}

RecordingHttpClient::~RecordingHttpClient() { hook_.reset(); }

HttpRequest RecordingHttpClient::send(HttpRequestParams params, OnResponse done, OnFailure failed) {
    const uint64_t id = nextId_++;
    const std::string url = params.url;
    // The record must exist before answer() runs, since that looks up the address through find().
    sent_.push_back(Sent{id, std::move(params)});
    Waiting w;
    w.done = std::move(done);
    w.failed = std::move(failed);
    waiting_[id] = std::move(w);
    if (auto it = routes_.find(url); it != routes_.end()) answer(id, it->second);
    return HttpRequest(hook_, id);
}

// The pointer leads into a vector, so it holds only until the next send().
RecordingHttpClient::Sent* RecordingHttpClient::find(uint64_t id) {
    for (auto& s : sent_)
        if (s.id == id) return &s;
    return nullptr;
}

std::size_t RecordingHttpClient::countTo(const std::string& url) const {
    std::size_t n = 0;
    for (const auto& s : sent_) n += s.params.url == url;
    return n;
}

void RecordingHttpClient::answer(uint64_t id, const Route& r) {
    auto it = waiting_.find(id);
    // The first answer wins: a request already due keeps it, whatever route or reply comes later.
    if (it == waiting_.end() || it->second.due) return;
    Waiting& w = it->second;
    w.due = true;
    const std::string url = find(id)->params.url;
    // A status left at 0 also counts as a success, so an answer may consist of a body alone.
    if (r.response && r.response->status < 400) {
        w.response = r.response;
        if (w.response->url.empty()) w.response->url = url;
        return;
    }
    if (r.response) {
        w.failure.kind = HttpFailure::Kind::Status;
        w.failure.status = r.response->status;
        w.failure.message = "HTTP " + std::to_string(r.response->status);
    } else {
        w.failure = r.failure;
    }
    if (w.failure.url.empty()) w.failure.url = url;
    w.failure.description = describe(w.failure.kind);
}

bool RecordingHttpClient::respond(uint64_t id, HttpResponse response) {
    auto it = waiting_.find(id);
    if (it == waiting_.end() || it->second.due) return false;
    answer(id, Route{std::move(response), {}});
    return true;
}

bool RecordingHttpClient::fail(uint64_t id, HttpFailure failure) {
    auto it = waiting_.find(id);
    if (it == waiting_.end() || it->second.due) return false;
    answer(id, Route{std::nullopt, std::move(failure)});
    return true;
}

void RecordingHttpClient::route(const std::string& url, HttpResponse response) {
    routes_[url] = Route{std::move(response), {}};
    // No callback runs in this loop, so sent_ cannot change under it.
    for (const auto& s : sent_)
        if (s.params.url == url) answer(s.id, routes_[url]);
}

void RecordingHttpClient::routeFailure(const std::string& url, HttpFailure failure) {
    routes_[url] = Route{std::nullopt, std::move(failure)};
    for (const auto& s : sent_)
        if (s.params.url == url) answer(s.id, routes_[url]);
}

void RecordingHttpClient::pump() {
    // Ids are gathered first because callbacks may add or cancel requests. Delivery follows the
    // order of sending, not of answering, and a request sent from a callback waits for the next
    // pump even if a route matches.
    std::vector<uint64_t> due;
    for (auto& [id, w] : waiting_)
        if (w.due) due.push_back(id);
    for (uint64_t id : due) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;  // cancelled by an earlier callback
        Waiting w = std::move(it->second);
        waiting_.erase(it);
        if (Sent* s = find(id)) s->answered = true;
        if (w.response) {
            if (w.done) w.done(std::move(*w.response));
        } else if (w.failed) {
            w.failed(std::move(w.failure));
        }
    }
}

void RecordingHttpClient::drop(uint64_t id) {
    // A delivered request is no longer waiting, so a late cancel does not mark it cancelled.
    if (waiting_.erase(id) == 0) return;
    if (Sent* s = find(id)) s->cancelled = true;
}

}  // namespace glimmer
