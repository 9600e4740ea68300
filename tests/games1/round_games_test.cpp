// The four games inside a real round: started by the round from the selection, solved through
// the real hit test, and silent for good once BACK has ended the round.
#include "GamesFixture.h"
#include "game/minigames/gameRegistry.h"
#include "game/minigames/memoryGame.h"
#include "game/minigames/numbersGame.h"
#include "game/minigames/puzzleGame.h"
#include "game/minigames/shapesGame.h"
#include "round/RoundFixture.h"

using namespace testing_round;
using glimmer::Point;

// Runs the games as the round starts them instead of mounting them directly. solveCurrent plays
// whichever game is current up to its last right answer, and the tests then let the ending run out
// or cut it short.
class GamesInRound : public RoundTest {
protected:
    void tapAtPoint(Point p) { tapAt(p.x, p.y); }

    // Plays the current game up to its last right answer; its finishing wait follows.
    void solveCurrent(const std::string& name) {
        // The round owns the game, so this pointer is good only while the round keeps it. A failed
        // ASSERT leaves this function alone and the calling test goes on.
        miniGame* g = round()->currentGame();
        ASSERT_NE(g, nullptr);
        if (name == "shapes") {
            auto* s = dynamic_cast<shapesGame*>(g);
            ASSERT_NE(s, nullptr);
            // Loops over a copy of the items, so changes the game makes to its own list while
            // being played cannot upset the loop.
            for (int item : std::vector<int>(s->shapesArray())) {
                auto* pic = dynamic_cast<Clip*>(s->getChildByName("shapesElem" + std::to_string(item)));
                auto* shadow = dynamic_cast<Clip*>(s->getChildByName("shapesShadow" + std::to_string(item)));
                auto from = games1::drawnPoint(*pic->child("elem"));
                auto to = games1::drawnPoint(*shadow->child("hit"));
                ASSERT_TRUE(from && to);
                down(*from);
                // The picture is placed by this move. The release that follows finds nothing left
                // to drag.
                moveTo(*to);
                up(*to);
            }
            EXPECT_EQ(s->maxElements(), 0);
        } else if (name == "numbers") {
            auto* n = dynamic_cast<numbersGame*>(g);
            ASSERT_NE(n, nullptr);
            for (int k = 1; k <= n->dotCount(); ++k)
                tapAtPoint(n->numbersScreen()->child("number" + std::to_string(k))->localToGlobal({0, 0}));
            // The number due next has passed the last dot, so all the dots are connected.
            EXPECT_GT(n->currentNumber(), n->dotCount());
        } else if (name == "memory") {
            auto* m = dynamic_cast<memoryGame*>(g);
            ASSERT_NE(m, nullptr);
            std::set<std::string> done;
            auto& cards = m->cards();
            for (size_t i = 0; i < cards.size(); ++i) {
                std::string face = cards[i].clip->symbolName();
                // A face already played is skipped. With cards A, B, A, B, card 0 leads to taps on
                // 0 and 2, card 1 to taps on 1 and 3, and the last two are passed over.
                if (!done.insert(face).second) continue;
                for (size_t j = 0; j < cards.size(); ++j)
                    if (cards[j].clip->symbolName() == face) {
                        tapAtPoint(cards[j].clip->localToGlobal({0, 0}));
                    }
            }
            for (auto& c : cards) EXPECT_TRUE(c.locked);
        } else if (name == "puzzle") {
            auto* p = dynamic_cast<puzzleGame*>(g);
            ASSERT_NE(p, nullptr);
            for (auto& piece : p->pieceList()) {
                auto from = games1::drawnPoint(*piece.obj);
                ASSERT_TRUE(from);
                // The home position is local to the puzzle screen, so it is turned into stage
                // units before the finger is aimed at it.
                Point home = p->puzzleScreen()->localToGlobal({piece.ix, piece.iy});
                down(*from);
                // The finger stops where the piece, not the finger, is at home. A piece at x 100
                // gripped at 110 has to be led 10 units to the right of its home.
                moveTo({home.x - (piece.obj->x() - from->x), home.y - (piece.obj->y() - from->y)});
                up({0, 0});
            }
            EXPECT_EQ(p->pieces(), 0);
        }
    }
};

TEST_F(GamesInRound, RegistryKnowsTheFourGames) {
    // The start tests of the single games expect the same caption frames on a mounted game, 2 for
    // shapes, 4 for numbers and 8 for puzzle, so a changed frame must be changed there too.
    struct Case {
        const char* name;
        int frame;
        const char* instruction;
    };
    for (auto c : {Case{"shapes", 2, "shapesMp3"}, Case{"numbers", 4, "numbersMp3"}, Case{"memory", 5, "memoryMp3"},
                   Case{"puzzle", 8, "puzzleMp3"}}) {
        auto* e = gameRegistry::find(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->textsFrame, c.frame) << c.name;
        EXPECT_EQ(e->instruction, c.instruction) << c.name;
    }
}

TEST_F(GamesInRound, EachGameSolvedLeadsToTheNextOfItsKind) {
    for (std::string name : {"shapes", "numbers", "memory", "puzzle"}) {
        SCOPED_TRACE(name);
        restart();
        // The selection holds one kind of game, so the next game has the same name as the first.
        startRound({name});
        ASSERT_EQ(round()->currentGameName(), name);
        // A weak pointer does not keep the game alive. It is needed to tell the two games apart,
        // since the name stays the same.
        std::weak_ptr<DisplayObject> first = round()->currentGame()->weak();
        // The fairy stays drawn above the game.
        EXPECT_LT(round()->getChildIndex(round()->currentGame()), round()->getChildIndex(round()->myZana()));
        solveCurrent(name);
        // Long enough for the slowest known ending: numbers takes 5000 ms, shapes 3000 and puzzle
        // 2000.
        wait(5500);
        ASSERT_NE(round(), nullptr);
        EXPECT_TRUE(first.expired()) << "the finished game is gone";
        EXPECT_EQ(round()->currentGameName(), name);
        EXPECT_EQ(gameViews(), 2);
    }
}

TEST_F(GamesInRound, BackWhileFinishingLeavesNothingBehind) {
    struct Case {
        const char* name;
        double after;  // ms into the finishing steps
    };
    // The times fall in different steps of the endings. For numbers, 500 is before the fade at
    // 1000, 2000 is during it and 3500 is between the praise at 3000 and the finish at 5000. For
    // shapes, 200 is before the praise at 1500 and 2000 is after it.
    const Case cases[] = {{"shapes", 200}, {"shapes", 2000}, {"numbers", 500}, {"numbers", 2000}, {"numbers", 3500},
                          {"memory", 300}, {"memory", 1500}, {"puzzle", 100}, {"puzzle", 1500}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " +" << c.after);
        restart();
        startRound({c.name});
        std::weak_ptr<DisplayObject> game = round()->currentGame()->weak();
        solveCurrent(c.name);
        wait(c.after);
        back();
        EXPECT_EQ(round(), nullptr);
        // A pending timer or callback that still owned the game would keep it from expiring.
        EXPECT_TRUE(game.expired());
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        expectSilence();
        // Still the first view alone: the finish that was cut short must not have started another
        // game.
        EXPECT_EQ(gameViews(), 1);
    }
}

TEST_F(GamesInRound, CloseButtonEndsTheRound) {
    for (std::string name : {"shapes", "numbers", "memory", "puzzle"}) {
        SCOPED_TRACE(name);
        restart();
        startRound({name});
        auto* btn = round()->currentGame()->gameScreen()->child("closeBtn");
        ASSERT_NE(btn, nullptr);
        press(btn);
        // One frame passes between the press and the check that the round is gone.
        runtime->advanceFrames(1);
        EXPECT_EQ(round(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        expectSilence();
    }
}
