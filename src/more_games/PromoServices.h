#pragma once
// The platform services the cross-promotion module fetches through, chosen once by the program
// (or a test). Without an HTTP client the module never fetches, and without a monitor factory
// the reachability monitor probes `BASE_URL` over that client on the runtime's clock. Without
// an app registry no app counts as installed; without a gate no link is opened and no app is
// launched, since nothing leaves the game without an adult.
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
    glimmer::AppRegistry* apps = nullptr;
    // The app's parental gate; the app sets it once the gate exists.
    std::weak_ptr<glimmer::LinkGate> gate;
    // Where a link goes once the gate has passed (the module reports the tap first).
    glimmer::UrlOpener* urls = nullptr;

    static PromoServices& get();
    static void set(PromoServices s);

    // Every link the module opens goes through here: the gate opens it once an adult passes.
    static void openLink(const std::string& url);
    // `action` runs once an adult has passed the gate; `what` names it in the trace.
    static void afterGate(const std::string& what, std::function<void()> action);
};
