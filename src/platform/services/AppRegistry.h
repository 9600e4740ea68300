#pragma once
// The device's installed apps, and launching one by its package id.
//
//   if (registry.has(apk) && registry.launch(apk)) { /* played */ } else urls.open(storeLink);
//
// On a desktop an app's package id is its application id, and the app is installed when one of
// the XDG application folders holds the desktop entry "<id>.desktop" (the first folder that
// has it decides, as the desktop's menus do; an entry GIO refuses, hidden ones included, counts
// as not installed). Only ids of letters, digits, '.', '_' and '-' not starting with '.' are
// looked up: the id comes from the network and must never name another path. A launch goes
// through GIO's desktop app info, never through a shell. RecordingAppRegistry is the twin for
// tests: it is given the installed ids and records each launch.
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Settings.h"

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

// $XDG_DATA_HOME (else ~/.local/share), each of $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share), then the user's and the system's Flatpak exports, each with "/applications",
// in that order and without repeats.
std::vector<std::string> desktopApplicationFolders(const EnvLookup& env = processEnv);

// Whether `id` may be looked up as a desktop entry's name.
bool isDesktopAppId(std::string_view id);

class DesktopAppRegistry : public AppRegistry {
public:
    explicit DesktopAppRegistry(std::vector<std::string> folders = desktopApplicationFolders());
    bool isReady() const override { return true; }
    // Every launchable "<id>.desktop" of the folders, sorted, read afresh at each call.
    std::vector<std::string> installed() const override;
    bool launch(std::string_view id) override;

    // The desktop entry that decides for `id`, or "" when there is none.
    std::string entryFor(std::string_view id) const;

private:
    std::vector<std::string> folders_;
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
