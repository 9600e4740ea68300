// Both copies of the tween engine behave alike; every behaviour runs on each.
#include <gtest/gtest.h>

#include "framework/Animator.h"
#include "more_games/Z_Animator.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

// Carries types only, pairing an engine with its easing curves so that the typed suite can take
// each pair as one parameter.
template <class Engine, class Ease>
struct Copy {
    using E = Engine;
    using Curves = Ease;
};

// Runs each test once per engine, with a transparent clip already on the stage and the clock at 0.
// Because the base class depends on a template parameter, tests must reach its members through
// this->.
template <class C>
class TweenEngineTest : public ::testing::Test {
protected:
    using Engine = typename C::E;
    using TweenPtr = typename Engine::Ptr;

    void SetUp() override {
        rt.setFrameRate(30);
        clip = make<Clip>();
        clip->setAlpha(0);
        rt.stage().addChild(clip);
    }
    Engine& engine() { return *Engine::main(); }
    // Frames exactly `ms` apart, as the frame rate's own spacing would round them.
    void frameAt(int64_t t) { rt.frame(t); }
    // Tells whether the engine still listens for frames; it should stop listening once it has no
    // tweens left.
    bool engineTicks() { return engine().hasListener(ev::EnterFrame); }

    Runtime rt;
    ClipPtr clip;
};

using Copies = ::testing::Types<Copy<vessa::Animator, vessa::Easing>, Copy<Z_Animator, Z_Easing>>;
TYPED_TEST_SUITE(TweenEngineTest, Copies);

TYPED_TEST(TweenEngineTest, AlphaFadeTakesAFrameFirstAndEndsExactlyAfterItsTime) {
    std::vector<std::pair<int64_t, double>> ends;
    auto t = this->engine().add(this->clip, 500, {{"alpha", 0.8}},
                                {{"endFunction", [&] { ends.push_back({this->rt.now(), this->clip->alpha()}); }}});
    EXPECT_EQ(t->mininumDt, 33);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 1);
    this->frameAt(33);
    // The step is 33 of 500 ms, or 66 thousandths of the way, and 66 * 0.0008 = 0.0528.
    EXPECT_DOUBLE_EQ(this->clip->alpha(), 0.0528);
    // Integer division gives 66, 100, 133 and so on up to exactly 500 at f = 15; f = 16 would give
    // 533 and ends the loop.
    for (int64_t f = 2; f * 1000 / 30 <= 500; ++f) this->frameAt(f * 1000 / 30);
    EXPECT_EQ(this->rt.now(), 500);
    EXPECT_TRUE(ends.empty()) << "at exactly its duration the tween still steps";
    EXPECT_NEAR(this->clip->alpha(), 0.8, 1e-12);
    this->frameAt(533);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 533);
    // Compared exactly, unlike the value at 500: the end sets the target itself instead of a
    // computed step, and does so before the end function reads it.
    EXPECT_EQ(ends[0].second, 0.8);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
    EXPECT_FALSE(this->engineTicks());
}

TYPED_TEST(TweenEngineTest, ZeroDurationEndsOnItsFirstFrame) {
    int ended = 0;
    this->engine().add(this->clip, 0, {{"alpha", 1}, {"x", 40}}, {{"endFunction", [&] { ++ended; }}});
    // Adding never ends a tween on the spot, even with no duration. The caller gets the tween back
    // before its end function can run.
    EXPECT_EQ(ended, 0);
    this->frameAt(33);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(this->clip->x(), 40);
    EXPECT_EQ(this->clip->alpha(), 1);
}

TYPED_TEST(TweenEngineTest, DelayWaitsThroughItsLastFrameAndStartsSetBackByTheOvershoot) {
    auto t = this->engine().add(this->clip, 500, {{"alpha", 0.8}}, {{"delay", 100}});
    for (int64_t time : {33, 66, 99, 132}) {
        this->frameAt(time);
        EXPECT_FALSE(t->hasStarted) << time;
    }
    // Each frame takes its 33 ms off the delay: 67, 34, 1, -32. The start comes on the frame after
    // the delay has dropped below zero.
    EXPECT_EQ(t->delay, -32);
    this->frameAt(165);
    EXPECT_TRUE(t->hasStarted);
    // The overshoot is credited to the tween: 165 - 32 = 133. At 198 it is thus 65 ms in, which is
    // 130 thousandths.
    EXPECT_EQ(t->timeStarted, 133);
    EXPECT_EQ(this->clip->alpha(), 0) << "the frame that starts it makes no step";
    this->frameAt(198);
    EXPECT_DOUBLE_EQ(this->clip->alpha(), 130 * 0.0008);  // dt 65 of 500
}

TYPED_TEST(TweenEngineTest, ReenlistingEveryFrameKeepsOneEntryAndTheStepStopsAfterTheEnd) {
    // create() only prepares the tween; it does not run until enlist() is called.
    auto t = this->engine().create(this->clip, 200, {{"y", 100}});
    auto driver = make<Clip>();
    int frames = 0;
    driver->on(ev::EnterFrame, [&](Event&) {
        if (++frames > 5) return;
        t->targetProperties["y"] = 100.0 + frames;
        // Enlisting a tween that is already running restarts it in place. A second entry would
        // step the clip twice per frame and show up in the count below.
        this->engine().enlist(t);
        EXPECT_EQ(t->initialProperties["y"], this->clip->y()) << "restarts from the present value";
        EXPECT_EQ(t->timeStarted, this->rt.now());
    });
    for (int i = 1; i <= 5; ++i) {
        this->frameAt(i * 33);
        EXPECT_EQ(this->engine().getAnimationsNumber(), 1);
    }
    EXPECT_GT(this->clip->y(), 0);
    // The last restart is at 165 with target 105, so its 200 ms are over on the frame at 396, well
    // before this loop ends at 660.
    for (int i = 6; i <= 20; ++i) this->frameAt(i * 33);
    EXPECT_EQ(this->clip->y(), 105);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
    EXPECT_FALSE(this->engineTicks());
}

TYPED_TEST(TweenEngineTest, LinksStartInOrderBeforeTheEndFunction) {
    using TweenPtr = typename TestFixture::TweenPtr;
    auto b = make<Clip>(), c = make<Clip>();
    this->rt.stage().addChild(b);
    this->rt.stage().addChild(c);
    std::vector<std::string> log;
    auto lb = this->engine().create(b, 300, {{"x", 10}}, {{"onFrame", [&] { log.push_back("b"); }}});
    auto lc = this->engine().create(c, 300, {{"x", 10}}, {{"onFrame", [&] { log.push_back("c"); }}});
    this->engine().add(this->clip, 0, {{"alpha", 1}},
                       {{"link", std::vector<TweenPtr>{lb, lc}}, {"endFunction", [&] {
                            // Records which links are active at the moment the end function runs.
                            // Both must be, and the count of 2 shows that the finished tween has
                            // already left the engine.
                            log.push_back(std::string("end:") + (lb->active ? "b" : "") + (lc->active ? "c" : ""));
                            EXPECT_EQ(this->engine().getAnimationsNumber(), 2);
                        }}});
    this->frameAt(33);
    this->frameAt(66);
    // The links make their first step on the frame after the one that started them, in the order
    // of the vector.
    EXPECT_EQ(log, (std::vector<std::string>{"end:bc", "b", "c"}));
}

TYPED_TEST(TweenEngineTest, APausedLinkIsPausedAgainAsItStarts) {
    auto link = this->engine().create(this->clip, 300, {{"x", 10}}, {{"id", "second"}, {"isPaused", true}});
    auto other = make<Clip>();
    this->rt.stage().addChild(other);
    Trace::get().clearHistory();
    this->engine().add(other, 0, {{"x", 5}}, {{"link", link}});
    this->frameAt(33);
    // A paused link is active but not counted among the running animations, so the engine reports
    // 0.
    EXPECT_TRUE(link->active);
    EXPECT_TRUE(this->engine().isPausedHere(link.get()));
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
    bool traced = false;
    for (auto& r : Trace::get().history())
        if (r.value("text", "") == "<> link is pausedsecond") traced = true;
    EXPECT_TRUE(traced);
}

TYPED_TEST(TweenEngineTest, PauseShiftsTheClockAndResumeOfAnUnpausedTweenDoesNothing) {
    auto t = this->engine().add(this->clip, 1000, {{"x", 1000}});
    this->frameAt(100);
    t->resume();
    // Resuming shifts the start time only after a real pause; otherwise this call would move the
    // clock of a running tween.
    EXPECT_EQ(t->timeStarted, 0);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 1);
    auto never = this->engine().create(this->clip, 1000, {{"y", 10}});
    never->resume();
    EXPECT_EQ(this->engine().getAnimationsNumber(), 1);

    t->pause();
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
    const double x = this->clip->x();
    this->frameAt(300);
    EXPECT_EQ(this->clip->x(), x);
    t->resume();
    // The pause lasted from 100 to 300, so the start moves from 0 to 200. At 400 the tween is 200
    // of 1000 ms in, and x is 200.
    EXPECT_EQ(t->timeStarted, 200);
    this->frameAt(400);
    EXPECT_EQ(this->clip->x(), 200);

    t->pause();
    // Killing must also drop the paused state, or the resume below would bring the tween back.
    t->kill();
    t->resume();
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0) << "killed while paused stays out";
}

TYPED_TEST(TweenEngineTest, KillChoosesEndFunctionAndLinks) {
    struct Case {
        bool doEnd, doLink;
    };
    // Covers the four combinations of running the end function and starting the link. The clock
    // runs on from one case to the next, so each frame time is taken relative to now.
    for (Case k : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        int ended = 0;
        auto link = this->engine().create(this->clip, 100, {{"y", 1}});
        auto t = this->engine().add(this->clip, 1000, {{"x", 1000}},
                                    {{"link", link}, {"endFunction", [&] { ++ended; }}});
        this->frameAt(this->rt.now() + 100);
        const double x = this->clip->x();
        t->kill(k.doEnd, k.doLink);
        EXPECT_EQ(ended, k.doEnd ? 1 : 0);
        EXPECT_EQ(link->active, k.doLink);
        EXPECT_EQ(this->clip->x(), x) << "properties stay where they are";
        EXPECT_FALSE(t->active);
        // Stops a link this case may have started and puts x back, so the next case begins from
        // the same state.
        link->kill();
        this->clip->setX(0);
    }
    auto never = this->engine().create(this->clip, 100, {{"x", 5}});
    // A tween that never ran can be killed with both options on and leaves nothing in the engine.
    never->kill(true, true);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
}

TYPED_TEST(TweenEngineTest, AnObjectGoneOrOffTheDisplayIsNeverTouchedAgain) {
    int ended = 0;
    auto gone = make<Clip>();
    this->rt.stage().addChild(gone);
    this->engine().add(gone, 300, {{"x", 300}}, {{"endFunction", [&] { ++ended; }}});
    this->engine().add(this->clip, 300, {{"x", 300}}, {{"endFunction", [&] { ++ended; }}});
    this->frameAt(33);
    this->rt.stage().removeChild(gone.get());
    // With the clip off the stage, the test gives up its own pointer to it, while the other clip
    // stays alive but leaves the display. Both tweens must be dropped without their end functions.
    gone.reset();
    this->clip->removeFromParent();
    const double x = this->clip->x();
    for (int i = 2; i < 20; ++i) this->frameAt(i * 33);
    EXPECT_EQ(this->clip->x(), x);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);

    // Prepared off the display, it moves there.
    auto prepared = make<Clip>();
    // Having left the display is what drops a tween, not merely being off it: this clip was never
    // on the stage and still reaches its target.
    this->engine().add(prepared, 100, {{"x", 50}});
    for (int i = 20; i < 30; ++i) this->frameAt(i * 33);
    EXPECT_EQ(prepared->x(), 50);
}

TYPED_TEST(TweenEngineTest, CallbacksMayKillTheTweenBeingStepped) {
    typename TestFixture::TweenPtr t;
    int frames = 0;
    // The callback holds t by reference, so t must be declared first. The kill happens while the
    // engine is stepping this very tween, and the third frame must not reach it.
    t = this->engine().add(this->clip, 1000, {{"x", 1000}}, {{"onFrame", [&] {
                                                               if (++frames == 2) t->kill();
                                                           }}});
    for (int i = 1; i < 10; ++i) this->frameAt(i * 33);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(this->engine().getAnimationsNumber(), 0);
}

TYPED_TEST(TweenEngineTest, EachCopyHasItsOwnEngine) {
    this->engine().add(this->clip, 1000, {{"x", 10}});
    EXPECT_EQ(this->engine().getAnimationsNumber(), 1);
    // The sum covers both engines, so a total of 1 means the other engine did not pick up the
    // tween.
    EXPECT_EQ(vessa::Animator::main()->getAnimationsNumber() + Z_Animator::main()->getAnimationsNumber(), 1);
    Trace::get().clearHistory();
    // The attempt to replace the engine is answered with a trace, which is checked by its
    // beginning and one later phrase.
    TestFixture::Engine::setMain(nullptr);
    ASSERT_FALSE(Trace::get().history().empty());
    const std::string line = Trace::get().history().back().value("text", "");
    EXPECT_EQ(line.rfind("I'm the one that cannot be set!", 0), 0u) << line;
    EXPECT_NE(line.find(" spoke."), std::string::npos);
}

// One point on a curve: the time into a 500 ms tween and the progress expected there. Progress may
// exceed 1000 where an elastic curve overshoots its target, as 1236 does.
struct CurveCase {
    const char* name;
    vessa::EaseFn fn;
    int64_t dt;
    int thousandths;
};

TEST(Easing, CurvesAreQuantisedToThousandths) {
    using E = vessa::Easing;
    // Results between two thousandths are cut, not rounded: easeInOut at a quarter of the time
    // gives 4 * 0.25^3 = 0.0625, which counts as 62, and at three quarters 0.9375 counts as 937.
    const CurveCase cases[] = {
        {"normal", E::normal, 33, 66},          {"normal", E::normal, 500, 1000},
        {"easeIn", E::easeIn, 250, 125},        {"easeOut", E::easeOut, 250, 875},
        {"easeInOut", E::easeInOut, 125, 62},   {"easeInOut", E::easeInOut, 375, 937},
        {"elasticOut", E::elasticOut, 447, 1236}, {"elasticOut", E::elasticOut, 500, 1000},
        {"strongElasticOut", E::strongElasticOut, 250, 525}, {"strongElasticOut", E::strongElasticOut, 500, 1000},
    };
    for (auto& c : cases) {
        // Distance 2 from 10: each thousandth is 0.002.
        EXPECT_DOUBLE_EQ(c.fn(10, c.dt, 500, 0.002, 1000), 10 + c.thousandths * 0.002) << c.name << " at " << c.dt;
    }
    EXPECT_EQ(Z_Easing::easeIn, vessa::Easing::easeIn);
}
