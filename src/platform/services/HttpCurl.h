#pragma once
// The HTTP client on libcurl's multi interface.
//
//   CurlHttpClient http;            // HttpLimits{} unless told otherwise
//   auto req = http.getText("http://example.org/config.xml", onText, onFail);
//   while (game runs) { ...; http.pump(); }
//
// pump() runs curl_multi_perform once and hands out finished transfers; it never waits.
// settle() waits on the sockets (curl_multi_poll) until no transfer is left.
// Only http and https are spoken, redirects included; bodies are capped by the client itself.
#include <map>
#include <memory>
#include <vector>

#include "platform/services/HttpClient.h"

namespace glimmer {

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpLimits limits = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    [[nodiscard]] HttpRequest send(HttpRequestParams params, OnResponse done, OnFailure failed) override;
    void pump() override;
    std::size_t pending() const override { return transfers_.size(); }
    bool settle(const std::function<bool()>& stop = {}) override;

    const HttpLimits& limits() const { return limits_; }

    struct Transfer;

private:
    struct Hook;
    void finish(Transfer& t, int curlCode);
    void drop(uint64_t id);

    HttpLimits limits_;
    void* multi_ = nullptr;  // CURLM*
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<uint64_t> ready_;  // finished, in finishing order, waiting for delivery
    std::shared_ptr<Hook> hook_;
    uint64_t nextId_ = 1;
    bool pumping_ = false;
};

}  // namespace glimmer
