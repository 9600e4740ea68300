#pragma once
// A recording twin of the HTTP client: it remembers what was asked and answers what it is told.
//
//   RecordingHttpClient http;
//   http.route("http://cfg/more.xml", HttpResponse{200, "", "text/xml", "<root/>"});
//   auto req = http.getText("http://cfg/more.xml", onText, onFail);
//   http.pump();                               // onText runs here
//   http.respond(http.requests().back().id, ...) answers one waiting request instead.
//
// Answers are delivered from pump() only, exactly as the real client delivers them.
#include <map>
#include <memory>
#include <vector>

#include "platform/services/HttpClient.h"

namespace glimmer {

class RecordingHttpClient final : public HttpClient {
public:
    struct Sent {
        uint64_t id = 0;
        HttpRequestParams params;
        bool cancelled = false;
        bool answered = false;
    };

    RecordingHttpClient();
    ~RecordingHttpClient() override;

    [[nodiscard]] HttpRequest send(HttpRequestParams params, OnResponse done, OnFailure failed) override;
    void pump() override;
    std::size_t pending() const override { return waiting_.size(); }

    // Every request ever sent, in order.
    const std::vector<Sent>& requests() const { return sent_; }
    std::size_t countTo(const std::string& url) const;

    // Answer one waiting request; false if it is not waiting (cancelled or answered).
    // A status of 400 or above arrives as a failure, as from the real client.
    bool respond(uint64_t id, HttpResponse response);
    bool fail(uint64_t id, HttpFailure failure);
    // Answer every request for this address, waiting or future, the same way.
    void route(const std::string& url, HttpResponse response);
    void routeFailure(const std::string& url, HttpFailure failure);
    void clearRoutes() { routes_.clear(); }

private:
    struct Hook;
    struct Waiting {
        OnResponse done;
        OnFailure failed;
        bool due = false;
        std::optional<HttpResponse> response;
        HttpFailure failure;
    };
    struct Route {
        std::optional<HttpResponse> response;
        HttpFailure failure;
    };
    void answer(uint64_t id, const Route& r);
    void drop(uint64_t id);
    Sent* find(uint64_t id);

    std::vector<Sent> sent_;
    std::map<uint64_t, Waiting> waiting_;
    std::map<std::string, Route> routes_;
    std::shared_ptr<Hook> hook_;
    uint64_t nextId_ = 1;
};

}  // namespace glimmer
