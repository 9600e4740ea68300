/*
 * Checks timers that are ticked once per frame and so can fire only on a frame. At 30 frames a
 * second frames lie 33.3 ms apart, and an interval is over on the first frame strictly later than
 * its length. Timers are added through static functions that keep one common count, which the
 * tests read to see that finished or destroyed timers are gone.
 */
#include <gtest/gtest.h>

#include "framework/Timekeeper.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
using vessa::Timekeeper;

namespace {
// Matches only the start of a trace's text. The history is shared by all tests, so clear it before
// the action under test.
bool traced(const std::string& prefix) {
    for (auto& r : Trace::get().history())
        if (r.value("text", "").rfind(prefix, 0) == 0) return true;
    return false;
}
}  // namespace

class TimekeeperTest : public ::testing::Test {
protected:
    void SetUp() override { rt.setFrameRate(30); }
    Runtime rt;
};

TEST_F(TimekeeperTest, OneIntervalCompletesOnTheFirstFrameMoreThanItsTimeOnAndIsGone) {
    int64_t completedAt = -1;
    auto t = Timekeeper::add(4000, 1, {{"onComplete", [&] { completedAt = rt.now(); }}});
    EXPECT_TRUE(Timekeeper::isAlive());
    rt.advance(4000);
    EXPECT_EQ(completedAt, -1) << "exactly 4000 ms is not more than 4000";
    rt.advanceFrames(1);
    EXPECT_EQ(completedAt, 4033);
    EXPECT_EQ(Timekeeper::count(), 0);
    EXPECT_FALSE(Timekeeper::isAlive());
    rt.advance(5000);
    EXPECT_EQ(completedAt, 4033);
}

TEST_F(TimekeeperTest, AFrameTimerOfThreeCompletesOnTheFourthFrame) {
    int frames = 0, completedOn = 0;
    Timekeeper::add(3, 1, {{"frame", true}, {"onFrame", [&] { ++frames; }}, {"onComplete", [&] { completedOn = frames; }}});
    rt.advanceFrames(10);
    // The strict comparison holds for frames too: the count must pass 3. Reading 4 here also shows
    // that onFrame runs before onComplete on the last frame.
    EXPECT_EQ(completedOn, 4);
    EXPECT_EQ(frames, 4);
}

TEST_F(TimekeeperTest, ThreeIntervalsCallIntervalDoneTwiceThenCompleteOnceWithTheirArguments) {
    std::vector<std::string> log;
    Timekeeper::add(100, 3,
                    {{"onIntervalDone", [&](const vessa::Params& p) { log.push_back(std::any_cast<std::string>(p.at(0))); }},
                     {"intervalArguments", vessa::Params{std::string("interval")}},
                     {"onComplete", [&](const vessa::Params& p) { log.push_back(std::any_cast<std::string>(p.at(0))); }},
                     {"completeArguments", vessa::Params{std::string("complete")}}});
    rt.advance(2000);
    // The last interval reports through onComplete alone, so three intervals give two interval
    // calls.
    EXPECT_EQ(log, (std::vector<std::string>{"interval", "interval", "complete"}));
    EXPECT_EQ(Timekeeper::count(), 0);
}

TEST_F(TimekeeperTest, ATimerWithoutEndRepeatsUntilKilled) {
    int intervals = 0;
    auto t = Timekeeper::add(100, 0, {{"onIntervalDone", [&] { ++intervals; }}});
    rt.advance(1050);
    // Three frames make exactly 100 ms, which is not enough, so each interval takes four. The 31
    // frames within 1050 ms hold 7 whole groups of four; carrying the overrun would give 10.
    EXPECT_EQ(intervals, 7) << "four frames of 33 ms per interval: the overrun is not carried";
    t->destroy();
    rt.advance(1000);
    EXPECT_EQ(intervals, 7);
    EXPECT_FALSE(Timekeeper::isAlive());
}

TEST_F(TimekeeperTest, TimersMayKillThemselvesAndOthersWhileBeingTicked) {
    std::vector<std::string> ran;
    // Declared ahead of the first timer, whose callback refers to it, and filled in before a frame
    // runs. All three fall due on the same frame, so the second is killed while that frame's
    // timers are being worked through.
    vessa::TimerPtr second;
    auto first = Timekeeper::add(50, 1, {{"onComplete", [&] {
                                              ran.push_back("first");
                                              second->destroy();
                                          }}});
    second = Timekeeper::add(50, 1, {{"onComplete", [&] { ran.push_back("second"); }}});
    auto third = Timekeeper::add(50, 1, {{"onComplete", [&] { ran.push_back("third"); }}});
    rt.advance(200);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(Timekeeper::count(), 0);
}

TEST_F(TimekeeperTest, TimeLeftAndIntervalsCannotBeWrittenFromOutside) {
    Trace::get().clearHistory();
    auto t = Timekeeper::add(500, 2);
    t->setTimeleft(1);
    t->setIntervals(9);
    EXPECT_EQ(t->timeleft(), 500);
    EXPECT_EQ(t->intervals(), 2u);
    EXPECT_TRUE(traced("Not in your power to temper with! timeleft@"));
    EXPECT_TRUE(traced("Not in your power to temper with! intervals@"));
    t->destroy();
}
