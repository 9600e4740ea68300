#include "AppMain.h"

#include <SDL2/SDL.h>
#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <spawn.h>
#include <unistd.h>

#include "app/DocumentClass.h"
#include "framework/FrameworkServices.h"
#include "more_games/PromoServices.h"
#include "more_games/TrackManager.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Main.h"
#include "platform/sdl/Options.h"
#include "platform/sdl/Script.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppRegistry.h"
#include "platform/services/Files.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/Notifications.h"
#include "platform/services/Settings.h"
#include "platform/services/SoundMixer.h"
#include "platform/services/Store.h"
#include "platform/services/Url.h"
#include "screens/saveJpg.h"
#include "shared/Repository.h"
#include "shared/Services.h"

using namespace glimmer;

namespace {
struct RealServices {
    std::unique_ptr<FileSettings> settings;
    std::unique_ptr<FileStoreFactory> stores;
    std::unique_ptr<MixerSoundService> sound;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<DesktopNotifications> notifications;
    std::unique_ptr<DesktopUrlOpener> urls;
    std::unique_ptr<DesktopAppRegistry> apps;
    std::unique_ptr<DiskFiles> files;
};

int64_t systemClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// GLIMMER_TEST_NOW_MS (milliseconds since 1970) sets the wall clock for tests that run the
// program as a whole, days apart; it then runs on at the real pace.
int64_t wallClock() {
    static const int64_t offset = [] {
        const char* v = std::getenv("GLIMMER_TEST_NOW_MS");
        int64_t at = 0;
        if (!v || !*v) return int64_t(0);
        auto [end, ec] = std::from_chars(v, v + std::strlen(v), at);
        if (ec != std::errc() || *end) {
            trace("GLIMMER_TEST_NOW_MS is not a whole number; the real clock it is");
            return int64_t(0);
        }
        return at - systemClock();
    }();
    return systemClock() + offset;
}

// How long the timer's mode stays for a click on the reminder it showed.
constexpr int64_t kClickWaitMs = 10 * 60 * 1000;

// The game again, from the same program file, as a tap on a reminder starts it. No shell.
void launchFromReminder(const Options& o, const std::string& extra) {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (exe.empty()) exe = "glimmerdell";
    std::vector<std::string> args = {exe, "--opened-from-notification", extra};
    if (!o.dataDir.empty()) args.insert(args.end(), {"--data-dir", o.dataDir});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (int rc = posix_spawnp(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ); rc != 0)
        trace("reminder: the game does not start: " + std::string(std::strerror(rc)));
    else
        trace("reminder: the game starts from reminder " + extra);
}

// A uniform draw in [0, 1) from the system's entropy, never from the game's seeded source:
// an id drawn there would shift every deal after it, and every headless install would share it.
double entropyDraw() {
    uint64_t bits = 0;
    size_t got = 0;
    auto* p = reinterpret_cast<unsigned char*>(&bits);
    while (got < sizeof bits) {
        ssize_t n = getrandom(p + got, sizeof bits - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // No entropy to be had: the clock's low bits still differ between installs.
            bits ^= SDL_GetPerformanceCounter() * 0x9E3779B97F4A7C15ull;
            break;
        }
        got += size_t(n);
    }
    return double(bits >> 11) * (1.0 / 9007199254740992.0);
}

// One random id per install, kept in the data folder; never a device identifier. Made and kept
// only when analytics has somewhere to send it.
std::string installClientId(StoreFactory& stores, bool analyticsConfigured) {
    if (!analyticsConfigured) return {};
    auto s = stores.open("glimmerdellInstall");
    std::string id = s->getText("clientId", "");
    if (id.empty()) {
        id = makeClientId(entropyDraw);
        s->setText("clientId", id);
        s->flush();
    }
    return id;
}
}  // namespace

std::shared_ptr<DisplayObject> makeGlimmerdell(const Options& o) {
    static RealServices real;
    real.settings = std::make_unique<FileSettings>();
    real.settings->load();
    for (auto& kv : o.sets) real.settings->applyOverride(kv);
    if (!o.fps) Runtime::get().setFrameRate(double(real.settings->getInt("frameRate")));
    Trace::get().record("frameRate", {{"fps", Runtime::get().frameRate()}, {"from", o.fps ? "--fps" : "settings"}});
    std::string data = dataFolder(o.dataDir);
    real.stores = std::make_unique<FileStoreFactory>(data);
    // The mixer takes the pack's sounds relative to the pack and refuses any other path.
    const Library& lib = Runtime::get().library();
    std::map<std::string, std::string> sounds;
    for (auto& [name, file] : lib.sounds())
        sounds[name] = std::filesystem::path(file).lexically_relative(lib.packDir()).string();
    real.sound = std::make_unique<MixerSoundService>(lib.packDir(), std::move(sounds));
    // The music streams: nothing decodes the whole track before the first frame.
    real.sound->setStreamedPlayer("music");
    // Headless time is virtual: a sound lasts its length on the game's clock.
    if (o.headless) real.sound->useClock([] { return Runtime::get().now(); });
    real.http = std::make_unique<CurlHttpClient>();
    std::string tracking = real.settings->getText("analytics.trackingId", "");
    AnalyticsConfig cfg = analyticsConfig(*real.settings);
    cfg.clientId = installClientId(*real.stores, !tracking.empty() && !cfg.collectorUrl.empty());
    real.analytics = std::make_unique<AnalyticsClient>(*real.http, cfg);
    real.notifications = std::make_unique<DesktopNotifications>(data, o.openedFromNotification);
    real.notifications->setDesktopEntry(GLIMMER_APP_ID);
    real.urls = std::make_unique<DesktopUrlOpener>();
    real.apps = std::make_unique<DesktopAppRegistry>();
    std::string docs = !o.documentsDir.empty() ? o.documentsDir : real.settings->getText("documentsDir", "");
    real.files = std::make_unique<DiskFiles>(documentsFolder(docs));
    // Without an override the desktop's pictures folder takes the pictures.
    if (docs.empty()) real.files->mapPictures(picturesFolder());
    real.files->removeStaleTemps(saveJpg::FOLDER);

    AppServices s;
    s.sound = real.sound.get();
    s.stores = real.stores.get();
    s.analytics = real.analytics.get();
    s.notifications = real.notifications.get();
    s.urls = real.urls.get();
    s.apps = real.apps.get();
    s.files = real.files.get();
    s.settings = real.settings.get();
    s.http = real.http.get();
    s.wallClockMs = wallClock;
    s.trackingId = tracking;
    s.startMuted = o.mute;
    AppServices::set(s);
    vessa::FrameworkServices::set({real.sound.get(), real.stores.get()});
    // The cross-promotion module reports to its own account through a tracker of its own.
    PromoServices promoServices;
    promoServices.http = real.http.get();
    promoServices.settings = real.settings.get();
    promoServices.apps = real.apps.get();
    promoServices.urls = real.urls.get();
    PromoServices::set(std::move(promoServices));
    AnalyticsConfig promo = cfg;
    promo.apiSecret = real.settings->getText("promo.apiSecret");
    TrackManager::setTrackerFactory([promo, http = real.http.get()] { return std::make_unique<AnalyticsClient>(*http, promo); });

    auto app = make<DocumentClass>();
    addFramePump(app, FramePump{[headless = o.headless] {
                                    auto& sv = AppServices::get();
                                    if (sv.sound) sv.sound->pump();
                                    if (headless) {
                                        // Virtual time waits for the network: whatever is in
                                        // flight, this frame's hits included, arrives before
                                        // the next frame, as on a device with a fast network.
                                        if (sv.analytics) sv.analytics->pump();
                                        if (sv.http) sv.http->settle([] {
                                            return stopSignal() != 0 || Runtime::get().stage().exitRequested();
                                        });
                                    } else {
                                        if (sv.http) sv.http->pump();
                                        if (sv.analytics) sv.analytics->pump();
                                    }
                                    if (sv.notifications) sv.notifications->tick(wallClock());
                                },
                                [] { return AppServices::get().http && AppServices::get().http->pending() ? 16.0 : 1000.0; }});
    setStateProvider([] { return std::string(stateName(Repository::GAME_STATE)); });
    return app;
}

int deliverGlimmerdellReminders(const Options& o) {
    DesktopNotifications notes(dataFolder(o.dataDir));
    notes.setDesktopEntry(GLIMMER_APP_ID);
    auto d = notes.deliverDue(wallClock(), kClickWaitMs, [&](const std::string& extra) { launchFromReminder(o, extra); });
    if (!d.problem.empty()) std::fprintf(stderr, "glimmerdell: reminders stay due: %s\n", d.problem.c_str());
    return 0;
}
