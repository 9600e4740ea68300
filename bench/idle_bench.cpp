// CPU time of an idle screen: the real window loop with nothing moving for 10 s, measured as
// process CPU time. A timer every second (as the app's services keep) wakes it now and then.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "BenchScene.h"
#include "platform/sdl/Window.h"

using namespace glimmer;

namespace {

// User plus system time of the whole process, all threads included, in milliseconds: 1 s and
// 250000 µs give 1250.
double cpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

void idleScreen(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99)");
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    bool withTimer = state.range(0) != 0;
    for (auto _ : state) {
        Runtime rt;
        bool lib = benchscene::loadPack(rt);
        Window win(rt);
        Window::Config c;
        c.width = 1280, c.height = 820;
        std::string err;
        if (!win.open(c, &err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        // The returned list is dropped on purpose of stillness: without turn, nothing in the scene
        // moves.
        benchscene::build(rt, lib);
        int ticks = 0;
        // The callback refers to ticks, so the stage may run it only while this iteration's scope
        // lasts.
        if (withTimer) rt.stage().every(1000, [&] { ++ticks; });
        win.runFrames(3);  // first frames drawn, textures made
        // Baselines are taken after the warm-up frames; the counters below are differences from
        // them, so start-up work stays out.
        auto stats0 = win.stats();
        double cpu0 = cpuMs();
        auto t0 = std::chrono::steady_clock::now();
        win.runFor(10000);
        double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        double cpu = cpuMs() - cpu0;
        // The manual time is in seconds and only shows the wait of about 10 s; the result to read
        // is in the counters.
        state.SetIterationTime(wall / 1000);
        state.counters["cpu_ms"] = cpu;
        // Share of one core: 50 ms of CPU over 10000 ms gives 0.5, and several busy threads could
        // pass 100.
        state.counters["cpu_percent"] = 100 * cpu / wall;
        state.counters["frames"] = double(win.stats().frames - stats0.frames);
        state.counters["draws"] = double(win.stats().draws - stats0.draws);
        state.counters["wakeups"] = double(win.stats().wakeups - stats0.wakeups);
        state.SetLabel(win.rendererName() + (withTimer ? ", a 1 s timer" : ", no timer"));
    }
    // Window and runtime live inside the loop body, so they are gone before SDL shuts down, also
    // after the break.
    SDL_Quit();
}

}  // namespace

// One iteration per row, without and then with the timer, as each takes ten seconds.
BENCHMARK(idleScreen)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
