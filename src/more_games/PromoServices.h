#pragma once
// The platform services the cross-promotion module fetches through, chosen once by the program
// (or a test). Without an HTTP client the module never fetches, and without a monitor factory
// the reachability monitor probes `BASE_URL` over that client on the runtime's clock.
#include <functional>
#include <memory>
#include <string>

namespace glimmer {
class HttpClient;
class Reachability;
class Settings;
}  // namespace glimmer

struct PromoServices {
    glimmer::HttpClient* http = nullptr;
    glimmer::Settings* settings = nullptr;
    std::function<std::unique_ptr<glimmer::Reachability>(const std::string& url)> makeMonitor;

    static PromoServices& get();
    static void set(PromoServices s);
};
