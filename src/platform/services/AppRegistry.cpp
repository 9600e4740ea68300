#include "platform/services/AppRegistry.h"

#include <algorithm>

#include "platform/base/Trace.h"

namespace glimmer {

bool AppRegistry::has(std::string_view id) const {
    if (!isReady() || id.empty()) return false;
    auto apps = installed();
    return std::find(apps.begin(), apps.end(), id) != apps.end();
}

bool DesktopAppRegistry::launch(std::string_view id) {
    trace("app launch " + std::string(id) + ": no package manager on this device");
    return false;
}

bool RecordingAppRegistry::launch(std::string_view id) {
    launches_.emplace_back(id);
    bool started = has(id) && !failLaunches_;
    trace("app launch " + std::string(id) + (started ? ": started" : ": not started"));
    return started;
}

}  // namespace glimmer
