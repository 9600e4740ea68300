/*
 * Copies the installed-app list at construction and answers later questions from that copy,
 * without asking the device again.
 */
#include "more_games/APKManager.h"

#include <algorithm>
#include <memory>

#include "more_games/PromoServices.h"
#include "platform/base/Trace.h"
#include "platform/services/AppRegistry.h"

APKManager::APKManager() : APKManager(PromoServices::get().apps) {}

APKManager::APKManager(glimmer::AppRegistry* registry) : packageManager(registry) {
    // Leaving here keeps _isReady false, so hasApp refuses every id and run never reaches a null
    // packageManager.
    if (!packageManager || !packageManager->isReady()) {
#if defined(__arm__) || defined(__aarch64__)
        glimmer::trace(":>no package manager on this device");
#endif
        return;
    }
    userApps = packageManager->installed();
    _isReady = true;
}

bool APKManager::hasApp(const std::string& id) const {
    return _isReady && !id.empty() && std::find(userApps.begin(), userApps.end(), id) != userApps.end();
}

bool APKManager::run(const std::string& id) { return hasApp(id) && packageManager->launch(id); }

bool APKManager::runAfterGate(const std::string& id, std::function<void(bool started)> done) {
    if (!hasApp(id)) return false;
    // The answer may come after this object is destroyed, so life_ is checked before run touches
    // any member.
    PromoServices::afterGate("launch " + id, [this, life = std::weak_ptr<int>(life_), id, done = std::move(done)] {
        if (!life.lock()) return;
        const bool started = run(id);
        if (done) done(started);
    });
    // Says that the gate was asked, not that the app started; done reports that.
    return true;
}
