#pragma once
// The platform services the app talks to, chosen once by the program (real ones) or by a test
// (recording twins). The app reaches them only through here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace glimmer {
class SoundService;
class StoreFactory;
class Analytics;
class Notifications;
class UrlOpener;
class AppRegistry;
class Files;
class Settings;
class HttpClient;
}  // namespace glimmer

struct AppServices {
    glimmer::SoundService* sound = nullptr;
    glimmer::StoreFactory* stores = nullptr;
    glimmer::Analytics* analytics = nullptr;
    glimmer::Notifications* notifications = nullptr;
    glimmer::UrlOpener* urls = nullptr;
    glimmer::AppRegistry* apps = nullptr;
    glimmer::Files* files = nullptr;
    glimmer::Settings* settings = nullptr;
    glimmer::HttpClient* http = nullptr;
    // Milliseconds since 1 January 1970 (reminder times, picture names).
    std::function<int64_t()> wallClockMs;
    // The app's tracking id (a setting).
    std::string trackingId;
    // Sound and music start off for this run (--mute); the stored switch is left as it is.
    bool startMuted = false;

    static AppServices& get();
    static void set(const AppServices& s);
};
