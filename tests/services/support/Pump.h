#pragma once
// Drives a service the way the frame loop does, until a condition holds or the bound is hit.
// Transfers run on real sockets, so each round yields briefly to let the server thread work.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/services/HttpClient.h"

namespace glimmer::testing {

template <class Pumpable, class Done>
bool pumpUntil(Pumpable& p, Done done, int maxRounds = 5000) {
    for (int i = 0; i < maxRounds; ++i) {
        p.pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Loopback tests must not go through a proxy from the environment.
inline void noProxy() {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(v);
}

struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    int calls = 0;
    bool done() const { return calls > 0; }
    HttpClient::OnResponse onResponse() {
        return [this](HttpResponse r) { response = std::move(r); ++calls; };
    }
    HttpClient::OnFailure onFailure() {
        return [this](HttpFailure f) { failure = std::move(f); ++calls; };
    }
};

}  // namespace glimmer::testing
