// Every frame of a whole round (tests/e2e/round_all_ten.script) played in the real app on
// virtual time and drawn as the window draws it: the window's renderer with its layer cache, a
// frame drawn only when its plan says so, each waited for to the last pixel. The game starts
// of a round are the frames to watch: the longest frame is reported beside the 99th percentile.
// The third argument 0 draws every frame whole, without the layer cache, for comparison. Run one
// row a process (--benchmark_filter=round/1920/1080/1): the app's stores live for the process,
// so a second round would find its tutorial already seen.
// Needs DISPLAY (run under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Time passes frame by frame, each one drawn and timed.
class DrawingHost : public ScriptHost {
public:
    DrawingHost(Runtime& rt, SDL_Renderer* ren, bool cached) : rt_(rt), ren_(ren), r_(ren), cached_(cached) {
        r_.setLayerCache(cached, 0, true);
    }
    void wait(double ms) override {
        for (int i = 0, n = int(std::ceil(ms / rt_.frameMs())); i < n && !stopped(); ++i) frame();
    }
    void frames(int n) override {
        for (int i = 0; i < n && !stopped(); ++i) frame();
    }
    bool stopped() override { return rt_.stage().exitRequested(); }
    std::vector<double> ms;

private:
    void frame() {
        auto t0 = std::chrono::steady_clock::now();
        rt_.advanceFrames(1);
        if (r_.planStage(rt_.stage(), rt_.now()) == Renderer::Plan::Draw || !cached_) {
            r_.drawPlanned();
            uint32_t px;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(ren_, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
            SDL_RenderPresent(ren_);
        }
        r_.sweep(rt_.now());
        SDL_PumpEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    Runtime& rt_;
    SDL_Renderer* ren_;
    Renderer r_;
    bool cached_;
};

void round(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99)");
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    int w = int(state.range(0)), h = int(state.range(1));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        Runtime rt;
        rt.seed(7);
        if (!benchscene::loadPack(rt)) {
            state.SkipWithError("no asset pack beside the benchmark (is it baked?)");
            break;
        }
        rt.stage().setDeviceSize(w, h);
        auto scratch = std::filesystem::temp_directory_path() / ("glimmer-round-" + std::to_string(getpid()));
        std::filesystem::remove_all(scratch);
        std::string err;
        auto o = parseOptions({"--headless", "--seed", "7", "--data-dir", (scratch / "data").string(), "--documents-dir",
                               (scratch / "docs").string()},
                              &err);
        auto root = makeGlimmerdell(*o);
        rt.stage().addChild(root);
        DrawingHost host(rt, ren, state.range(2) != 0);
        std::ifstream in(std::string(GLIMMER_SOURCE_DIR) + "/tests/e2e/round_all_ten.script");
        std::stringstream quiet;
        ScriptEnv env;
        env.host = &host;
        env.out = &quiet;
        if (runScript(rt, in, env) != 0) state.SkipWithError("the round did not play through");
        std::vector<double> sorted = host.ms;
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) {
            state.counters["frames"] = double(sorted.size());
            state.counters["longest_ms"] = sorted.back();
            state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
            state.counters["over_50ms"] = double(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 50.0));
        }
        rt.stage().removeChildren();
        root.reset();
        std::filesystem::remove_all(scratch);
    }
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
}

}  // namespace

BENCHMARK(round)->Args({1920, 1080, 1})->Args({1920, 1080, 0})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
