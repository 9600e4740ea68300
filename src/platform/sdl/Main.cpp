#include "platform/sdl/Main.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include <sys/stat.h>

#include "platform/base/Trace.h"
#include "platform/core/Bitmap.h"
#include "platform/core/DecodePool.h"
#include "platform/core/Library.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Demo.h"
#include "platform/sdl/Gallery.h"
#include "platform/sdl/Headless.h"
#include "platform/sdl/Script.h"
#include "platform/sdl/Window.h"

namespace glimmer {

namespace {
AppFactory g_factory;
DeliveryMode g_delivery;
StateProvider g_state;
Options g_options;
struct Pump {
    std::weak_ptr<void> owner;
    bool owned;
    FramePump p;
};
std::vector<Pump> g_pumps;

bool alive(const Pump& p) { return !p.owned || !p.owner.expired(); }

// A window asked for by size is scaled down, its shape kept, to what the display can show:
// its pixels are real memory.
void fitToDisplay(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    if (w <= usable.w && h <= usable.h) return;
    double k = std::min(double(usable.w) / w, double(usable.h) / h);
    int fw = std::max(1, int(w * k)), fh = std::max(1, int(h * k));
    trace("window: " + std::to_string(w) + "x" + std::to_string(h) + " does not fit the display, opened at " +
          std::to_string(fw) + "x" + std::to_string(fh));
    w = fw, h = fh;
}

// The SDL subsystems are shut down however runMain leaves.
struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};
// Decodes still under way end before the libraries they read with are shut down.
struct DecodeSession {
    ~DecodeSession() { DecodePool::stopShared(); }
};

// Without a runtime folder no Wayland compositor can be reached, and libwayland says so on
// stderr before SDL tries the next driver: leave it out, so a start without a display gives
// our one line only.
void skipUnreachableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER")) return;
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    if (display && display[0] == '/') return;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

std::string exeDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string s = base;
    SDL_free(base);
    return s;
}
}  // namespace

void setAppFactory(AppFactory f) { g_factory = std::move(f); }
bool hasAppFactory() { return bool(g_factory); }
void setDeliveryMode(DeliveryMode f) { g_delivery = std::move(f); }

void setStateProvider(StateProvider p) { g_state = std::move(p); }
std::string appState() { return g_state ? g_state() : std::string(); }

void addFramePump(std::weak_ptr<void> owner, FramePump p) {
    bool owned = ownerSet(owner);
    g_pumps.push_back({std::move(owner), owned, std::move(p)});
}

void runFramePumps() {
    std::erase_if(g_pumps, [](const Pump& p) { return !alive(p); });
    auto pumps = g_pumps;  // a pump may add another
    for (auto& p : pumps) {
        auto keep = p.owner.lock();
        if (alive(p) && p.p.pump) p.p.pump();
    }
}

double framePumpWakeMs() {
    double best = -1;
    for (auto& p : g_pumps) {
        if (!alive(p) || !p.p.wakeWithinMs) continue;
        double ms = p.p.wakeWithinMs();
        if (ms >= 0 && (best < 0 || ms < best)) best = ms;
    }
    return best;
}

const Options& currentOptions() { return g_options; }

int runMain(int argc, char** argv) {
    std::string why;
    auto parsed = parseOptions(argc, argv, &why);
    if (!parsed) {
        std::fprintf(stderr, "glimmerdell: %s\nrun glimmerdell --help for the options\n", why.c_str());
        return 2;
    }
    const Options& o = g_options = *parsed;
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    if (o.deliverReminders) {
        if (!g_delivery) {
            std::fprintf(stderr, "glimmerdell: this build delivers no reminders\n");
            return 1;
        }
        Trace& tr = Trace::get();
        tr.setKeepHistory(false);
        if (!o.traceFile.empty()) tr.openFile(o.traceFile);
        int rc = g_delivery(o);
        tr.closeFile();
        return rc;
    }

    // The script is read before anything starts: a malformed one runs nothing.
    ParsedScript script;
    if (!o.script.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(o.script, ec)) {
            std::fprintf(stderr, "glimmerdell: cannot read the script %s: it is a folder\n", o.script.c_str());
            return 2;
        }
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "glimmerdell: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
        script = parseScript(in);
        if (in.bad()) {
            std::fprintf(stderr, "glimmerdell: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
        if (script.errorLine) {
            std::fprintf(stderr, "%s:%d: %s\n", o.script.c_str(), script.errorLine, script.error.c_str());
            return 2;
        }
    }

    Trace& tr = Trace::get();
    tr.setKeepHistory(false);  // a long session must not grow without end
    if (!o.traceFile.empty()) tr.openFile(o.traceFile);

    bool headless = o.headless || !o.galleryDir.empty();
    if (headless) prepareHeadlessEnvironment();
    else skipUnreachableWayland();
    SdlSession sdl;
    DecodeSession decodes;
    setStopSignal(0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (headless) {
            std::fprintf(stderr, "glimmerdell: SDL does not start: %s\n", SDL_GetError());
        } else {
            std::fprintf(stderr,
                         "glimmerdell: no display available (%s); run with --headless --script FILE, or under "
                         "xvfb-run\n",
                         SDL_GetError());
        }
        return 1;
    }

    // A window hears the stop signals from SDL as a quit; headless, nobody polls SDL's events.
    if (headless) catchStopSignals();

    if (!headless) {
        // SDL falls back on drivers that show nothing; only a deliberate choice of one is a window.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        bool invisible = driver == "offscreen" || driver == "dummy" || driver == "evdev";
        if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
            std::fprintf(stderr,
                         "glimmerdell: no display available (only SDL's %s driver); run with --headless --script "
                         "FILE, or under xvfb-run\n",
                         driver.c_str());
            return 1;
        }
    }

    Runtime rt;
    if (o.fps) rt.setFrameRate(*o.fps);
    // Headless runs repeat exactly; a window plays differently each time unless told.
    uint64_t seed = o.seed ? *o.seed : headless ? 1 : std::random_device{}() * 0x100000001ull ^ SDL_GetPerformanceCounter();
    rt.seed(seed);

    std::vector<std::string> tried;
    std::string pack = findAssetPack(o, exeDir(), &tried);
    auto lib = std::make_shared<Library>();
    if (!pack.empty() && !lib->load(pack)) {
        // A broken pack is a broken build or install: refuse it in one line rather than play on.
        std::fprintf(stderr, "glimmerdell: %s\n", lib->lastError().c_str());
        return 2;
    }
    if (pack.empty()) {
        std::string where;
        for (auto& t : tried) where += (where.empty() ? "" : ", ") + t;
        std::fprintf(stderr, "glimmerdell: no asset pack found (looked in %s); pictures and sounds will be missing\n",
                     where.empty() ? "nowhere" : where.c_str());
    }
    rt.setLibrary(lib);
    rt.onFrameHook({}, runFramePumps);
    tr.record("start", {{"mode", !o.galleryDir.empty() ? "gallery" : headless ? "headless" : "window"},
                        {"seed", seed}, {"assets", pack}, {"fps", rt.frameRate()}});

    if (!o.galleryDir.empty()) {
        GalleryResult g = renderGallery(rt.library(), o.galleryDir);
        if (!g.ok) {
            std::fprintf(stderr, "glimmerdell: gallery: %s\n", g.error.c_str());
            return 1;
        }
        std::printf("glimmerdell: %d frames of %zu symbols on %zu sheets in %s\n", g.cells,
                    rt.library().symbolNames().size(), g.sheets.size(), o.galleryDir.c_str());
        return 0;
    }

    std::shared_ptr<DisplayObject> root;
    auto makeRoot = [&] {
        if (g_factory && !o.demo) root = g_factory(o);
        else root = makeDemoScene(rt);
        if (root) rt.stage().addChild(root);
    };
    std::unique_ptr<Window> window;
    if (headless) {
        layoutHeadless(rt, o);
        makeRoot();
    } else {
        window = std::make_unique<Window>(rt);
        Window::Config wc;
        if (o.screenW) {
            wc.width = *o.screenW, wc.height = *o.screenH;
            fitToDisplay(wc.width, wc.height);
        }
        // Full screen unless a window is asked for, by --window or a --screen size.
        wc.fullscreen = o.fullscreen.value_or(!o.screenW);
        if (!pack.empty()) wc.iconPath = pack + "/icons/128.png";
        wc.beforeRenderer = [&] {
            makeRoot();
            prefetchPictures(rt.stage());
        };
        if (!window->open(wc, &why)) {
            std::fprintf(stderr,
                         "glimmerdell: no display available (%s); run with --headless --script FILE, or under "
                         "xvfb-run\n",
                         why.c_str());
            return 1;
        }
    }

    int rc = 0;
    if (headless) {
        rc = runHeadless(rt, o.script.empty() ? nullptr : &script, o.script);
    } else if (!o.script.empty()) {
        // Steps act on what is on the screen: the first frame is up before the first step.
        window->runFrames(1);
        WindowScriptHost host(*window);
        ScriptEnv env;
        env.name = o.script;
        env.host = &host;
        rc = runScript(rt, script, env);
    } else {
        window->run();
    }
    tr.record("exit", {{"code", rc}});
    rt.stage().removeChildren();
    root.reset();
    window.reset();
    tr.closeFile();
    return rc;
}

}  // namespace glimmer
