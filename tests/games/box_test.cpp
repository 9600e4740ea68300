/*
 * Plays the sorting mini-game with a simulated finger and checks where pieces land, which boxes
 * open, and what is reported back. The helpers turn a slot into a piece, a piece into a point that
 * can be gripped, and a target into a finger path that puts the piece's centre there. Each mount
 * starts fresh callback counts and a fresh sound mark, so expectations concern the game mounted
 * last. A sort can put a new piece into the freed slot, so tests call shown again before they use
 * that slot.
 */
#include <algorithm>
#include <map>
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/boxGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Box : public GamesTest {
protected:
    // Waits past the growth, which is over after 500 ms, so a piece has its full scale of 0.7 when
    // a test grips it.
    std::shared_ptr<boxGame> start() {
        auto g = mount<boxGame>();
        wait(600);  // the first pieces have grown in
        return g;
    }
    // Pieces on screen, by slot.
    std::map<int, const boxGame::Piece*> shown(boxGame& g) {
        // The pointers lead into the game's own piece array, so they may be used only while the
        // game lives. A sorted piece has lost its parent and drops out of the map.
        std::map<int, const boxGame::Piece*> out;
        for (auto& p : g.myElementsArray())
            if (p.clip->parent() == g.gameScreen()) out[p.position] = &p;
        return out;
    }
    // Returns 0 when no box carries the shape, which is not a valid box number.
    int boxFor(boxGame& g, int shape) {
        for (int b = 1; b <= 3; ++b)
            if (g.boxSymbol(b) == shape) return b;
        return 0;
    }
    // A shape that belongs in box 1 gives box 2, and a shape of box 2 or 3 gives box 1.
    int wrongBoxFor(boxGame& g, int shape) { return boxFor(g, shape) == 1 ? 2 : 1; }
    Point centreOf(const boxGame::Piece& p) { return {p.clip->x(), p.clip->y()}; }
    // A hollow shape has nothing drawn at its centre, so the finger needs a drawn point near it.
    Point grip(const boxGame::Piece& p) { return onShape(*p.clip->child("elem")); }
    // A point on the box's drawn shape, above the drag limit.
    Point inBox(boxGame& g, int b) {
        // The limit matters because a piece whose centre is carried down to 682 is sent home
        // before any drop.
        Point q = onShape(*g.box(b));
        EXPECT_LT(q.y, 680);
        return q;
    }
    // The finger takes the piece and moves until the piece's own centre is at `q`.
    Point carry(const boxGame::Piece& p, Point q, bool lift = true) {
        Point from = grip(p), c = centreOf(p);
        // The grip keeps its distance from the centre during the drag, so the finger's goal is
        // shifted by it. With the centre at 500,339, the grip at 510,330 and q at 393,600, the
        // finger goes to 403,591. That end point is returned so that a caller who left the finger
        // down can go on from it.
        Point to{q.x - (c.x - from.x), q.y - (c.y - from.y)};
        down(from);
        moveTo(from, to);
        if (lift) up(to);
        return to;
    }
    // The caller's pointer is cleared before the unmount, so the test keeps no reference to the
    // game afterwards.
    void drop(std::shared_ptr<boxGame>& g) {
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
    }
    // Sorts the piece in this slot into its own box.
    void sort(boxGame& g, int slot) {
        // Looked up anew on each call, because the slot may hold another piece since the last
        // sort.
        auto pieces = shown(g);
        ASSERT_TRUE(pieces.count(slot));
        const boxGame::Piece& p = *pieces[slot];
        carry(p, inBox(g, boxFor(g, p.symbolName)));
    }
};

// Most checks run on each of 250 mounts because the draw is random, while the layout is examined
// on the first mount alone.
TEST_F(Box, ThreeDistinctShapesBelowThirtyFivePiecesEachAndFiveShownGrowingIn) {
    std::set<int> mixes;
    bool saw29 = false;
    for (int i = 0; i < 250; ++i) {
        auto g = mount<boxGame>();
        auto shapes = g->myShapesArray();
        ASSERT_EQ(std::set<int>(shapes.begin(), shapes.end()).size(), 3u);
        for (int s : shapes) {
            EXPECT_GE(s, 1);
            EXPECT_LE(s, 29);
            saw29 |= s == 29;
        }
        std::map<int, int> perShape;
        for (auto& p : g->myElementsArray()) ++perShape[p.symbolName];
        EXPECT_EQ(g->myElementsArray().size(), 15u);
        for (int s : shapes) EXPECT_EQ(perShape[s], 5);
        // Five pieces drawn evenly from three groups of five show two shapes in about a quarter of
        // the rounds and three in nearly all the others. A single shape comes about once in a
        // thousand, so it is not asked for.
        std::set<int> firstFive;
        for (int k = 0; k < 5; ++k) firstFive.insert(g->myElementsArray()[k].symbolName);
        mixes.insert(int(firstFive.size()));
        if (i == 0) {
            EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 9);
            EXPECT_EQ(fx("play"), std::vector<std::string>{"attentionGame"});
            EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1500}));
            for (int b = 1; b <= 3; ++b) {
                Clip* box = g->box(b);
                EXPECT_EQ(box->x(), boxGame::boxPositionX[b - 1]);
                EXPECT_EQ(box->y(), 620);
                // The label lies on top of its box, small, without its card.
                auto* label = dynamic_cast<Clip*>(g->gameScreen()->childAt(g->gameScreen()->getChildIndex(box) + 1));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->symbolName(), "shapesElem" + std::to_string(g->boxSymbol(b)));
                EXPECT_EQ(label->scaleX(), 0.35);
                EXPECT_EQ(label->x(), box->x());
                EXPECT_FALSE(label->child("elemBg")->visible());
            }
            // Only one frame has run since the mount, so the pieces are still growing and must be
            // below full scale. The same pieces are measured again after 500 ms.
            auto pieces = shown(*g);
            ASSERT_EQ(pieces.size(), 5u);
            for (auto& [slot, p] : pieces) {
                EXPECT_EQ(p, &g->myElementsArray()[slot]);
                EXPECT_EQ(p->clip->x(), boxGame::pozXBox[slot]);
                EXPECT_EQ(p->clip->y(), 339);
                EXPECT_LT(p->clip->scaleX(), 0.7);
            }
            wait(500);
            for (auto& [slot, p] : pieces) EXPECT_DOUBLE_EQ(p->clip->scaleX(), 0.7);
        }
        drop(g);
    }
    // The bounds above would also hold if the top number were never drawn, so 29 has to turn up at
    // least once.
    EXPECT_TRUE(saw29);
    // Any mix of the three shapes can come first.
    EXPECT_TRUE(mixes.count(2) && mixes.count(3));
}

// The hit test that opens a box uses the piece's centre and not the finger, so the two are placed
// apart on purpose here.
TEST_F(Box, ABoxOpensWhileThePiecesOwnPositionIsOverItAndAllCloseAtTheDrop) {
    auto g = start();
    const boxGame::Piece& p = *shown(*g)[0];
    Clip* box2 = g->box(2);
    Point q = inBox(*g, 2);
    carry(p, q, false);
    EXPECT_EQ(box2->currentLabel(), "open");
    EXPECT_EQ(g->box(1)->currentLabel(), "close");
    EXPECT_EQ(g->box(3)->currentLabel(), "close");

    // The finger over the box, the piece's centre beside it: shut.
    Point c = centreOf(p);
    // Finger minus centre is the grip's offset, and adding it to the wanted centre gives the place
    // for the finger.
    Point finger{runtime->stage().pointerX(), runtime->stage().pointerY()};
    Point away{640, 200};
    moveTo(finger, {away.x + finger.x - c.x, away.y + finger.y - c.y}, 4);
    EXPECT_EQ(box2->currentLabel(), "close");
    up({away.x + finger.x - c.x, away.y + finger.y - c.y});

    // A grip far off the centre: the finger on box 3, the piece's centre above it.
    const boxGame::Piece& r = *shown(*g)[4];
    Rect pb = r.clip->bounds();
    Point low = grip(r);
    // Scans upward from the bottom edge, so the first hit is the lowest drawn pixel in the piece's
    // middle column.
    for (double y = pb.y + pb.h - 1; y > r.clip->y(); y -= 2)
        if (r.clip->hitTestPoint(r.clip->x(), y, true)) { low = {r.clip->x(), y}; break; }
    ASSERT_GT(low.y - r.clip->y(), 20);
    Rect bb = g->box(3)->bounds();
    double top = bb.y;
    while (top < bb.y + bb.h && !g->box(3)->hitTestPoint(g->box(3)->x(), top, true)) top += 1;
    // The finger goes 8 below the box's upper edge and the centre rides more than 20 above the
    // finger, so the centre stays more than 12 above the box.
    Point fingerOnBox{g->box(3)->x(), top + 8};
    ASSERT_TRUE(g->box(3)->hitTestPoint(fingerOnBox.x, fingerOnBox.y, true));
    down(low);
    moveTo(low, fingerOnBox);
    // Without this the closed label would prove nothing, as the centre itself might be over the
    // box.
    ASSERT_FALSE(g->box(3)->hitTestPoint(r.clip->x(), r.clip->y(), true));
    EXPECT_EQ(g->box(3)->currentLabel(), "close");
    up(fingerOnBox);
}

// One piece goes through three drops in turn: a miss, two wrong boxes and the right box. It has to
// return home each time to be gripped again.
TEST_F(Box, DropsBetweenOnAWrongAndOnTheRightBox) {
    auto g = start();
    auto pieces = shown(*g);
    const boxGame::Piece& a = *pieces[1];
    const double hx = a.clip->x(), hy = a.clip->y();

    carry(a, {393, 600});  // between boxes 1 and 2
    EXPECT_EQ(a.clip->x(), hx);
    EXPECT_EQ(a.clip->y(), hy);
    // The two calls date from the mount, so a drop between boxes adds none.
    EXPECT_TRUE(calls->zana.size() == 2) << "no reaction";

    size_t before = soundsSoFar();
    carry(a, inBox(*g, wrongBoxFor(*g, a.symbolName)));
    EXPECT_EQ(a.clip->y(), hy);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(g->box(b)->currentLabel(), "close") << "all shut at the drop";
    EXPECT_EQ(zanaCount("wrong"), 1);
    EXPECT_EQ(countPrefixed(fx("play", before), "wrongMp3"), 1);
    // No lockout: at once again.
    carry(a, inBox(*g, wrongBoxFor(*g, a.symbolName)));
    EXPECT_EQ(zanaCount("wrong"), 2);
    EXPECT_EQ(countPrefixed(fx("play", before), "wrongMp3"), 2);

    before = soundsSoFar();
    const int b = boxFor(*g, a.symbolName);
    carry(a, inBox(*g, b));
    EXPECT_EQ(a.clip->parent(), nullptr);
    EXPECT_EQ(g->totalElements(), 14);
    EXPECT_EQ(countPrefixed(fx("play", before), "congratz"), 1);
    // The reaction is second to last because one more call follows it.
    EXPECT_EQ(calls->zana[calls->zana.size() - 2].action, "happy");
    // The sixth piece of the queue takes the freed slot, growing in.
    auto now = shown(*g);
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[1], &g->myElementsArray()[5]);
    EXPECT_EQ(now[1]->clip->x(), boxGame::pozXBox[1]);
    EXPECT_LT(now[1]->clip->scaleX(), 0.7);
    // This is the index of the piece handed out last: slots 0 to 4 took the first five, and the
    // refill took index 5.
    EXPECT_EQ(g->currentPosition(), 5);
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    ASSERT_GT(star->numChildren(), 0);
    EXPECT_NEAR(star->childAt(0)->x(), g->box(b)->x(), 31);
}

TEST_F(Box, DragLimitsSendThePieceHomeWithTheFingerStillDown) {
    // Each point breaks one limit and keeps the other coordinate well inside: left, right, top,
    // bottom.
    const Point beyond[] = {{48, 300}, {1040, 300}, {500, 48}, {500, 682}};
    for (Point q : beyond) {
        auto g = start();
        const boxGame::Piece& p = *shown(*g)[2];
        const double hx = p.clip->x(), hy = p.clip->y();
        Point to = carry(p, q, false);
        EXPECT_EQ(p.clip->x(), hx) << q.x << "," << q.y;
        EXPECT_EQ(p.clip->y(), hy);
        // The finger returns within the limits, so a piece that was still held would follow it
        // here.
        moveTo(to, {640, 450}, 4);
        EXPECT_EQ(p.clip->x(), hx) << "nothing follows until the next press";
        up({640, 450});
        EXPECT_EQ(calls->zana.size(), 2u);
        for (int b = 1; b <= 3; ++b) EXPECT_EQ(g->box(b)->currentLabel(), "close");
        // The next press takes it again.
        Point from = grip(p);
        down(from);
        moveTo(from, {from.x + 30, from.y + 30}, 2);
        EXPECT_NEAR(p.clip->x(), hx + 30, 1e-6);
        up({from.x + 30, from.y + 30});
        drop(g);
    }
}

TEST_F(Box, AllFifteenSortedThinningRowAfterTenThenFinishOnce) {
    auto g = start();
    for (int k = 0; k < 10; ++k) {
        // Five pieces are shown and ten queue, so going round the slots twice uses up the queue
        // with the row full after each sort.
        sort(*g, k % 5);
        EXPECT_EQ(g->totalElements(), 14 - k);
        EXPECT_EQ(shown(*g).size(), 5u);
        // Lets the refill grow to full size before its slot comes round again.
        wait(500);
    }
    EXPECT_EQ(g->currentPosition(), 14) << "all fifteen have been shown";
    for (int k = 0; k < 5; ++k) {
        auto row = shown(*g);
        ASSERT_EQ(row.size(), size_t(5 - k));
        // The queue is empty and slots stay vacant, so the lowest one still occupied is taken.
        sort(*g, row.begin()->first);
        EXPECT_EQ(shown(*g).size(), size_t(4 - k));
    }
    EXPECT_EQ(g->totalElements(), 0);
    EXPECT_EQ(zanaCount("happy"), 15);
    // Releases and taps on the game start nothing more.
    tapAt(640, 400);
    tapAt(300, 620);
    wait(1800);
    EXPECT_EQ(calls->finished, 0);
    wait(200);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(g->numChildren(), 0);
    wait(3000);
    EXPECT_EQ(calls->finished, 1);
}

TEST_F(Box, CloseStopsNoSoundNorTweenAndNoLevelFinishedFollows) {
    auto g = mount<boxGame>();
    // A tween on an object outside the game shows whether closing reaches beyond the game's own
    // content.
    auto other = make<Container>();
    runtime->stage().addChild(other);
    TweenProps move;
    move.x = 300;
    runtime->tweens().to(other, 5, move);
    tapOn(*g->gameScreen()->child("closeBtn"));
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_TRUE(fx("stop").empty());
    EXPECT_TRUE(runtime->tweens().isTweening(other.get()));
    wait(3000);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Box, CloseDuringTheFinishingWait) {
    auto g = start();
    // Slot 0 is refilled ten times and so sorted eleven times, then slots 1 to 4 follow, which
    // makes fifteen.
    for (int k = 0; k < 15; ++k) sort(*g, shown(*g).begin()->first);
    ASSERT_EQ(g->totalElements(), 0);
    // The finish is due no sooner than 1800 ms, so the close falls inside the wait.
    wait(1000);
    tapOn(*g->gameScreen()->child("closeBtn"));
    wait(3000);
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Box, ScreenMidPlay) {
    auto g = start();
    const boxGame::Piece& p = *shown(*g)[2];
    // The finger stays down so that the picture shows the piece held over its open box.
    carry(p, inBox(*g, boxFor(*g, p.symbolName)), false);
    EXPECT_GT(seenShare(*p.clip), 0.1) << "the held piece (a ring, mostly hole) is drawn over its box";
    shot("box");
    up({runtime->stage().pointerX(), runtime->stage().pointerY()});
}
