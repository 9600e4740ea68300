/*
 * Mounts the addition game without a round and drags its answers with a simulated finger, while
 * recorded calls show what the game reports to its surroundings. Helpers find a right or wrong
 * answer by comparing its number with the sum, then turn a wanted card position into a finger
 * path. Answers are judged while still held: inside the catch square the right one locks and ends
 * the game after a delay, and a wrong one is sent home. Tests that leave the finger down must lift
 * it themselves.
 */
#include <algorithm>
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/mathGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Math : public GamesTest {
protected:
    const mathGame::Answer& right(mathGame& g) {
        for (auto& a : g.answers())
            if (a.answer == g.resultNumber()) return a;
        return g.answers()[0];
    }
    // The counter drops only at wrong answers, because && skips the decrement for the right one.
    // With sum 10, answers 7, 10, 12, 9 and which = 1, the 7 uses up the count and 12 is returned.
    // With three wrong answers, which may be 0 to 2; beyond that the first answer comes back,
    // whatever it is.
    const mathGame::Answer& wrong(mathGame& g, int which = 0) {
        for (auto& a : g.answers())
            if (a.answer != g.resultNumber() && which-- == 0) return a;
        return g.answers()[0];
    }
    Point grip(const mathGame::Answer& a) { return onShape(*a.clip->child("elem")); }
    // The finger takes the answer and moves until the answer's own position is at `q`.
    Point carry(const mathGame::Answer& a, Point q, bool lift = true, int steps = 8) {
        Point from = grip(a);
        // Keeps the distance between finger and card origin. A card at (200, 574) gripped at (210,
        // 560) reaches (880, 330) when the finger is at (890, 316).
        Point to{q.x - (a.clip->x() - from.x), q.y - (a.clip->y() - from.y)};
        down(from);
        moveTo(from, to, steps);
        if (lift) up(to);
        // The finger's last position, from which a caller that passed lift = false goes on moving
        // or lifts.
        return to;
    }
    void drop(std::shared_ptr<mathGame>& g) {
        // The copy keeps the game alive through unmount while the caller's pointer is already
        // empty, so the test holds no owner once this returns.
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
    }
    // Centre of the catch square, and the exact place where a right answer locks.
    static constexpr Point result{880, 330};
};

TEST_F(Math, SumsFromEightToFourteenAndFourDistinctCandidatesHoldingTheSumOnce) {
    std::set<int> sums, firsts;
    // The numbers are random, so many games are needed for each sum to turn up and for the largest
    // first number to be reached.
    for (int i = 0; i < 400; ++i) {
        auto g = mount<mathGame>();
        const int sum = g->resultNumber();
        EXPECT_GE(sum, 8);
        EXPECT_LE(sum, 14);
        EXPECT_GE(g->secoundNumber(), 2);
        EXPECT_GE(g->firstNumber(), 1);
        // The second number is at least 2, which caps the first at sum - 2.
        EXPECT_LE(g->firstNumber(), sum - 2);
        EXPECT_EQ(g->firstNumber() + g->secoundNumber(), sum);
        sums.insert(sum);
        firsts.insert(g->firstNumber());
        auto c = g->answerArray();
        EXPECT_EQ(std::set<int>(c.begin(), c.end()).size(), 4u);
        EXPECT_EQ(std::count(c.begin(), c.end(), sum), 1);
        for (int n : c) {
            EXPECT_GE(n, 5);
            EXPECT_LE(n, 14);
        }
        drop(g);
    }
    EXPECT_EQ(sums, (std::set<int>{8, 9, 10, 11, 12, 13, 14}));
    // rbegin() is the largest entry: 14 - 2 = 12.
    EXPECT_EQ(*firsts.rbegin(), 12);
}

TEST_F(Math, EveryPictureOfAGameIsOneShapeAndTheDeckRunsThroughThirty) {
    std::vector<int> shapes;
    // Two full runs of the thirty shapes. The order has to outlive a single game, as each one is
    // dropped before the next is mounted.
    for (int i = 0; i < 60; ++i) {
        auto g = mount<mathGame>();
        const std::string n = std::to_string(g->shapeNumber());
        shapes.push_back(g->shapeNumber());
        EXPECT_EQ(g->number1Symbol()->symbolName(), "shapesElem" + n);
        EXPECT_EQ(g->number2Symbol()->symbolName(), "shapesElem" + n);
        EXPECT_EQ(g->resultSymbol()->symbolName(), "shapesShadow" + n);
        // The frame number of mathSymbol equals the number it stands for, so comparing frames
        // compares numbers.
        EXPECT_EQ(g->number1Symbol()->clip("mathSymbol")->currentFrame(), g->firstNumber());
        EXPECT_EQ(g->number2Symbol()->clip("mathSymbol")->currentFrame(), g->secoundNumber());
        EXPECT_FALSE(g->number1Symbol()->child("elemBg")->visible());
        for (int k = 0; k < 4; ++k) {
            auto& a = g->answers()[k];
            EXPECT_EQ(a.clip->symbolName(), "shapesElem" + n);
            EXPECT_EQ(a.clip->clip("mathSymbol")->currentFrame(), g->answerArray()[k]);
            EXPECT_EQ(a.clip->x(), mathGame::answerPozX[k]);
            EXPECT_EQ(a.clip->y(), 574);
        }
        if (i == 0) {
            EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 10);
            EXPECT_EQ(fx("play"), std::vector<std::string>{"mathGameMp3"});
            EXPECT_TRUE(calls->zana.empty()) << "no fairy at the start";
        }
        drop(g);
    }
    std::set<int> all;
    for (int k = 1; k <= 30; ++k) all.insert(k);
    // Thirty draws that cover thirty values leave no room for a repeat; the second half must do
    // the same by itself.
    EXPECT_EQ(std::set<int>(shapes.begin(), shapes.begin() + 30), all);
    EXPECT_EQ(std::set<int>(shapes.begin() + 30, shapes.end()), all);
}

TEST_F(Math, TheRightAnswerLocksInAsSoonAsItEntersTheCatchSquare) {
    auto g = mount<mathGame>();
    auto& a = right(*g);
    size_t before = soundsSoFar();
    // Twenty off on both axes is within the limit of 25, so the card snaps from there to the exact
    // centre with the finger still down.
    carry(a, {result.x - 20, result.y + 20}, false);
    // Still pressed: judged during the drag.
    EXPECT_EQ(a.clip->x(), 880);
    EXPECT_EQ(a.clip->y(), 330);
    EXPECT_EQ(fx("play", before), std::vector<std::string>{"_" + std::to_string(g->resultNumber())});
    EXPECT_TRUE(calls->zana.empty()) << "no praise from the fairy";
    // The newest child is the last one, so the star effect lies above the screen and the cards.
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    // The effect needs a frame before it has stars of its own to look at.
    runtime->advanceFrames(1);
    ASSERT_GT(star->numChildren(), 0);
    EXPECT_NEAR(star->childAt(0)->x(), 880, 31);
    // Lifting the finger far from the card must not pull it out of its locked place.
    up({640, 600});
    EXPECT_EQ(a.clip->x(), 880);
    // No answer can be picked up any more.
    auto& w = wrong(*g);
    carry(w, {500, 500});
    EXPECT_EQ(w.clip->y(), 574);
    // Even a path that ends in the square brings no wrong reaction after the game is decided.
    carry(w, result);
    EXPECT_TRUE(calls->zana.empty());
    wait(1600);
    EXPECT_EQ(calls->finished, 0);
    wait(200);
    EXPECT_EQ(calls->finished, 1);
    // The screen is gone; only the star effect stays, finishing its burst.
    ASSERT_EQ(g->numChildren(), 1);
    EXPECT_NE(dynamic_cast<StarOn*>(g->childAt(0)), nullptr);
}

TEST_F(Math, CatchSquareEdgeIsOutside) {
    struct Case { double dx, dy; bool caught; };
    const Case cases[] = {{25, 0, false}, {-25, 0, false}, {0, 25, false}, {0, -25, false},
                          {24.5, 0, true}, {-24.5, 24.5, true}, {24.5, -24.5, true}, {30, 10, false}};
    // Both offsets must be under 25. At (30, 10) the vertical one fits but the horizontal one does
    // not, so the card is not caught.
    for (auto c : cases) {
        auto g = mount<mathGame>();
        auto& a = right(*g);
        // The held answer moves by exactly the finger's steps.
        Point from = grip(a);
        Point to{from.x + result.x + c.dx - a.clip->x(), from.y + result.y + c.dy - a.clip->y()};
        down(from);
        // A single jump instead of a stepped path: on the way from y 574 up to 305, for the offset
        // of -25, steps could enter the square and be judged there.
        runtime->stage().pointerMove(0, to.x, to.y);
        runtime->advanceFrames(1);
        EXPECT_EQ(a.clip->x() == 880 && a.clip->y() == 330, c.caught) << c.dx << "," << c.dy;
        EXPECT_EQ(countPrefixed(fx("play"), "_"), c.caught ? 1 : 0);
        up(to);
        drop(g);
    }
}

TEST_F(Math, AWrongAnswerGoesHomeAtOnceAndRepeatsWithinTheLockoutAreSilent) {
    auto g = mount<mathGame>();
    auto& w = wrong(*g);
    const double hx = w.clip->x(), hy = w.clip->y();
    // The finger stays down, so the return home is caused by the judgement and not by letting go.
    Point to = carry(w, result, false);
    EXPECT_EQ(w.clip->x(), hx);
    EXPECT_EQ(w.clip->y(), hy);
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1000}));
    EXPECT_EQ(fx("stop"), std::vector<std::string>{"mathGameMp3"});
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    // The drag has ended: the finger moves on alone.
    moveTo(to, {to.x - 300, to.y}, 3);
    EXPECT_EQ(w.clip->x(), hx);
    up({to.x - 300, to.y});

    // A different wrong answer within the lockout still goes home, but brings no second reaction.
    // The lockout covers the whole game, not one card.
    auto& w2 = wrong(*g, 1);
    carry(w2, result);
    EXPECT_EQ(w2.clip->y(), 574);
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    // Long enough for the lockout to run out, so the same drop is answered again.
    wait(1500);
    carry(w2, result);
    EXPECT_EQ(zanaCount("wrong"), 2);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 2);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Math, BelowTheLimitOrLetGoTheAnswerGoesHome) {
    auto g = mount<mathGame>();
    auto& a = wrong(*g);
    const double hx = a.clip->x(), hy = a.clip->y();
    // Past the lower limit the drag ends by itself; moving back up with the finger still down does
    // not pick the answer up again.
    Point to = carry(a, {hx, 702}, false);
    EXPECT_EQ(a.clip->y(), hy);
    moveTo(to, {to.x, to.y - 200}, 3);
    EXPECT_EQ(a.clip->y(), hy);
    up({to.x, to.y - 200});
    carry(a, {640, 450}, false);
    EXPECT_NEAR(a.clip->x(), 640, 1e-6);
    // Lifting where the pointer already is adds no movement, so only the release can send the
    // answer home.
    up({runtime->stage().pointerX(), runtime->stage().pointerY()});
    EXPECT_EQ(a.clip->x(), hx);
    EXPECT_EQ(a.clip->y(), hy);
    // Neither drag reached the catch square, so nothing was judged.
    EXPECT_EQ(zanaCount("wrong"), 0);
}

TEST_F(Math, CloseDuringTheWaitStopsNoSoundAndNoLevelFinishedFollows) {
    auto g = mount<mathGame>();
    carry(right(*g), result);
    // Lands inside the delay between locking and the finished call.
    wait(500);
    size_t before = soundsSoFar();
    tapOn(*g->gameScreen()->child("closeBtn"));
    EXPECT_EQ(calls->closed, 1);
    EXPECT_TRUE(fx("stop", before).empty());
    // Well beyond that delay, so a timer that survived the close would show up as a finished call.
    wait(3000);
    EXPECT_EQ(calls->finished, 0);
    EXPECT_EQ(calls->closed, 1);
}

TEST_F(Math, ScreenMidPlay) {
    auto g = mount<mathGame>();
    auto& held = wrong(*g);
    // Far outside the catch square, so the answer stays in the finger while the picture is taken.
    carry(held, {700, 470}, false);
    EXPECT_GT(seenShare(*held.clip), 0.25) << "the held answer is drawn over the others";
    shot("math");
    up({runtime->stage().pointerX(), runtime->stage().pointerY()});
}
