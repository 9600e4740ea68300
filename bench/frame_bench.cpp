// Frame cost of the representative scene on the software renderer (headless, pictures) and
// on the window's renderer (under Xvfb when DISPLAY is set).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchScene.h"
#include "platform/core/Render.h"

using namespace glimmer;

namespace {

// Draws into a plain memory surface, so it needs no display. The stage takes the benchmark's two
// arguments as its device size, the same size as the target surface.
void softwareFrame(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    Runtime rt;
    bool lib = benchscene::loadPack(rt);
    rt.stage().setDeviceSize(w, h);
    auto sc = benchscene::build(rt, lib);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(target);
    {
        // The inner block ends the Renderer's life before the SDL renderer it draws through is
        // destroyed below.
        Renderer r(sr);
        r.drawStage(rt.stage());  // textures made once, as in a running game
        for (auto _ : state) {
            benchscene::turn(sc, 1.5);
            r.drawStage(rt.stage());
            SDL_RenderPresent(sr);
        }
    }
    // The software renderer draws into target, so it goes before the surface does.
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(target);
    state.SetLabel(lib ? "library art" : "art made in memory");
}

void windowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (Xvfb :99 -screen 0 2560x1600x24 & DISPLAY=:99)");
        return;
    }
    int w = int(state.range(0)), h = int(state.range(1));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first draw
    // makes any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Reached with a null ren when either the window or the renderer could not be made; only in
    // the second case is there a window to destroy.
    if (!ren) {
        state.SkipWithError(SDL_GetError());
        if (win) SDL_DestroyWindow(win);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(ren, &info);
    {
        Runtime rt;
        bool lib = benchscene::loadPack(rt);
        int ow = w, oh = h;
        // The drawable size can differ from the window size asked for; the stage follows the
        // drawable size, so the scene covers what is really rendered.
        SDL_GetRendererOutputSize(ren, &ow, &oh);
        rt.stage().setDeviceSize(ow, oh);
        auto sc = benchscene::build(rt, lib);
        Renderer r(ren);
        // A first frame outside the timed loop, so that the cost of making textures is not
        // counted.
        r.drawStage(rt.stage());
        SDL_RenderPresent(ren);
        uint32_t px;
        SDL_Rect one{0, 0, 1, 1};
        for (auto _ : state) {
            benchscene::turn(sc, 1.5);
            r.drawStage(rt.stage());
            // Reading a pixel back waits for the drawing to finish: the cost is the whole frame.
            SDL_RenderReadPixels(ren, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
            SDL_RenderPresent(ren);
            // Keeps the window's event queue drained during a long run, since no event loop runs
            // here.
            SDL_PumpEvents();
        }
        state.SetLabel(std::string(info.name) + (lib ? ", library art" : ", art made in memory"));
    }
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void sizes(benchmark::internal::Benchmark* b) {
    // Real time is used because drawing may happen on other threads or the GPU, which the
    // benchmark thread's CPU time would miss.
    b->Args({1280, 820})->Args({1920, 1080})->Args({2560, 1600})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(softwareFrame)->Apply(sizes);
BENCHMARK(windowFrame)->Apply(sizes);
BENCHMARK_MAIN();
