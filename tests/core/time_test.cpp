/*
 * Drives a simulated clock by hand and checks what timers, tweens and seeded random sources have
 * done by then. Nothing here waits for real time: a test registers work on a clip or on the
 * runtime's tweens, calls advance, and only that call lets callbacks run and properties move.
 * Callbacks write into locals captured by reference, which the test reads between steps.
 * Tolerances of about 17 ms, or the movement that fits in it, allow for tweens being updated once
 * per 60 Hz frame.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"

using namespace glimmer;

TEST(Timers, FireAtTheirOwnTimeInOrder) {
    Runtime rt;
    auto owner = make<Clip>();
    std::vector<std::pair<int, int64_t>> fired;
    // Registered first but due last, so the order of firing must come from the due time. The two
    // timers at 500 tie and must keep their order of registration. The clip is not on the stage,
    // so its timers run without a display.
    owner->after(1500, [&] { fired.push_back({1, rt.now()}); });
    owner->after(500, [&] { fired.push_back({2, rt.now()}); });
    owner->after(500, [&] { fired.push_back({3, rt.now()}); });
    rt.advance(1499);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(2, int64_t(500)));
    EXPECT_EQ(fired[1], std::make_pair(3, int64_t(500)));
    rt.advance(40);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(1, int64_t(1500)));
}

TEST(Timers, RepeatingAndCancelled) {
    Runtime rt;
    auto owner = make<Clip>();
    int ticks = 0;
    auto id = owner->every(100, [&] { ++ticks; });
    // Cancelled before the clock moves. Adding 100 rather than 1 makes a wrong firing plain: ticks
    // would read 110 instead of 10.
    auto gone = owner->after(50, [&] { ticks += 100; });
    owner->cancelTimer(gone);
    rt.advance(1000);
    EXPECT_EQ(ticks, 10);
    owner->cancelTimer(id);
    rt.advance(1000);
    EXPECT_EQ(ticks, 10);
}

TEST(Timers, AdvanceStepsWholeFramesWithoutDrift) {
    Runtime rt;
    // 10000 ms at 60 Hz is 600 frames. Frames rounded to 16 or 17 ms would end at 9600 or 10200,
    // so the fraction has to be carried from frame to frame.
    rt.advance(10000);
    EXPECT_EQ(rt.frameCount(), 600u);
    EXPECT_EQ(rt.now(), 10000);
    // Frame by frame, as the tests and the driver step.
    for (int i = 0; i < 60; ++i) rt.advanceFrames(1);
    EXPECT_EQ(rt.now(), 11000);
}

TEST(Tweens, MoveWithEaseAndComplete) {
    Runtime rt;
    auto o = make<Clip>();
    bool done = false;
    TweenProps p;
    p.x = 100;
    p.easing = ease::linear;
    p.onComplete = [&] { done = true; };
    rt.tweens().to(o, 1.0, p);
    rt.advance(500);
    // One frame moves x by about 1.7 of its 100 units, hence the tolerance of 2.
    EXPECT_NEAR(o->x(), 50, 2);
    EXPECT_FALSE(done);
    rt.advance(520);
    EXPECT_DOUBLE_EQ(o->x(), 100);
    EXPECT_TRUE(done);
}

TEST(Tweens, DefaultEaseIsQuadraticOutAndDelayHolds) {
    Runtime rt;
    auto o = make<Clip>();
    TweenProps p;
    p.alpha = 0;
    p.delay = 0.5;
    rt.tweens().to(o, 1.0, p);
    rt.advance(490);
    EXPECT_DOUBLE_EQ(o->alpha(), 1);
    // The tween has run 500 of its 1000 ms once the delay is taken off. quadOut(0.5) is 0.75, so
    // alpha should be near 0.25, where a linear ease would give 0.5.
    rt.advance(510);  // t = 1000: halfway through
    EXPECT_NEAR(o->alpha(), 1 - ease::quadOut(0.5), 0.03);
}

TEST(Tweens, NewTweenOfAPropertyReplacesTheRunningOne) {
    Runtime rt;
    auto o = make<Clip>();
    int firstDone = 0;
    TweenProps a;
    a.x = 1000;
    a.onComplete = [&] { ++firstDone; };
    rt.tweens().to(o, 1.0, a);
    rt.advance(200);
    TweenProps b;
    b.x = -50;
    rt.tweens().to(o, 0.5, b);
    // Runs the clock to 2200 ms, past the 1000 ms at which the first tween would have ended. If it
    // were still alive it would pull x towards 1000 and count a completion.
    rt.advance(2000);
    EXPECT_DOUBLE_EQ(o->x(), -50);
    EXPECT_EQ(firstDone, 0);
}

TEST(Tweens, KillAllAndKillOfOneObject) {
    Runtime rt;
    auto a = make<Clip>(), b = make<Clip>();
    int done = 0;
    TweenProps p;
    p.scaleX = 0;
    p.onComplete = [&] { ++done; };
    rt.tweens().to(a, 0.2, p);
    rt.tweens().to(b, 0.2, p);
    // No frame has run yet, so a keeps its starting scale of 1. Killing skips onComplete, which
    // leaves b's completion as the only one counted.
    rt.tweens().killTweensOf(a.get());
    rt.advance(500);
    EXPECT_DOUBLE_EQ(a->scaleX(), 1);
    EXPECT_DOUBLE_EQ(b->scaleX(), 0);
    EXPECT_EQ(done, 1);
    rt.tweens().to(a, 0.2, p);
    rt.tweens().delayedCall(0.1, {}, [&] { ++done; });
    // Clears delayed calls as well as tweens: done stays at 1 although the call was due after 100
    // ms.
    rt.tweens().killAll();
    rt.advance(500);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rt.tweens().count(), 0u);
}

TEST(Random, SeededSourceRepeatsAndStaysInRange) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    int counts[5] = {};
    // Each of the five values is expected 10000 times with a standard deviation near 90, so 600 is
    // a wide margin. The fixed seed gives the same counts on every run.
    for (int i = 0; i < 50000; ++i) counts[a.below(5)]++;
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
}

TEST(Tweens, WhatLeavesTheDisplayStopsMoving) {
    // Found by the monkey: a box piece dropped into its box left the display mid-grow and its
    // tween (and completion) ran on afterwards.
    Runtime rt;
    auto game = make<Clip>();
    auto piece = make<Clip>();
    game->addChild(piece);
    rt.stage().addChild(game);
    int done = 0;
    TweenProps grow;
    grow.scaleX = 0.7;
    grow.onComplete = [&] { ++done; };
    rt.tweens().to(piece, 0.5, grow);
    auto offStage = make<Clip>();
    rt.tweens().to(offStage, 0.5, grow);  // never on the display: runs as asked
    rt.advance(100);
    game->removeChild(piece.get());
    EXPECT_FALSE(rt.tweens().isTweening(piece.get()));
    // Goes well past the 500 ms both tweens were given. The single completion belongs to offStage;
    // a second would mean the removed piece had still been animated.
    rt.advance(1000);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(offStage->scaleX(), 0.7);
}

TEST(Tweens, ATweenStartedByATimerBeginsAtTheTimersOwnTime) {
    // 1000 ms is not a whole number of 60 Hz frames: the timer fires inside the frame at 1000.2.
    Runtime rt;
    auto owner = make<Clip>();
    auto o = make<Clip>();
    int64_t completedAt = -1;
    owner->after(1000, [&] {
        TweenProps p;
        p.alpha = 0;
        p.easing = ease::linear;
        p.onComplete = [&] { completedAt = rt.now(); };
        rt.tweens().to(o, 0.5, p);
    });
    rt.advance(1017);
    // The fade has run for the frame's own share past 1000 ms, not for a frame more.
    EXPECT_NEAR(o->alpha(), 1.0 - double(rt.now() - 1000) / 500, 1e-9);
    rt.advance(1000);
    // It ends on the first frame at or after 1500 ms.
    EXPECT_GE(completedAt, 1500);
    EXPECT_LT(completedAt, 1517);
    bool called = false;
    int64_t calledAt = -1;
    // The two waits of 250 ms must add up to 500 from the timer's own due time. Starting the
    // second from the end of a frame could push the call beyond the 517 ms limit.
    owner->after(250, [&] { rt.tweens().delayedCall(0.25, owner, [&] { called = true, calledAt = rt.now(); }); });
    int64_t from = rt.now();
    rt.advance(600);
    EXPECT_TRUE(called);
    EXPECT_GE(calledAt, from + 500);
    EXPECT_LT(calledAt, from + 517);
}

TEST(Random, EffectsDrawFromTheirOwnStreamOfTheSameSeed) {
    Runtime a, b;
    a.seed(7);
    b.seed(7);
    // Only a draws effects here. If both kinds of draw shared one stream, a's random numbers would
    // now be 100 places ahead of b's.
    for (int i = 0; i < 100; ++i) a.effects().next();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.random().next(), b.random().next());
    Runtime c;
    c.seed(7);
    // By now b has made ten random draws and c none, so this checks the other direction: random
    // draws do not shift the effects stream.
    EXPECT_EQ(c.effects().next(), b.effects().next());
    EXPECT_NE(c.effects().next(), c.random().next());
}
