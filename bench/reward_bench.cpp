// The heaviest scene of the game: the reward over the dressed-up scene with its sparkle, reached
// by playing a whole round (tests/e2e/round_all_ten.script) in the real app on virtual time.
// Beside it, in the same run: an empty clear-and-present frame and the 40-sprite scene of the
// other benchmarks. Each on the window's renderer (when DISPLAY is set: run under Xvfb) and on
// the software renderer, at 1280x820, 1920x1080 and 2560x1600. The CPU column is the whole
// process (GL drawing runs on threads of its own).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <vector>

#include "AppMain.h"
#include "BenchScene.h"
#include "platform/core/Render.h"
#include "platform/sdl/Options.h"
#include "platform/sdl/Script.h"

using namespace glimmer;

namespace {

// RewardPaced: the reward at the display's 60 frames a second, drawn when the window would draw
// it (frames where only the sparkle moved wait for the next); the time is per display frame.
// ScreenCopy: one screen-sized texture copied whole, then presented: the least a frame showing a
// full-screen picture can cost, and what a frame from the layer cache starts from.
enum Scene { Empty, Sprites, Reward, RewardPaced, ScreenCopy };

// The app at its reward, made once for the whole run.
struct App {
    Runtime rt;
    DisplayPtr root;
    ContainerPtr sprites;
    benchscene::Scene turning;
    bool ok = false;
};

App& app() {
    static App* a = [] {
        auto* a = new App;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        a->rt.seed(7);
        if (!benchscene::loadPack(a->rt)) return a;
        std::string scratch = std::filesystem::temp_directory_path() / ("glimmer-reward-" + std::to_string(getpid()));
        std::string err;
        auto o = parseOptions({"--headless", "--seed", "7", "--data-dir", scratch + "/data", "--documents-dir", scratch + "/docs"}, &err);
        a->root = makeGlimmerdell(*o);
        a->rt.stage().addChild(a->root);
        // The round up to its reward, as the scenario plays it.
        std::ifstream in(std::string(GLIMMER_SOURCE_DIR) + "/tests/e2e/round_all_ten.script");
        std::stringstream upTo;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("tap closeBtn", 0) == 0) break;
            upTo << line << "\n";
        }
        std::stringstream quiet;
        ScriptEnv env;
        env.out = &quiet;
        a->ok = runScript(a->rt, upTo, env) == 0;
        // The sprite scene stands beside the app, drawn on its own.
        a->sprites = make<Container>();
        return a;
    }();
    return *a;
}

void drawFrames(benchmark::State& state, SDL_Renderer* ren, bool window, Scene scene, uint32_t format) {
    App& a = app();
    if (!a.ok) {
        state.SkipWithError("the round did not reach its reward (is the asset pack baked?)");
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren, &w, &h);
    a.rt.stage().setDeviceSize(w, h);
    // The sprite scene's own stage and clock. Made only for it: a runtime made is the current
    // one, and the app's sparkle would make its stars from the wrong library.
    std::optional<Runtime> sideRt;
    std::optional<benchscene::Scene> sc;
    if (scene == Sprites) {
        sideRt.emplace();
        sideRt->setLibrary(a.rt.library().shared_from_this());
        sideRt->stage().setDeviceSize(w, h);
        sc = benchscene::build(*sideRt, true);
    }
    Stage& stage = scene == Sprites ? sideRt->stage() : a.rt.stage();
    SDL_Texture* screen = nullptr;
    if (scene == ScreenCopy) {
        screen = SDL_CreateTexture(ren, format ? format : uint32_t(SDL_PIXELFORMAT_ARGB8888), SDL_TEXTUREACCESS_TARGET, w, h);
        if (!screen) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(ren, screen);
        SDL_SetRenderDrawColor(ren, 42, 27, 61, 255);
        SDL_RenderClear(ren);
        SDL_SetRenderTarget(ren, nullptr);
    }
    {
        Renderer r(ren);
        // As the window draws: still layers from the layer cache.
        r.setLayerCache(true, format, window);
        uint32_t px;
        SDL_Rect one{0, 0, 1, 1};
        uint64_t frames = 0, drawn = 0;
        auto frame = [&] {
            ++frames;
            if (scene == Empty) {
                SDL_SetRenderDrawColor(ren, 42, 27, 61, 255);
                SDL_RenderClear(ren);
            } else if (scene == ScreenCopy) {
                SDL_RenderCopy(ren, screen, nullptr, nullptr);
            } else if (scene == RewardPaced) {
                a.rt.advanceFrames(1);
                if (r.planStage(stage, a.rt.now()) != Renderer::Plan::Draw) return;
                r.drawPlanned();
            } else {
                if (scene == Sprites) benchscene::turn(*sc, 1.5);
                else a.rt.advanceFrames(1);  // the sparkle moves
                r.drawStage(stage);
            }
            ++drawn;
            // Reading a pixel back waits for the drawing to finish: the cost is the whole frame.
            if (window) SDL_RenderReadPixels(ren, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
            SDL_RenderPresent(ren);
            if (window) SDL_PumpEvents();
        };
        frame();  // textures made once, as in a running game
        if (scene == Reward) {
            // The frame from the layer cache, after a second of the sparkle painted into it where
            // it moved, against the frame painted whole: pixels that differ.
            for (int i = 0; i < 60; ++i) frame();
            r.drawStage(stage);
            std::vector<uint32_t> cached(size_t(w) * size_t(h)), whole(cached.size());
            SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_RGBA32, cached.data(), w * 4);
            Renderer plain(ren);
            plain.drawStage(stage);
            SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_RGBA32, whole.data(), w * 4);
            size_t differ = 0;
            for (size_t i = 0; i < cached.size(); ++i) differ += (cached[i] | 0xFF000000u) != (whole[i] | 0xFF000000u);
            state.counters["cache_diff_px"] = double(differ);
            state.counters["cached_leaves"] = double(r.stats().cached);
        }
        frames = drawn = 0;
        uint64_t builds = r.stats().cacheBuilds;
        for (auto _ : state) frame();
        state.counters["cache_builds"] = frames ? double(r.stats().cacheBuilds - builds) / double(frames) : 0;
        state.counters["textures_MB"] = double(r.textureBytes()) / (1 << 20);
        state.counters["drawn"] = frames ? double(drawn) / double(frames) : 0;
        // Leaves painted anew in the last frame (the rest came from the layer cache).
        state.counters["painted"] = double(r.stats().copies + r.stats().fills);
        // Screen pixels painted into the layer cache in the last frame (window: the cache keeps
        // the whole frame and repaints where it changed).
        state.counters["dirty_px"] = double(r.stats().dirtyPixels);
    }
    if (screen) SDL_DestroyTexture(screen);
}

void software(benchmark::State& state, Scene scene) {
    int w = int(state.range(0)), h = int(state.range(1));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(target);
    drawFrames(state, sr, false, scene, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(target);
}

void window(benchmark::State& state, Scene scene) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (Xvfb :99 -screen 0 2560x1600x24 & DISPLAY=:99)");
        return;
    }
    app();
    int w = int(state.range(0)), h = int(state.range(1));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        if (win) SDL_DestroyWindow(win);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(ren, &info);
    state.SetLabel(info.name);
    drawFrames(state, ren, true, scene, 0);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 820})->Args({1920, 1080})->Args({2560, 1600})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK_CAPTURE(window, empty, Empty)->Apply(sizes);
BENCHMARK_CAPTURE(window, screen_copy, ScreenCopy)->Apply(sizes);
BENCHMARK_CAPTURE(window, sprites40, Sprites)->Apply(sizes);
BENCHMARK_CAPTURE(window, reward, Reward)->Apply(sizes);
BENCHMARK_CAPTURE(window, reward_paced, RewardPaced)->Apply(sizes);
BENCHMARK_CAPTURE(software, empty, Empty)->Apply(sizes);
BENCHMARK_CAPTURE(software, screen_copy, ScreenCopy)->Apply(sizes);
BENCHMARK_CAPTURE(software, sprites40, Sprites)->Apply(sizes);
BENCHMARK_CAPTURE(software, reward, Reward)->Apply(sizes);
BENCHMARK_CAPTURE(software, reward_paced, RewardPaced)->Apply(sizes);
BENCHMARK_MAIN();
