/*
 * Plays the logic game alone: a row of shapes repeats in the order A B A B with its last place
 * empty, and the missing B is dragged there from four choices. The tests check how the row and
 * choices are drawn, and when a dragged shape is taken, refused or sent home. Much of this happens
 * while the finger is still down, so many tests use separate down, move and up steps and check in
 * between. The fixture records the fairy's orders, the sounds and the end of the game.
 */
#include <algorithm>
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/logicGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Logic : public GamesTest {
protected:
    // The gap is the fourth entry of the pattern, a real clip whose `elem` is hidden.
    Clip& gap(logicGame& g) { return *g.logicalArray()[3]; }
    // Aims at the `hit` child, since the gap's own shape is not visible.
    Point gapPoint(logicGame& g) { return onShape(*gap(g).child("hit")); }
    Clip& right(logicGame& g) { return *g.elementsArray()[g.elemPoz()]; }
    // `which` picks among the three wrong choices, 0 to 2, and skips the right one without
    // counting it. With elemPoz() at 1, a `which` of 1 gives element 2.
    Clip& wrong(logicGame& g, int which = 0) {
        for (int i = 0; i < 4; ++i)
            if (i != g.elemPoz() && which-- == 0) return *g.elementsArray()[i];
        return *g.elementsArray()[0];
    }
    Point grip(Clip& c) { return onShape(*c.child("elem")); }
    void tapClose(miniGame& g) { tapOn(*g.gameScreen()->child("closeBtn")); }
    // Takes the caller's pointer by reference and empties it, so no handle is left in the test
    // once the game is unmounted. The caller must not use `g` afterwards.
    void drop(std::shared_ptr<logicGame>& g) {
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
    }
};

TEST_F(Logic, PatternIsABAWithAGapAndBIsOfferedExactlyOnce) {
    int aOffered = 0;
    for (int i = 0; i < 150; ++i) {
        auto g = mount<logicGame>();
        ASSERT_NE(g->elem1(), g->elem2());
        auto& row = g->logicalArray();
        ASSERT_EQ(row.size(), 4u);
        for (int p = 0; p < 4; ++p) {
            // Even places show elem1 and odd places elem2, so the hidden place 3 is always a B.
            EXPECT_EQ(row[p]->symbolName(), "shapesElem" + std::to_string(p % 2 ? g->elem2() : g->elem1()));
            EXPECT_EQ(row[p]->x(), gameConfig::shapesPozX[p]);
            EXPECT_EQ(row[p]->y(), 303);
            EXPECT_EQ(row[p]->child("elem")->visible(), p != 3);
        }
        auto choices = g->randomArray();
        EXPECT_EQ(std::set<int>(choices.begin(), choices.end()).size(), 4u);
        EXPECT_EQ(std::count(choices.begin(), choices.end(), g->elem2()), 1);
        EXPECT_EQ(choices[g->elemPoz()], g->elem2());
        aOffered += int(std::count(choices.begin(), choices.end(), g->elem1()));
        auto clips = g->elementsArray();
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(clips[p]->symbolName(), "shapesElem" + std::to_string(choices[p]));
            EXPECT_EQ(clips[p]->y(), 529);
            EXPECT_FALSE(clips[p]->child("elemBg")->visible());
        }
        drop(g);
    }
    // Three of 29 others are drawn: A is among the choices in about one game in ten.
    EXPECT_GT(aOffered, 0);
    // The expected count is about 150 * 3 / 29, or 15 to 16, which leaves wide room on both sides
    // for chance.
    EXPECT_LT(aOffered, 40);
}

TEST_F(Logic, RightPlaceRoundsRTimesThreeWithTheMiddlePlacesTwiceAsLikely) {
    // The pairs sit on either side of each rounding edge: 0.1666 * 3 is 0.4998 and gives 0, 1/6 *
    // 3 is 0.5 and gives 1, 0.4999 * 3 is 1.4997 and still gives 1. Halves round up.
    const std::pair<double, int> cases[] = {{0.0, 0},     {0.1666, 0},  {1.0 / 6, 1}, {0.4999, 1},
                                            {0.5, 2},     {0.8333, 2},  {5.0 / 6, 3}, {0.9999, 3}};
    for (auto [r, poz] : cases) EXPECT_EQ(logicGame::elemPozFor(r), poz) << r;
    int places[4] = {0, 0, 0, 0};
    for (int i = 0; i < 600; ++i) {
        auto g = mount<logicGame>();
        ++places[g->elemPoz()];
        drop(g);
    }
    // Places 0 and 3 each get a sixth of the range of r and the middle two a third each, so 600
    // games give about 100, 200, 200 and 100. The margins are nearly four standard deviations,
    // which makes a failure by chance rare.
    EXPECT_NEAR(places[0], 100, 35);
    EXPECT_NEAR(places[1], 200, 45);
    EXPECT_NEAR(places[2], 200, 45);
    EXPECT_NEAR(places[3], 100, 35);
}

TEST_F(Logic, RightShapeIsTakenTheMomentTheFingerReachesTheGap) {
    auto g = mount<logicGame>();
    Clip& r = right(*g);
    Point from = grip(r);
    size_t before = soundsSoFar();
    down(from);
    moveTo(from, gapPoint(*g));
    // Still pressed: the shape is already in the gap.
    EXPECT_EQ(r.x(), 857);
    EXPECT_EQ(r.y(), 303);
    auto played = fx("play", before);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(countPrefixed(played, "congratz"), 1);
    EXPECT_EQ(fx("stop", before), std::vector<std::string>{"logicMp3"});
    EXPECT_EQ(calls->zana[calls->zana.size() - 2].action, "happy");
    EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1500}));
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->emitting());
    moveTo(gapPoint(*g), {600, 600});
    up({600, 600});
    EXPECT_EQ(r.x(), 857) << "a placed shape no longer follows";
    // Fixed in place: it cannot be picked up again.
    drag(grip(r), {300, 600});
    EXPECT_EQ(r.x(), 857);
    // The finish falls between the two checks, so the first shows that it is not early and the
    // second, 300 ms later, that it has come.
    wait(900);
    EXPECT_EQ(calls->finished, 0);
    wait(300);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(Logic, WrongShapeOverTheGapReactsOncePerLockoutAndStaysInTheFinger) {
    auto g = mount<logicGame>();
    Clip& w = wrong(*g);
    // The home place is noted before the drag, because the shape's later position is worked out
    // from it.
    const double hx = w.x(), hy = w.y();
    Point from = grip(w);
    Point at = gapPoint(*g);
    down(from);
    moveTo(from, at);
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    EXPECT_EQ(fx("stop"), std::vector<std::string>{"logicMp3"});
    // Held on: it follows the finger, and no second reaction inside 1500 ms.
    EXPECT_NEAR(w.x(), hx + at.x - from.x, 1e-6);
    EXPECT_NEAR(w.y(), hy + at.y - from.y, 1e-6);
    moveTo(at, {at.x + 4, at.y + 2}, 4);
    moveTo({at.x + 4, at.y + 2}, at, 4);
    // The finger rests without moving. These 1200 ms, with the small moves before them, stay
    // inside the lockout, and the next 400 ms go past it, so the second reaction comes without any
    // new movement.
    wait(1200);
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    // Still over the gap when the lockout opens: sound and fairy come together again.
    wait(400);
    EXPECT_EQ(zanaCount("wrong"), 2);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 2);
    up(at);
    EXPECT_EQ(w.y(), 529);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Logic, ShapeDraggedBelowTheLimitGoesHomeWhileTheFingerIsDown) {
    auto g = mount<logicGame>();
    Clip& c = wrong(*g, 1);
    const double hx = c.x(), hy = c.y();
    Point from = grip(c);
    down(from);
    moveTo(from, {from.x, from.y + 160}, 8);
    // The shape's home is at 529, so 160 down puts it at 689, where it still follows. The next
    // move would bring it to 704, and there it is sent home, so the limit lies between the two.
    EXPECT_EQ(c.y(), hy + 160) << "689 is above the limit";
    moveTo({from.x, from.y + 160}, {from.x, from.y + 175}, 1);
    EXPECT_EQ(c.x(), hx);
    EXPECT_EQ(c.y(), hy);
    // The finger goes on moving: nothing follows it any more.
    moveTo({from.x, from.y + 175}, {from.x - 200, from.y - 100}, 6);
    EXPECT_EQ(c.x(), hx);
    EXPECT_EQ(c.y(), hy);
    up({from.x - 200, from.y - 100});
    EXPECT_EQ(c.y(), hy);
    EXPECT_EQ(zanaCount("wrong"), 0);
}

TEST_F(Logic, ReleaseAnywhereSendsTheShapeHome) {
    auto g = mount<logicGame>();
    Clip& c = wrong(*g, 2);
    const double hx = c.x(), hy = c.y();
    Point from = grip(c);
    down(from);
    // This point is neither over the gap nor below the limit, so only the release can send the
    // shape home.
    moveTo(from, {640, 420});
    EXPECT_NE(c.x(), hx);
    up({640, 420});
    EXPECT_EQ(c.x(), hx);
    EXPECT_EQ(c.y(), hy);
}

TEST_F(Logic, TheOtherShapesStayDraggableDuringTheWaitAndDrawNoWrongReaction) {
    auto g = mount<logicGame>();
    drag(grip(right(*g)), gapPoint(*g));
    // Taken after the right shape has landed, so that its own sounds do not count against the
    // second drag.
    size_t before = soundsSoFar();
    Clip& w = wrong(*g);
    Point from = grip(w);
    down(from);
    moveTo(from, {640, 420});
    EXPECT_NE(w.y(), 529);
    moveTo({640, 420}, gapPoint(*g));
    // The gap is filled: a shape held over it is no wrong answer.
    EXPECT_EQ(zanaCount("wrong"), 0);
    EXPECT_EQ(countPrefixed(fx("play", before), "wrongMp3"), 0);
    up(gapPoint(*g));
    EXPECT_EQ(w.y(), 529);
    wait(1500);
    EXPECT_EQ(calls->finished, 1);
}

TEST_F(Logic, CloseDuringTheWaitMeansNoLevelFinished) {
    auto g = mount<logicGame>();
    drag(grip(right(*g)), gapPoint(*g));
    // The finish comes more than 900 ms after the shape is placed, so at 700 ms it is still
    // pending when the game is closed.
    wait(700);
    tapClose(*g);
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(g->numChildren(), 0);
    wait(3000);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Logic, CloseMidDragEndsTheDrag) {
    auto g = mount<logicGame>();
    Clip& c = wrong(*g);
    Point from = grip(c);
    down(from);
    moveTo(from, {640, 420});
    // A second finger, pointer 1, presses the close button while pointer 0 still holds the shape.
    // The moves that follow belong to the first finger and must find no drag left to continue.
    runtime->stage().pointerDown(1, 1204, 76);
    runtime->advanceFrames(1);
    runtime->stage().pointerUp(1, 1204, 76);
    runtime->advanceFrames(1);
    EXPECT_EQ(calls->closed, 1);
    moveTo({640, 420}, gapPoint(*g));
    up(gapPoint(*g));
    EXPECT_EQ(zanaCount("wrong"), 0);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Logic, ScreenMidPlay) {
    auto g = mount<logicGame>();
    Clip& c = wrong(*g);
    Point from = grip(c);
    down(from);
    moveTo(from, {700, 420});
    // The shape is checked while still held, because a release would send it back to its place
    // below the pattern.
    EXPECT_GT(seenShare(c), 0.25) << "the held choice is drawn over the pattern";
    shot("logic");
    up({700, 420});
}
