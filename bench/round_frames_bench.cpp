// Every frame of a whole round (tests/e2e/round_all_ten.script) played in the real app on
// virtual time and drawn as the window draws it: the window's renderer with its layer cache, a
// frame drawn only when its plan says so, each waited for to the last pixel, frames coming at the
// display's rate. The game starts of a round are the frames to watch: the longest frame is
// reported beside the 99th percentile, and the longest after the first screen (which
// startup_bench answers for); what the long frames did goes to stderr.
// The third argument 0 draws every frame whole, without the layer cache, for comparison. Run one
// row a process (--benchmark_filter=round/1920/1080/1): the app's stores live for the process,
// so a second round would find its tutorial already seen.
// Needs DISPLAY (run under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "AppMain.h"
#include "BenchScene.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Render.h"
#include "platform/sdl/Options.h"
#include "platform/sdl/Script.h"
#include "platform/sdl/Window.h"

using namespace glimmer;

namespace {

// Time passes frame by frame, each one drawn and timed.
class DrawingHost : public ScriptHost {
public:
    DrawingHost(Runtime& rt, SDL_Renderer* ren, bool cached)
        : rt_(rt), ren_(ren), r_(ren, Window::rendererLimits()), cached_(cached) {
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
    // Where a frame's time went, to tell what a long one did.
    struct Parts {
        int64_t at = 0;  // on the app's clock
        double advance = 0, plan = 0, draw = 0, present = 0;
        uint64_t uploads = 0;
        size_t decodes = 0;
    };
    std::vector<Parts> parts;
    int held = 0, holding = 0, longestHold = 0;

private:
    void frame() {
        using clock = std::chrono::steady_clock;
        auto since = [](clock::time_point t) { return std::chrono::duration<double, std::milli>(clock::now() - t).count(); };
        Parts p;
        const uint64_t uploads = r_.stats().uploads;
        const size_t decodes = Picture::decodeCount();
        auto t0 = clock::now(), t = t0;
        rt_.advanceFrames(1);
        p.at = rt_.now();
        p.advance = since(t), t = clock::now();
        const Renderer::Plan plan = r_.planStage(rt_.stage(), rt_.now());
        // Frames in a row that leave the last one up while a new screen is made ready.
        holding = plan == Renderer::Plan::Hold ? holding + 1 : 0;
        held += plan == Renderer::Plan::Hold;
        longestHold = std::max(longestHold, holding);
        if (plan == Renderer::Plan::Draw || !cached_) {
            p.plan = since(t), t = clock::now();
            r_.drawPlanned();
            uint32_t px;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(ren_, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
            p.draw = since(t), t = clock::now();
            SDL_RenderPresent(ren_);
        } else {
            p.plan = since(t), t = clock::now();
        }
        r_.sweep(rt_.now());
        SDL_PumpEvents();
        p.present = since(t);
        p.uploads = r_.stats().uploads - uploads;
        p.decodes = Picture::decodeCount() - decodes;
        ms.push_back(since(t0));
        parts.push_back(p);
        // Frames come at the display's rate, as the window's do: what the decode threads do
        // meanwhile is done by the next one.
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(rt_.frameMs() * 1000)));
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
        // Frame 0 is the app's first screen, which startup_bench answers for: the round's own
        // frames are the rest.
        if (host.ms.size() > 1) {
            auto rest = host.ms.begin() + 1;
            state.counters["longest_after_first_ms"] = *std::max_element(rest, host.ms.end());
            state.counters["over_50ms_after_first"] = double(std::count_if(rest, host.ms.end(), [](double v) { return v > 50.0; }));
        }
        state.counters["held_frames"] = host.held;
        state.counters["longest_hold_frames"] = host.longestHold;
        // What the long frames did: every one over 50 ms, and the five longest of the round.
        std::vector<size_t> order(host.ms.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return host.ms[a] > host.ms[b]; });
        int told = 0;
        for (size_t i : order) {
            if (host.ms[i] <= 50.0 && (i == 0 || told >= 5)) continue;
            told += i > 0;
            const auto& p = host.parts[i];
            std::fprintf(stderr,
                         "frame %zu at %lld ms: %.1f ms (advance %.1f, lay out %.1f, draw %.1f, present %.1f; "
                         "%llu uploads, %zu decodes)\n",
                         i, (long long)p.at, host.ms[i], p.advance, p.plan, p.draw, p.present,
                         (unsigned long long)p.uploads, p.decodes);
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
