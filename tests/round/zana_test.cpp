/*
 * Checks the fairy's poses and mouth against the runtime's clock. Reactions and talk are started
 * by direct calls, then mark() and at() move time to just before or just after a change is due,
 * and the current frames of two clips show the result: one for the hands, one for the mouth. The
 * two run on separate timers, so the tests overlap them on purpose.
 */
#include <algorithm>

#include "AppFixture.h"
#include "game/zana.h"

using namespace glimmer;

namespace {

class Fairy : public ::testing::Test {
protected:
    void SetUp() override {
        rt = std::make_unique<Runtime>();
        rt->random().reseed(5);
        rt->setLibrary(testing_app::bakedLibrary());
        fairy = make<zana>();
        rt->stage().addChild(fairy);
    }
    void TearDown() override {
        rt->stage().removeChildren();
        fairy.reset();
        rt.reset();
    }
    // Frame by frame up to the last frame at or before `ms` after the mark.
    void mark() { mark_ = rt->now(); }
    // Stops before a frame that would pass the target: with 40 ms frames, at(980) ends at 960. A
    // target already behind leaves the clock alone, so calls after one mark must go upwards.
    void at(double ms) {
        while (double(rt->now()) + rt->frameMs() <= double(mark_) + ms) rt->advanceFrames(1);
    }
    int64_t mark_ = 0;
    int hands() { return fairy->maini()->currentFrame(); }
    bool talking() { return fairy->gura()->currentFrame() >= 2 && fairy->gura()->isPlaying(); }
    bool happy() { return hands() == 1 || hands() == 2; }
    bool presenting() { return hands() == 4 || hands() == 5; }
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<zana> fairy;
};

TEST_F(Fairy, StandsAtHerPlaceWithHerParts) {
    EXPECT_EQ(fairy->x(), 1200);
    EXPECT_EQ(fairy->y(), 410);
    ASSERT_NE(fairy->maini(), nullptr);
    ASSERT_NE(fairy->gura(), nullptr);
    EXPECT_EQ(fairy->maini()->totalFrames(), 5);
    EXPECT_GE(fairy->gura()->totalFrames(), 2);
}

TEST_F(Fairy, PosesDrawBothVariants) {
    std::set<int> prezent, happyFrames;
    // Forty draws of each pose from a fixed seed give both variants ample chance to appear, with
    // the same outcome on each run.
    for (int i = 0; i < 40; ++i) {
        fairy->zanaPrezent();
        prezent.insert(hands());
        fairy->zanaHappy();
        happyFrames.insert(hands());
    }
    EXPECT_EQ(prezent, (std::set<int>{4, 5}));
    EXPECT_EQ(happyFrames, (std::set<int>{1, 2}));
    fairy->zanaWrong();
    EXPECT_EQ(hands(), 3);
}

// Talk moves the mouth only: the reaction holds while she talks and returns to presenting two
// seconds after it began, however long the talk.
TEST_F(Fairy, AReactionThenTalkReturnsToPresentingAfterTwoSeconds) {
    struct Case {
        void (zana::*react)();
        double talk;
    };
    for (Case c : {Case{&zana::zanaHappy, 1000}, Case{&zana::zanaWrong, 1000}, Case{&zana::zanaWrong, 1500},
                   Case{&zana::zanaWrong, 3000}}) {
        SCOPED_TRACE(testing::Message() << (c.react == &zana::zanaWrong ? "wrong" : "happy") << " then talk " << c.talk);
        mark();
        ((*fairy).*c.react)();
        const int pose = hands();
        fairy->zanaTalk(c.talk);
        at(980);
        EXPECT_TRUE(talking());
        EXPECT_EQ(hands(), pose);
        at(1980);
        EXPECT_EQ(hands(), pose);
        // Of the four cases, only the 3000 ms talk is still running here.
        EXPECT_EQ(talking(), c.talk > 1980);
        at(2020);
        EXPECT_TRUE(presenting()) << hands();
        at(std::max(2020.0, c.talk + 20));
        EXPECT_FALSE(talking());
        EXPECT_EQ(fairy->gura()->currentFrame(), 1);
    }
}

TEST_F(Fairy, ReactionAloneReturnsToPresentingAfterTwoSeconds) {
    for (auto react : {&zana::zanaHappy, &zana::zanaWrong}) {
        mark();
        ((*fairy).*react)();
        int pose = hands();
        EXPECT_LE(pose, 3);
        at(1980);
        EXPECT_EQ(hands(), pose);
        at(2020);
        EXPECT_TRUE(presenting()) << hands();
    }
}

TEST_F(Fairy, WrongThenHappyCancelsTheWrongReturn) {
    fairy->zanaWrong();
    mark();
    at(1000);
    fairy->zanaHappy();
    int pose = hands();
    mark();
    // Measured from the second mark, this is about 2100 ms after the wrong reaction, whose own
    // return was due at 2000.
    at(1100);  // past the cancelled return
    EXPECT_EQ(hands(), pose);
    EXPECT_TRUE(happy());
    at(2020);  // the happy pose's own return
    EXPECT_TRUE(presenting());
}

TEST_F(Fairy, MouthStopsAtTheEarliestPendingStop) {
    mark();
    fairy->zanaTalk(1500);
    at(1000);
    // This talk would end near 2000 by itself, but it leaves the first stop at 1500 pending, and
    // that one closes the mouth.
    fairy->zanaTalk(1000);
    EXPECT_TRUE(talking());
    at(1480);
    EXPECT_TRUE(talking());
    at(1520);
    EXPECT_FALSE(talking());
    at(2600);
    EXPECT_FALSE(talking());
}

TEST_F(Fairy, RemovedFairyIsGoneWithHerTimers) {
    fairy->zanaHappy();
    fairy->zanaTalk(3000);
    std::weak_ptr<zana> w = fairy;
    rt->stage().removeChildren();
    fairy.reset();
    // Checked before time moves on, so a pending timer that owned the fairy would show up here.
    EXPECT_TRUE(w.expired());
    mark();
    at(5000);
    EXPECT_EQ(rt->scheduler().count(), 0u);
}

}  // namespace
