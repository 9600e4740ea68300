#pragma once
// The platform services the cross-promotion module fetches through, chosen once by the program
// (or a test). Without an HTTP client the module never fetches, and without a monitor factory
// the reachability monitor probes `BASE_URL` over that client on the runtime's clock.
// Links and launches leave only through the app's gate: without one, nothing leaves.
#include <functional>
#include <memory>
#include <string>

namespace glimmer {
class AppRegistry;
class HttpClient;
class LinkGate;
class Reachability;
class Settings;
class UrlOpener;
}  // namespace glimmer

struct PromoServices {
    glimmer::HttpClient* http = nullptr;
    glimmer::Settings* settings = nullptr;
    std::function<std::unique_ptr<glimmer::Reachability>(const std::string& url)> makeMonitor;
    // The parental gate, asked when a link or a launch is wanted (it may come after the module).
    std::function<glimmer::LinkGate*()> gate;
    // Where a link goes once the gate has passed.
    glimmer::UrlOpener* urls = nullptr;
    // The device's installed apps (none: every box offers the store page).
    glimmer::AppRegistry* apps = nullptr;

    static PromoServices& get();
    static void set(PromoServices s);
};
