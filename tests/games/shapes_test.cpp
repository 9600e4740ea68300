/*
 * Drags pictures onto their shadows and checks the deal, the placing, the return home and the
 * timed ending of the shapes game. Two kinds of number are in use: picture takes a position in the
 * row from 0 to 3, while shadowOf and onShadow take an item number, and shapesArray turns the
 * first into the second. A picture is placed during the move, as soon as the finger is on the
 * drawn part of its shadow, so tests can check it before the finger lifts. The fourth placement
 * starts the praise and the finish.
 */
#include <set>

#include "GamesFixture.h"
#include "game/minigames/gameRegistry.h"
#include "game/minigames/shapesGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Shapes : public GamesTest {
protected:
    void SetUp() override {
        GamesTest::SetUp();
        g = mount<shapesGame>();
    }
    // Looks up the item dealt to position k and finds the clip by that item's number. With items
    // 7, 12, 3 and 20, picture(1) is shapesElem12.
    Clip* picture(int k) { return dynamic_cast<Clip*>(g->getChildByName("shapesElem" + std::to_string(g->shapesArray()[k]))); }
    Clip* shadowOf(int item) { return dynamic_cast<Clip*>(g->getChildByName("shapesShadow" + std::to_string(item))); }
    // A drawn pixel of the picture where it is now, so a grip taken before a drag does not hold
    // after it.
    Point grip(int k) {
        auto p = drawnPoint(*picture(k)->child("elem"));
        EXPECT_TRUE(p.has_value());
        return *p;
    }
    // Looks at the "hit" child, the part of the shadow that accepts a picture.
    Point onShadow(int item) {
        auto p = drawnPoint(*shadowOf(item)->child("hit"));
        EXPECT_TRUE(p.has_value());
        return *p;
    }
    // Drags picture k onto its own shadow and lifts the finger there.
    void place(int k) {
        down(grip(k));
        moveTo(onShadow(g->shapesArray()[k]));
        up(onShadow(g->shapesArray()[k]));
    }
    std::shared_ptr<shapesGame> g;
};

TEST_F(Shapes, StartShowsCaptionInstructionAndPresentingFairy) {
    EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 2);
    EXPECT_EQ(fx(), std::vector<std::string>{"shapesMp3"});
    ASSERT_EQ(calls->zana.size(), 2u);
    EXPECT_EQ(calls->zana[0].action, "prezent");
    EXPECT_EQ(calls->zana[1].action, "talk");
    EXPECT_EQ(calls->zana[1].timp, 1500);
    EXPECT_EQ(g->getChildIndex(g->gameScreen()), 0);
}

TEST_F(Shapes, LevelsHoldFourDistinctItemsAndTheirShadowsInTheLayout) {
    std::set<std::vector<int>> orders;
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        unmount(g);
        // The seed must be set before the mount, because the game deals its items while it is
        // being set up.
        runtime->random().reseed(seed);
        g = mount<shapesGame>();
        auto items = g->shapesArray();
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(std::set<int>(items.begin(), items.end()).size(), 4u);
        for (int i : items) EXPECT_TRUE(i >= 1 && i <= 30) << i;
        auto sh = g->shadowArray();
        // Both rows hold the same four items, in orders of their own.
        EXPECT_TRUE(std::is_permutation(sh.begin(), sh.end(), items.begin()));
        orders.insert(sh);
        for (int k = 0; k < 4; ++k) {
            auto* pic = picture(k);
            ASSERT_NE(pic, nullptr);
            // Both rows use the same four x positions by place in the row, pictures at y 303 and
            // shadows at 529. A picture and the shadow below it need not belong together.
            EXPECT_EQ(pic->x(), gameConfig::shapesPozX[k]);
            EXPECT_EQ(pic->y(), 303);
            EXPECT_FALSE(pic->child("elemBg")->visible());
            auto* shadow = shadowOf(sh[k]);
            ASSERT_NE(shadow, nullptr);
            EXPECT_EQ(shadow->x(), gameConfig::shapesPozX[k]);
            EXPECT_EQ(shadow->y(), 529);
            // Pictures lie above every shadow.
            EXPECT_GT(g->getChildIndex(pic), g->getChildIndex(shadow));
        }
    }
    EXPECT_GT(orders.size(), 1u) << "the shadow row is shuffled";
}

TEST_F(Shapes, WrongShadowGivesNoReactionAndReleaseSendsHome) {
    int item = g->shapesArray()[0];
    int other = g->shapesArray()[1];
    size_t zanaBefore = calls->zana.size();
    down(grip(0));
    moveTo(onShadow(other));
    // Gives the game time to react while the finger rests on the wrong shadow. It must do nothing:
    // no sound, no fairy call, no return home yet.
    runtime->advanceFrames(10);
    EXPECT_NE(picture(0)->x(), gameConfig::shapesPozX[0]) << "still following the finger";
    EXPECT_EQ(fx(), std::vector<std::string>{"shapesMp3"});
    EXPECT_EQ(calls->zana.size(), zanaBefore);
    up(onShadow(other));
    EXPECT_EQ(picture(0)->x(), gameConfig::shapesPozX[0]);
    EXPECT_EQ(picture(0)->y(), 303);
    EXPECT_EQ(g->maxElements(), 4);
    // The picture still takes a new drag after going home.
    place(0);
    EXPECT_EQ(picture(0)->x(), shadowOf(item)->x());
}

TEST_F(Shapes, OnlyTheDrawnShapeOfTheShadowAccepts) {
    int item = g->shapesArray()[0];
    auto* hit = shadowOf(item)->child("hit");
    // A point inside the shadow's box but off its drawn pixels. If the game tested the box alone,
    // the picture would be placed here.
    auto gap = undrawnPoint(*hit);
    ASSERT_TRUE(gap.has_value()) << "the shadow fills its whole box";
    down(grip(0));
    moveTo(*gap);
    runtime->advanceFrames(3);
    EXPECT_EQ(g->maxElements(), 4);
    moveTo(onShadow(item));
    // The count falls as the finger reaches drawn pixels, without being lifted.
    EXPECT_EQ(g->maxElements(), 3);
}

TEST_F(Shapes, PlacedAsSoonAsTheFingerEntersItsShadow) {
    int item = g->shapesArray()[2];
    Point target = onShadow(item);
    down(grip(2));
    moveTo(target);
    // The finger is still down.
    EXPECT_TRUE(runtime->stage().pointerIsDown());
    EXPECT_EQ(picture(2)->x(), shadowOf(item)->x());
    EXPECT_EQ(picture(2)->y(), shadowOf(item)->y());
    EXPECT_EQ(g->maxElements(), 3);
    EXPECT_EQ(fxCount(catalogueSays(item, "sound")), 1u);
    EXPECT_EQ(fxCount("shapesMp3", "stop"), 1u) << "the placement cuts the instruction";
    auto z = zanaActions();
    // Entries 0 and 1 are "prezent" and "talk" from the start of the game, so the placement's own
    // calls are 2 and 3.
    ASSERT_GE(z.size(), 4u);
    EXPECT_EQ(z[2], "happy");
    EXPECT_EQ(z[3], "talk");
    EXPECT_EQ(calls->zana[3].timp, 1000);
    // A placed picture no longer follows, and takes no new press.
    moveTo({target.x + 200, target.y - 150});
    up({target.x + 200, target.y - 150});
    EXPECT_EQ(picture(2)->x(), shadowOf(item)->x());
    // A new press on the spot where the placed picture now lies. Neither its position nor the
    // count of its name sound may change.
    down(target);
    moveTo({600, 100});
    up({600, 100});
    EXPECT_EQ(picture(2)->x(), shadowOf(item)->x());
    EXPECT_EQ(fxCount(catalogueSays(item, "sound")), 1u);
}

TEST_F(Shapes, DraggingBelowTheLimitSendsHomeWithTheFingerDown) {
    Point p = grip(3);
    down(p);
    // The picture's y less the finger's, kept through the drag. With the picture at 303 and the
    // finger at 320 it is -17, so a finger at 717 puts the picture exactly on 700.
    double diffY = picture(3)->y() - p.y;
    // Exactly on the limit the drag goes on.
    Point atLimit{1100, 700 - diffY};
    moveTo(atLimit);
    EXPECT_DOUBLE_EQ(picture(3)->y(), 700);
    // One unit further down is past the limit.
    Point past{1100, 701 - diffY};
    moveTo(past);
    EXPECT_TRUE(runtime->stage().pointerIsDown());
    EXPECT_EQ(picture(3)->x(), gameConfig::shapesPozX[3]);
    EXPECT_EQ(picture(3)->y(), 303);
    // The drag is over: moving the same finger leaves the picture home.
    moveTo({400, 200});
    EXPECT_EQ(picture(3)->y(), 303);
    up({400, 200});
}

TEST_F(Shapes, FourthPlacementPraisesAt1500AndFinishesAt3000) {
    for (int k = 0; k < 3; ++k) place(k);
    EXPECT_EQ(praiseCount(), 0u);
    place(3);
    ASSERT_EQ(calls->zana[calls->zana.size() - 2].action, "happy");
    // The last placement adds "happy" and then "talk", so "happy" is second from the end and its
    // time starts the ending.
    int64_t placedAt = calls->zana[calls->zana.size() - 2].at;
    EXPECT_EQ(g->maxElements(), 0);
    // Stops 20 ms before the praise. The later waits lead to 1520, 2980 and 3020 ms after the
    // placement, on either side of the praise at 1500 and the finish at 3000.
    wait(double(1500 - (runtime->now() - placedAt) - 20));
    EXPECT_EQ(praiseCount(), 0u);
    wait(40);
    EXPECT_EQ(praiseCount(), 1u);
    EXPECT_EQ(zanaActions().back(), "talk");
    EXPECT_EQ(calls->finished, 0);
    wait(1500 - 40);
    EXPECT_EQ(calls->finished, 0);
    wait(40);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_NEAR(double(calls->finishedAt - placedAt), 3000, runtime->frameMs());
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(calls->closed, 0);
    // The finish must be reported once, not again by some timer still running.
    wait(5000);
    EXPECT_EQ(calls->finished, 1);
}

TEST_F(Shapes, ASecondFingerNeitherTakesNorMovesTheDraggedPicture) {
    down(grip(0));
    // A spot between the two rows, so the picture is held without being placed.
    moveTo({500, 420});
    Point second = grip(1);
    // Goes straight to the stage with finger number 1, as the helpers down, moveTo and up take no
    // finger number.
    runtime->stage().pointerDown(1, second.x, second.y);
    runtime->advanceFrames(1);
    runtime->stage().pointerMove(1, 1000, 200);
    runtime->advanceFrames(2);
    EXPECT_EQ(picture(1)->x(), gameConfig::shapesPozX[1]) << "one picture at a time";
    EXPECT_NE(picture(0)->x(), gameConfig::shapesPozX[0]);
    double x0 = picture(0)->x();
    runtime->stage().pointerUp(1, 1000, 200);
    runtime->advanceFrames(1);
    EXPECT_EQ(picture(0)->x(), x0) << "the other finger's release is not this drag's";
    // The release of the finger that began the drag does send the picture home, which shows the
    // drag had lasted until now.
    up({500, 420});
    EXPECT_EQ(picture(0)->x(), gameConfig::shapesPozX[0]);
}

TEST_F(Shapes, CloseAfterTheLastPlacementCancelsPraiseAndFinish) {
    for (int k = 0; k < 4; ++k) place(k);
    // Still before the praise at 1500 ms, so both the praise and the finish are pending when the
    // game is closed.
    wait(500);
    tapClose();
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(g->numChildren(), 0);
    wait(6000);
    EXPECT_EQ(praiseCount(), 0u);
    EXPECT_EQ(calls->finished, 0);
    EXPECT_EQ(calls->closed, 1);
}

TEST_F(Shapes, CloseStopsTheInstruction) {
    tapClose();
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(fxCount("shapesMp3", "stop"), 1u);
    EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(Shapes, EveryNameSoundIsInTheLibrary) {
    // Items are numbered from 1 up to and including shapesLevels.
    for (int k = 1; k <= gameConfig::shapesLevels; ++k)
        EXPECT_TRUE(runtime->library().soundPath(catalogueSays(k, "sound")).has_value()) << k;
}

TEST_F(Shapes, RemovedMidDragDoesNothingMore) {
    down(grip(0));
    moveTo({500, 400});
    auto* pic = picture(0);
    // Counted during the drag, so it includes what the drag itself listens to on the stage. A
    // smaller count later shows that this was taken off.
    size_t stageListeners = runtime->stage().listenerCount();
    // Off the display but still held: the drag ends and the finger moves nothing.
    g->removeFromParent();
    moveTo({520, 420});
    // Read after the first move following the removal, since that move may be the one that ends
    // the drag. From here on the picture must stay put.
    double x = pic->x();
    moveTo({800, 200});
    up({800, 200});
    EXPECT_EQ(pic->x(), x);
    EXPECT_LT(runtime->stage().listenerCount(), stageListeners);
    std::weak_ptr<shapesGame> w = g;
    unmount(g);
    // The test's own pointer has to go as well. If the game still lives after that, something such
    // as a stored callback is holding it.
    g.reset();
    EXPECT_TRUE(w.expired());
    EXPECT_EQ(calls->finished + calls->closed, 0);
}

TEST_F(Shapes, ScreenMidPlay) {
    place(0);
    // Picture 1 stays held for the shot, as letting go would send it back to the row.
    down(grip(1));
    moveTo({700, 420});
    EXPECT_GT(seenShare(*picture(1)), 0.25) << "the held picture is drawn over the shadows";
    shot("shapes");
    up({700, 420});
}
