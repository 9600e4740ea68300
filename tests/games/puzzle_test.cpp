/*
 * Drags the puzzle's pieces with a simulated finger and checks the row they start in, when they
 * snap home, when they are sent back and how the game ends. A drag keeps the offset between piece
 * and finger taken at the press, so press returns that offset and dragPieceTo uses it to aim the
 * piece rather than the finger. Snapping happens during the move, before the finger lifts, and the
 * fifth snap starts the praise and the timed finish.
 */
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/puzzleGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Puzzle : public GamesTest {
protected:
    void SetUp() override {
        GamesTest::SetUp();
        g = mount<puzzleGame>();
    }
    // Pieces are counted from 1 here, like the clip names piece1 to piece5, while the list starts
    // at 0. The reference is into the mounted game's list and must not be kept across a remount.
    const puzzleGame::Piece& piece(int k) { return g->pieceList()[k - 1]; }
    DisplayObject* obj(int k) { return piece(k).obj.get(); }
    // Presses piece k and returns the offset of the piece from the finger.
    Point press(int k) {
        // The press goes to a drawn pixel, as the piece's origin may lie on an empty part of its
        // shape.
        auto p = drawnPoint(*obj(k));
        EXPECT_TRUE(p.has_value());
        down(*p);
        return {obj(k)->x() - p->x, obj(k)->y() - p->y};
    }
    // The finger where the piece ends up at (x, y).
    void dragPieceTo(Point diff, double x, double y) { moveTo({x - diff.x, y - diff.y}); }
    // The move alone already places the piece, and the finger then lifts at the same spot. Piece k
    // must still be in the row, since a placed piece takes no press.
    void solve(int k) {
        Point d = press(k);
        dragPieceTo(d, piece(k).ix, piece(k).iy);
        up({piece(k).ix - d.x, piece(k).iy - d.y});
    }
    int stars() {
        int n = 0;
        for (auto& c : g->children()) n += dynamic_cast<StarOn*>(c.get()) != nullptr;
        return n;
    }
    std::shared_ptr<puzzleGame> g;
};

TEST_F(Puzzle, PiecesLieInARowSpacedByHalfTheWidthBefore) {
    EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 8);
    EXPECT_EQ(g->getChildIndex(g->puzzleScreen()), 1);
    EXPECT_EQ(fx(), std::vector<std::string>{"puzzleMp3"});
    ASSERT_EQ(g->pieceList().size(), 5u);
    // A second clip of the same picture, untouched by the game, gives the home positions to
    // compare with.
    auto solved = runtime->library().create("puzzleGameScreen");
    solved->gotoAndStop(g->frame());
    for (int k = 1; k <= 5; ++k) {
        auto* home = solved->child("piece" + std::to_string(k));
        EXPECT_EQ(piece(k).ix, home->x()) << k;
        EXPECT_EQ(piece(k).iy, home->y()) << k;
        EXPECT_EQ(obj(k)->y(), 570) << k;
        // Each piece stands half the width of the one before plus 100 units further on. After a
        // piece at 100 that is 80 wide, the next is at 100 + 40 + 100 = 240.
        double expect = k == 1 ? 100 : obj(k - 1)->x() + obj(k - 1)->width() / 2 + 100;
        EXPECT_DOUBLE_EQ(obj(k)->x(), expect) << k;
        EXPECT_EQ(piece(k).mx, obj(k)->x());
    }
    EXPECT_EQ(g->puzzleScreen()->child("elem")->alpha(), 0.5);
}

TEST_F(Puzzle, DeckShowsEveryPictureOnceBeforeANewCycle) {
    std::set<int> shown{g->frame()};
    for (int i = 1; i < 30; ++i) {
        unmount(g);
        g = mount<puzzleGame>();
        shown.insert(g->frame());
    }
    EXPECT_EQ(shown.size(), 30u);
    EXPECT_TRUE(gameConfig::puzzleArray.empty());
    EXPECT_TRUE(gameConfig::numbersArray.empty()) << "each game keeps its own deck";
}

TEST_F(Puzzle, SnapsStrictlyWithin25UnitsOfHomeByThePiecesOwnPosition) {
    struct Case {
        double dx, dy;
        bool snaps;
    };
    // Each axis is measured on its own: (24, 24) is almost 34 units from home in a straight line
    // and still snaps, while 25 on one axis alone is too far.
    const Case cases[] = {{24, 24, true}, {-24, -24, true}, {24.9, -10, true}, {25, 0, false},
                          {0, 25, false}, {-25, 3, false},  {10, -25, false}};
    for (auto c : cases) {
        unmount(g);
        // Each case plays the same picture, so the offsets are the one thing that changes.
        gameConfig::puzzleArray = {3};
        g = mount<puzzleGame>();
        Point d = press(2);
        dragPieceTo(d, piece(2).ix + c.dx, piece(2).iy + c.dy);
        EXPECT_EQ(piece(2).placed, c.snaps) << c.dx << "," << c.dy;
        if (c.snaps) {
            EXPECT_TRUE(runtime->stage().pointerIsDown()) << "before the finger is lifted";
            EXPECT_EQ(obj(2)->x(), piece(2).ix);
            EXPECT_EQ(obj(2)->y(), piece(2).iy);
            // pieces() counts those still to be placed, starting from 5.
            EXPECT_EQ(g->pieces(), 4);
        } else {
            EXPECT_DOUBLE_EQ(obj(2)->x(), piece(2).ix + c.dx);
            EXPECT_EQ(g->pieces(), 5);
        }
        // The finger lifts in the stage's corner, far from the piece. A piece that did not snap
        // must go back to its place in the row, not to the finger.
        up({0, 0});
        if (!c.snaps) {
            EXPECT_EQ(obj(2)->x(), piece(2).mx) << "let go elsewhere: back to the row";
            EXPECT_EQ(obj(2)->y(), 570);
        }
    }
}

TEST_F(Puzzle, ThePointerOverTheHomeIsNotEnough) {
    // Pressed well off its origin, the finger reaches the home spot before the piece does.
    auto* o = obj(1);
    Point origin = o->localToGlobal({0, 0});
    std::optional<Point> grip;
    Rect b = o->bounds();
    for (double y = b.y + 1; y < b.y + b.h && !grip; y += 2)
        for (double x = b.x + 1; x < b.x + b.w && !grip; x += 2)
            if (std::abs(x - origin.x) >= 30 && o->hitTestPoint(x, y, true)) grip = Point{x, y};
    ASSERT_TRUE(grip.has_value());
    down(*grip);
    Point d{o->x() - grip->x, o->y() - grip->y};
    moveTo({piece(1).ix, piece(1).iy});
    EXPECT_FALSE(piece(1).placed);
    dragPieceTo(d, piece(1).ix, piece(1).iy);
    EXPECT_TRUE(piece(1).placed);
    up({0, 0});
}

TEST_F(Puzzle, SnappingSoundsWithAHappyFairyWithoutTalkAndBursts) {
    size_t zanaBefore = calls->zana.size();
    solve(4);
    EXPECT_EQ(fxCount("puzzleGoodMp3"), 1u);
    // Exactly one new fairy call, so "happy" comes without a "talk" after it.
    ASSERT_EQ(calls->zana.size(), zanaBefore + 1);
    EXPECT_EQ(calls->zana.back().action, "happy");
    EXPECT_EQ(stars(), 1);
    // A piece in place takes no more presses.
    auto p = drawnPoint(*obj(4));
    ASSERT_TRUE(p.has_value());
    down(*p);
    moveTo({200, 200});
    up({200, 200});
    EXPECT_EQ(obj(4)->x(), piece(4).ix);
    EXPECT_EQ(fxCount("puzzleGoodMp3"), 1u);
}

TEST_F(Puzzle, DraggingBelowTheLimitSendsBackToTheRowWithTheFingerDown) {
    Point d = press(3);
    // The limit applies to the piece's own y, not the finger's: 700 is still allowed and 700.5 is
    // past it.
    dragPieceTo(d, 640, 700);
    EXPECT_EQ(obj(3)->y(), 700) << "on the limit the drag goes on";
    dragPieceTo(d, 640, 700.5);
    EXPECT_TRUE(runtime->stage().pointerIsDown());
    EXPECT_EQ(obj(3)->x(), piece(3).mx);
    EXPECT_EQ(obj(3)->y(), piece(3).my);
    // A piece still held would snap at this spot, so staying unplaced proves that the drag ended
    // while the finger was down.
    dragPieceTo(d, piece(3).ix, piece(3).iy);
    EXPECT_FALSE(piece(3).placed) << "the drag is over";
    up({0, 0});
}

TEST_F(Puzzle, FifthPiecePraisesAtOnceAndFinishesTwoSecondsLater) {
    for (int k = 1; k <= 4; ++k) solve(k);
    std::string praise = catalogueSays(g->frame(), "praise");
    EXPECT_EQ(fxCount(praise), 0u);
    Point d = press(5);
    dragPieceTo(d, piece(5).ix, piece(5).iy);
    // Taken right after the move that snaps the piece, as the two seconds count from the snap and
    // not from the lifted finger.
    int64_t snapped = runtime->now();
    // Both sounds of the same moment, in this order.
    auto all = fx();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "puzzleGoodMp3");
    EXPECT_EQ(all.back(), praise);
    auto z = zanaActions();
    EXPECT_EQ(z.back(), "talk");
    EXPECT_EQ(calls->zana.back().timp, 1500);
    EXPECT_EQ(stars(), 5);
    up({0, 0});
    // The time already spent is subtracted, which stops 40 ms before the finish. The next 60 ms
    // end 20 ms after it.
    wait(double(snapped + 2000 - runtime->now()) - 40);
    EXPECT_EQ(calls->finished, 0);
    EXPECT_EQ(g->puzzleScreen()->child("elem")->alpha(), 0.5) << "half opacity to the end";
    wait(60);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(calls->closed, 0);
    EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(Puzzle, CloseAfterTheLastPieceCancelsTheFinish) {
    for (int k = 1; k <= 5; ++k) solve(k);
    tapClose();
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(fxCount("puzzleMp3", "stop"), 1u);
    EXPECT_EQ(g->numChildren(), 0);
    // Longer than the two seconds of the finish, so a timer left running would have shown up.
    wait(5000);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Puzzle, EveryPictureHasFivePiecesAPictureAndAPraise) {
    auto clip = runtime->library().create("puzzleGameScreen");
    ASSERT_EQ(clip->totalFrames(), 30);
    for (int f = 1; f <= 30; ++f) {
        clip->gotoAndStop(f);
        for (int k = 1; k <= 5; ++k) EXPECT_NE(clip->child("piece" + std::to_string(k)), nullptr) << f << " " << k;
        EXPECT_NE(clip->child("elem"), nullptr) << f;
        EXPECT_TRUE(runtime->library().soundPath(catalogueSays(f, "praise")).has_value()) << f;
    }
}

TEST_F(Puzzle, ScreenMidPlay) {
    solve(1);
    solve(3);
    // The piece stays held while its visibility is checked and the shot is taken. Letting go first
    // would send it back to the row.
    Point d = press(2);
    dragPieceTo(d, 700, 420);
    EXPECT_GT(seenShare(*obj(2)), 0.25) << "the held piece is drawn over the picture";
    shot("puzzle");
    up({0, 0});
}
