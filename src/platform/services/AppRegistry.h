#pragma once
// The device's installed apps, and launching one by its package id.
//
//   if (registry.has(apk) && registry.launch(apk)) { /* played */ } else urls.open(storeLink);
//
// A desktop has no package manager: DesktopAppRegistry is never ready, lists nothing and
// launches nothing, so every caller takes its store-page fallback. RecordingAppRegistry is the
// twin for tests: it is given the installed ids and records each launch.
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

class AppRegistry {
public:
    virtual ~AppRegistry() = default;
    virtual bool isReady() const = 0;
    virtual std::vector<std::string> installed() const = 0;
    // True when the app was started.
    virtual bool launch(std::string_view id) = 0;

    // Ready, a non-empty id, and installed.
    bool has(std::string_view id) const;
};

class DesktopAppRegistry : public AppRegistry {
public:
    bool isReady() const override { return false; }
    std::vector<std::string> installed() const override { return {}; }
    bool launch(std::string_view id) override;
};

class RecordingAppRegistry : public AppRegistry {
public:
    explicit RecordingAppRegistry(std::vector<std::string> installed = {}, bool ready = true)
        : installed_(std::move(installed)), ready_(ready) {}
    bool isReady() const override { return ready_; }
    std::vector<std::string> installed() const override { return ready_ ? installed_ : std::vector<std::string>{}; }
    bool launch(std::string_view id) override;

    // A launch of an installed app fails from now on, as when its process cannot start.
    void failLaunches(bool fail) { failLaunches_ = fail; }
    // Every launch asked for, started or not.
    const std::vector<std::string>& launches() const { return launches_; }

private:
    std::vector<std::string> installed_;
    bool ready_;
    bool failLaunches_ = false;
    std::vector<std::string> launches_;
};

}  // namespace glimmer
