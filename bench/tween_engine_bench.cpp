// Frame cost of the frame-driven tween engine: one runtime frame with N running tweens of
// clips on the display (x and alpha), and the scrolling list's pattern of re-enlisting one
// tween every frame. Virtual clock, no drawing: the engine's own work only.
#include <benchmark/benchmark.h>

#include "framework/Animator.h"
#include "more_games/Z_Animator.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

namespace {

void runningTweens(benchmark::State& state) {
    Runtime rt;
    rt.setFrameRate(60);
    std::vector<ClipPtr> clips;
    for (int i = 0; i < state.range(0); ++i) {
        auto c = make<Clip>();
        rt.stage().addChild(c);
        Z_Animator::main()->add(c, 1000000000, {{"x", 500}, {"alpha", 0.5}});
        clips.push_back(c);
    }
    int64_t t = 0;
    for (auto _ : state) rt.frame(t += 16);
    state.counters["tweens"] = double(Z_Animator::main()->getAnimationsNumber());
}
BENCHMARK(runningTweens)->Arg(10)->Arg(100)->Arg(1000);

void reenlistEveryFrame(benchmark::State& state) {
    Runtime rt;
    auto content = make<Clip>();
    rt.stage().addChild(content);
    auto t = Z_Animator::main()->create(content, 200, {{"y", -400}});
    int64_t now = 0;
    double target = 0;
    for (auto _ : state) {
        target = target < -1000 ? 0 : target - 7.2;
        t->targetProperties["y"] = target;
        Z_Animator::main()->enlist(t);
        rt.frame(now += 16);
    }
}
BENCHMARK(reenlistEveryFrame);

}  // namespace

BENCHMARK_MAIN();
