#pragma once
// The installed-app registry of the module (CrossPromotion::apk). It reads the device's list of
// installed apps once, when it is created: an app installed while the game runs still shows its
// install button and opens its store page until the next start.
//
//   if (CrossPromotion::apk->hasApp(box.apk)) CrossPromotion::apk->runAfterGate(box.apk, played);
//
// A launch of another app leaves the game, so runAfterGate asks the parental gate first.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace glimmer {
class AppRegistry;
}

class APKManager {
public:
    // The registry of PromoServices when none is given.
    APKManager();
    explicit APKManager(glimmer::AppRegistry* packageManager);

    // The device's package query works.
    bool isReady() const { return _isReady; }
    // Ready, a non-empty id, and installed when the registry was created.
    bool hasApp(const std::string& id) const;
    // Launches an installed app at once; false when it is not installed or does not start.
    bool run(const std::string& id);
    // When hasApp(id): asks the gate, and once an adult passes launches the app and calls
    // `done` with whether it started; a failed or closed gate launches nothing and calls nothing.
    // False, with nothing asked, when the app is not installed.
    bool runAfterGate(const std::string& id, std::function<void(bool started)> done);

    glimmer::AppRegistry* packageManager = nullptr;
    std::vector<std::string> userApps;

private:
    bool _isReady = false;
    // A launch the gate lets through after the registry is gone does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
