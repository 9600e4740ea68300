/*
 * Taps the pictures of the odd-one-out mini-game and checks the layout, the fairness of the draw,
 * the reactions and the timing of the finish. The helpers find the odd picture and the equal ones
 * from the game's own answer, so the tests hold for any draw. A right tap starts a wait of 1800
 * ms, and several tests tap, close or unmount within it to see that the finish comes once or not
 * at all.
 */
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/differenceGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Difference : public GamesTest {
protected:
    // Columns count from 1 and the picture list from 0.
    Clip& odd(differenceGame& g) { return *g.pictures()[g.differencePoz() - 1]; }
    Clip& equal(differenceGame& g, int which = 0) {
        for (int col = 1; col <= 4; ++col)
            if (col != g.differencePoz() && which-- == 0) return *g.pictures()[col - 1];
        return *g.pictures()[0];
    }
    void tapClose(miniGame& g) { tapOn(*g.gameScreen()->child("closeBtn")); }
    // Clears the caller's pointer first, so a weak pointer can tell afterwards whether anything
    // else still holds the game.
    void drop(std::shared_ptr<differenceGame>& g) {
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
    }
};

TEST_F(Difference, LevelShowsThreeEqualPicturesAndTheOddOneOfTheSameItem) {
    auto g = mount<differenceGame>();
    EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 1);
    EXPECT_EQ(fx("play"), std::vector<std::string>{"differenceMp3"});
    ASSERT_EQ(g->pictures().size(), 4u);
    const std::string item = std::to_string(g->shapeSelected());
    for (int col = 1; col <= 4; ++col) {
        Clip& pic = *g->pictures()[col - 1];
        EXPECT_EQ(pic.x(), gameConfig::shapesPozX[col - 1]);
        EXPECT_EQ(pic.y(), 384);
        if (col == g->differencePoz()) {
            EXPECT_EQ(pic.symbolName(), "differenceElem" + item);
        } else {
            EXPECT_EQ(pic.symbolName(), "shapesElem" + item);
            EXPECT_FALSE(pic.child("elemBg")->visible());
        }
    }
    // The order counts: the presenting action comes before the talk.
    ASSERT_EQ(calls->zana.size(), 2u);
    EXPECT_EQ(calls->zana[0].action, "prezent");
    EXPECT_EQ(calls->zana[1].said(), (std::pair<std::string, double>{"talk", 1500}));
}

// Each game is dropped before the next is mounted, so the order of items must outlive a single
// game. The blocks of 30 are counted from the first mount, which therefore has to begin a cycle.
TEST_F(Difference, NoItemComesTwiceBeforeAllThirtyAndTheOddColumnIsFair) {
    std::vector<int> items;
    // Indexed by column 1 to 4, so entry 0 stays unused.
    int columns[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 400; ++i) {
        auto g = mount<differenceGame>();
        items.push_back(g->shapeSelected());
        ++columns[g->differencePoz()];
        drop(g);
    }
    std::set<int> all;
    for (int k = 1; k <= 30; ++k) all.insert(k);
    // Thirteen cycles cover 390 of the 400 mounts, and the last ten count only towards the
    // columns.
    for (int cycle = 0; cycle < 13; ++cycle)
        EXPECT_EQ(std::set<int>(items.begin() + cycle * 30, items.begin() + cycle * 30 + 30), all) << cycle;
    // A second cycle in the same order would mean that the items are not shuffled again.
    EXPECT_NE(std::vector<int>(items.begin(), items.begin() + 30), std::vector<int>(items.begin() + 30, items.begin() + 60));
    // 100 expected per column; 30 is more than three standard deviations.
    for (int col = 1; col <= 4; ++col) EXPECT_NEAR(columns[col], 100, 30) << "column " << col;
}

TEST_F(Difference, WrongTapsWithinTheLockoutGiveOneReaction) {
    auto g = mount<differenceGame>();
    tapOn(equal(*g, 0));
    tapOn(equal(*g, 1));
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    // The first wrong tap cuts off the spoken task, and the ignored one stops nothing further.
    EXPECT_EQ(fx("stop"), std::vector<std::string>{"differenceMp3"});
    EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1000}));
    wait(1300);
    tapOn(equal(*g, 2));
    EXPECT_EQ(zanaCount("wrong"), 1) << "still inside 1500 ms";
    wait(200);
    // The tap refused about 200 ms earlier must not have restarted the lockout, or this one would
    // be refused too.
    tapOn(equal(*g, 2));
    EXPECT_EQ(zanaCount("wrong"), 2);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 2);
}

TEST_F(Difference, RightTapHidesTheOddPictureBurstsAndFinishesAfter1800Ms) {
    auto g = mount<differenceGame>();
    Clip& o = odd(*g);
    size_t before = soundsSoFar();
    tapOn(o);
    EXPECT_FALSE(o.visible());
    auto played = fx("play", before);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(countPrefixed(played, "congratz"), 1);
    // The last call is the talk that follows the reaction, so the reaction is one before it.
    EXPECT_EQ(calls->zana[calls->zana.size() - 2].action, "happy");
    EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1000}));
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    ASSERT_GT(star->numChildren(), 0);
    EXPECT_NEAR(star->childAt(0)->x(), o.x(), 31);

    // The hidden picture's place takes no tap.
    size_t zanaBefore = calls->zana.size();
    tapAt(o.x(), o.y());
    EXPECT_EQ(calls->zana.size(), zanaBefore);
    // Stops short of 1800 ms to catch an early finish, and the next 150 ms reach it.
    wait(1650);
    EXPECT_EQ(calls->finished, 0);
    wait(150);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(g->numChildren(), 0);
    wait(2000);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(calls->closed, 0);
}

TEST_F(Difference, EqualPicturesDoNothingWhileFinishing) {
    auto g = mount<differenceGame>();
    tapOn(odd(*g));
    // At 100, 900 and 1700 ms of the 1800 ms wait.
    for (double step : {100.0, 800.0, 800.0}) {
        wait(step);
        size_t before = soundsSoFar();
        tapOn(equal(*g));
        EXPECT_EQ(zanaCount("wrong"), 0);
        EXPECT_EQ(countPrefixed(fx("play", before), "wrongMp3"), 0);
    }
    // Passes the end of the wait, so the ignored taps have neither cancelled nor delayed the
    // finish.
    wait(200);
    EXPECT_EQ(calls->finished, 1);
}

TEST_F(Difference, CloseWhileFinishingRemovesTheGameAndNoLevelFinishedFollows) {
    auto g = mount<differenceGame>();
    tapOn(odd(*g));
    wait(600);
    tapClose(*g);
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(g->numChildren(), 0);
    // Far longer than the 1200 ms that were left, so a finish still pending would show up.
    wait(3000);
    EXPECT_EQ(calls->finished, 0);
    EXPECT_EQ(calls->closed, 1);
}

TEST_F(Difference, BackDuringTheWaitLeavesNothingBehind) {
    auto g = mount<differenceGame>();
    // Expires only if no timer, tween or callback still owns the game once the wait has run out.
    std::weak_ptr<differenceGame> w = g;
    tapOn(odd(*g));
    tapOn(equal(*g));
    drop(g);
    wait(3000);
    EXPECT_TRUE(w.expired());
    EXPECT_EQ(calls->finished + calls->closed, 0);
}

TEST_F(Difference, ScreenMidPlay) {
    auto g = mount<differenceGame>();
    // A picture that is mounted but covered or left blank would pass the layout checks and fail
    // here.
    for (auto& pic : g->pictures()) EXPECT_GT(seenShare(*pic), 0.25) << "each of the four pictures is drawn";
    shot("difference");
}
