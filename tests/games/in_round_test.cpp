// The ten games inside a real round: each built by its name, solved through the real hit test,
// followed by the next of its kind, and silent for good once BACK or its close button has ended
// the round.
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "GamesFixture.h"
#include "game/minigames/boxGame.h"
#include "game/minigames/differenceGame.h"
#include "game/minigames/lettersGame.h"
#include "game/minigames/logicGame.h"
#include "game/minigames/mathGame.h"
#include "game/minigames/memoryGame.h"
#include "game/minigames/numbersGame.h"
#include "game/minigames/puzzleGame.h"
#include "game/minigames/shapesGame.h"
#include "round/RoundFixture.h"
#include "shared/gameTable.h"

using namespace testing_round;
using glimmer::Point;

namespace {

// A game of another type throws at once, so callers can use the reference without a null check of
// their own.
template <class G>
G& as(miniGame* m) {
    auto* g = dynamic_cast<G*>(m);
    if (!g) throw std::logic_error("the round runs another game");
    return *g;
}

// Fixture that plays the games by pointer events. Both maps are keyed by the names of the game
// table, and their functions capture `this` to reach the helpers here, so they are valid only as
// long as the fixture that holds them.
class InRound : public RoundTest {
protected:
    // When nothing is drawn the check fails but the test goes on, with the corner of the bounds
    // standing in so that the caller still gets a point.
    Point onShape(const DisplayObject& o) {
        auto p = testing_games::drawnPoint(o);
        EXPECT_TRUE(p) << "nothing drawn in " << o.path();
        return p.value_or(Point{o.bounds().x, o.bounds().y});
    }
    void tapPoint(Point p) { tapAt(p.x, p.y); }
    // The count starts at 1 because `down` has already put the finger at `from`, and at i == steps
    // t is exactly 1, so the last move lands on `to`. From x 100 to 500 in 8 steps the finger goes
    // 150, 200 and so on up to 500.
    void drag(Point from, Point to, int steps = 8) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        up(to);
    }
    // The finger takes `clip` by its drawn part and moves until the clip's own origin is at `to`.
    void carry(Clip& clip, Point to) {
        Point from = onShape(*clip.child("elem"));
        // The grip's distance from the clip's origin is added to the target, because the clip
        // keeps that distance while it follows. A clip at 200, 529 gripped at 210, 540 and bound
        // for 880, 330 needs the finger to end at 890, 341. x() and y() are used unconverted, so
        // the clip's parent must share the stage's units.
        drag(from, {to.x + from.x - clip.x(), to.y + from.y - clip.y()});
    }

    // Every game's last right answer played as a child would; its finishing steps follow.
    const std::map<std::string, std::function<void(miniGame*)>> solvers = {
        {"matching", [this](miniGame*) {
             // Both cards of a pair are pressed before the next pair is begun, with one frame
             // after each press so that the game handles it before the next one arrives.
             for (auto& p : pairList()) {
                 pressCard(p[0]);
                 runtime->advanceFrames(1);
                 pressCard(p[1]);
                 runtime->advanceFrames(1);
             }
         }},
        {"shapes", [this](miniGame* m) {
             auto& s = as<shapesGame>(m);
             // The loop runs over a copy of the list, so it still visits each shape if the game
             // alters its own list while shapes are being placed.
             for (int item : std::vector<int>(s.shapesArray())) {
                 auto* pic = dynamic_cast<Clip*>(s.getChildByName("shapesElem" + std::to_string(item)));
                 auto* shadow = dynamic_cast<Clip*>(s.getChildByName("shapesShadow" + std::to_string(item)));
                 Point from = onShape(*pic->child("elem")), to = onShape(*shadow->child("hit"));
                 // The shape goes to its shadow in a single jump, without steps in between: the
                 // hit area only has to be met where the finger arrives.
                 down(from);
                 moveTo(to);
                 up(to);
             }
             EXPECT_EQ(s.maxElements(), 0);
         }},
        {"numbers", [this](miniGame* m) {
             auto& n = as<numbersGame>(m);
             // The dots are tapped in rising order, by names that count from 1. After the last one
             // the game's current number must have passed the dot count, which shows that each tap
             // was taken.
             for (int k = 1; k <= n.dotCount(); ++k)
                 tapPoint(n.numbersScreen()->child("number" + std::to_string(k))->localToGlobal({0, 0}));
             EXPECT_GT(n.currentNumber(), n.dotCount());
         }},
        {"difference", [this](miniGame* m) {
             auto& d = as<differenceGame>(m);
             // differencePoz() counts from 1 and the picture list from 0: a value of 3 means
             // pictures()[2].
             Rect b = d.pictures()[d.differencePoz() - 1]->bounds();
             tapAt(b.x + b.w / 2, b.y + b.h / 2);
         }},
        {"puzzle", [this](miniGame* m) {
             auto& p = as<puzzleGame>(m);
             for (auto& piece : p.pieceList()) {
                 Point from = onShape(*piece.obj);
                 // A piece's ix and iy are in the units of the puzzle screen, so they are turned
                 // into stage units before the finger's goal is worked out from them.
                 Point home = p.puzzleScreen()->localToGlobal({piece.ix, piece.iy});
                 down(from);
                 // Same sum as in `carry`: home minus (origin minus grip) is home plus the grip's
                 // offset, which brings the piece's origin exactly to its home.
                 moveTo({home.x - (piece.obj->x() - from.x), home.y - (piece.obj->y() - from.y)});
                 // The finger lifts at the stage corner, far from home, so the solver relies on
                 // the move alone to have placed the piece.
                 up({0, 0});
             }
             EXPECT_EQ(p.pieces(), 0);
         }},
        {"letters", [this](miniGame* m) {
             auto& l = as<lettersGame>(m);
             // Picture names count from 1 while myNumber() is an index from 0, so number 4 is
             // found as lettersElem5.
             Rect b = l.gameScreen()->getChildByName("lettersElem" + std::to_string(l.myNumber() + 1))->bounds();
             tapAt(b.x + b.w / 2, b.y + b.h / 2);
         }},
        {"memory", [this](miniGame* m) {
             auto& g = as<memoryGame>(m);
             std::set<std::string> done;
             auto& cards = g.cards();
             for (auto& card : cards) {
                 const std::string face = card.clip->symbolName();
                 // insert() reports false for a face that was already played, so each face is
                 // handled once, when its first card comes up. The inner loop then taps all cards
                 // with that face, the first included, which keeps the taps of one pair together.
                 if (!done.insert(face).second) continue;
                 for (auto& twin : cards)
                     if (twin.clip->symbolName() == face) tapPoint(twin.clip->localToGlobal({0, 0}));
             }
             for (auto& c : cards) EXPECT_TRUE(c.locked);
         }},
        {"logic", [this](miniGame* m) {
             auto& g = as<logicGame>(m);
             // elemPoz() is the index of the right choice. Place 3 of the pattern is the gap, and
             // its `hit` child gives the drop point.
             Clip& right = *g.elementsArray()[g.elemPoz()];
             drag(onShape(*right.child("elem")), onShape(*g.logicalArray()[3]->child("hit")));
         }},
        {"box", [this](miniGame* m) {
             auto& g = as<boxGame>(m);
             wait(600);  // the first pieces have grown in
             // The pieces are looked through afresh on every pass, since a placed piece changes
             // what is on the game screen and `next` must not outlive that change.
             while (g.totalElements() > 0) {
                 const boxGame::Piece* next = nullptr;
                 // Of the pieces that are children of the game screen right now, the one with the
                 // lowest position is taken; pieces with another parent or none are passed over.
                 for (auto& p : g.myElementsArray())
                     if (p.clip->parent() == g.gameScreen() && (!next || p.position < next->position)) next = &p;
                 ASSERT_NE(next, nullptr);
                 // Boxes are numbered 1 to 3. The search stops at 3 without comparing it, so a
                 // piece that fits neither box 1 nor box 2 goes to box 3.
                 int b = 1;
                 while (b < 3 && g.boxSymbol(b) != next->symbolName) ++b;
                 carry(*next->clip, onShape(*g.box(b)));
                 if (g.totalElements() > 0) wait(500);  // the next piece grows in
             }
         }},
        {"math", [this](miniGame* m) {
             auto& g = as<mathGame>(m);
             // The right answer is found by its value, not by its place among the answers, so the
             // order in which the game lays them out does not matter.
             for (auto& a : g.answers())
                 if (a.answer == g.resultNumber()) carry(*a.clip, {880, 330});
         }},
    };
    // One wrong answer of the current game, given as a child would.
    const std::map<std::string, std::function<void(miniGame*)>> wrongAnswers = {
        {"letters", [this](miniGame* m) {
             auto& l = as<lettersGame>(m);
             // rfind(prefix, 0) == 0 holds only for names that begin with the prefix, which leaves
             // out the other children of the screen. The first picture that is not the right one
             // is tapped, and the return keeps it to a single wrong answer.
             for (auto& c : l.gameScreen()->children())
                 if (c->name().rfind("lettersElem", 0) == 0 && c->name() != "lettersElem" + std::to_string(l.myNumber() + 1)) {
                     Rect b = c->bounds();
                     tapAt(b.x + b.w / 2, b.y + b.h / 2);
                     return;
                 }
             ADD_FAILURE() << "no wrong picture";
         }},
        {"logic", [this](miniGame* m) {
             auto& g = as<logicGame>(m);
             // The neighbour of the right choice, wrapping at the end: with elemPoz() at 3 it is
             // element 0. It can never be the right one itself.
             Clip& wrong = *g.elementsArray()[(g.elemPoz() + 1) % 4];
             drag(onShape(*wrong.child("elem")), onShape(*g.logicalArray()[3]->child("hit")));
         }},
        {"box", [this](miniGame* m) {
             auto& g = as<boxGame>(m);
             wait(600);  // the first pieces have grown in
             for (auto& p : g.myElementsArray()) {
                 if (p.clip->parent() != g.gameScreen()) continue;
                 // Here the loop skips boxes that do match, so it settles on box 1 unless that is
                 // the piece's own, and then on box 2.
                 int b = 1;
                 while (b < 3 && g.boxSymbol(b) == p.symbolName) ++b;
                 carry(*p.clip, onShape(*g.box(b)));
                 return;
             }
         }},
        {"math", [this](miniGame* m) {
             auto& g = as<mathGame>(m);
             // Returning after the first carry keeps this to one wrong answer, however many of the
             // sums are wrong.
             for (auto& a : g.answers())
                 if (a.answer != g.resultNumber()) return carry(*a.clip, {880, 330});
         }},
    };
    // Either of two hand frames counts as presenting, so tests ask this instead of comparing with
    // one number. Frame 3 is the wrong pose.
    bool presenting() { return hands() == 4 || hands() == 5; }

    // Checks that the expected game is running before playing its solver. It returns as soon as
    // the last answer is given, so the finishing steps are still pending and the caller decides
    // how much time passes. A failed ASSERT here leaves only this helper, not the calling test.
    void solveCurrent(const std::string& name) {
        ASSERT_NE(round()->currentGame(), nullptr);
        ASSERT_EQ(round()->currentGameName(), name);
        solvers.at(name)(round()->currentGame());
    }
};

// The loops over the table look solvers up with at(), which throws on a missing name. This test
// names the game instead, when one is added to the table without a solver.
TEST_F(InRound, EveryGameOfTheTableHasASolver) {
    for (const GameInfo& g : gameTable::all()) EXPECT_EQ(solvers.count(std::string(g.name)), 1u) << g.name;
}

TEST_F(InRound, EachGameIsBuiltByItsName) {
    const std::map<std::string, std::function<bool(miniGame*)>> is = {
        {"matching", [](miniGame* g) { return dynamic_cast<matchingGame*>(g) != nullptr; }},
        {"shapes", [](miniGame* g) { return dynamic_cast<shapesGame*>(g) != nullptr; }},
        {"numbers", [](miniGame* g) { return dynamic_cast<numbersGame*>(g) != nullptr; }},
        {"difference", [](miniGame* g) { return dynamic_cast<differenceGame*>(g) != nullptr; }},
        {"puzzle", [](miniGame* g) { return dynamic_cast<puzzleGame*>(g) != nullptr; }},
        {"letters", [](miniGame* g) { return dynamic_cast<lettersGame*>(g) != nullptr; }},
        {"memory", [](miniGame* g) { return dynamic_cast<memoryGame*>(g) != nullptr; }},
        {"logic", [](miniGame* g) { return dynamic_cast<logicGame*>(g) != nullptr; }},
        {"box", [](miniGame* g) { return dynamic_cast<boxGame*>(g) != nullptr; }},
        {"math", [](miniGame* g) { return dynamic_cast<mathGame*>(g) != nullptr; }},
    };
    for (const GameInfo& info : gameTable::all()) {
        const std::string name(info.name);
        SCOPED_TRACE(name);
        restart();
        startRound({name});
        // Asserted before at() is called, so a new game without an entry fails with its name in
        // the trace rather than by an exception.
        ASSERT_EQ(is.count(name), 1u);
        EXPECT_TRUE(is.at(name)(round()->currentGame()));
        EXPECT_EQ(countOf(views(), Tracking::PREFIX + "/" + name + "-game"), 1);
        // The fairy stays drawn above the game.
        EXPECT_LT(round()->getChildIndex(round()->currentGame()), round()->getChildIndex(round()->myZana()));
    }
}

TEST_F(InRound, EachGameSolvedLeadsToTheNextOfItsKind) {
    for (const GameInfo& info : gameTable::all()) {
        const std::string name(info.name);
        SCOPED_TRACE(name);
        restart();
        // With one name in the round the game that follows has to be of the same kind.
        startRound({name});
        // A weak pointer does not keep the game alive, so its expiry later proves that nothing
        // else still holds the finished game.
        std::weak_ptr<DisplayObject> first = round()->currentGame()->weak();
        solveCurrent(name);
        // Long enough for the slowest finishing steps: the numbers game is still busy 3500 ms
        // after its last dot. The follow-up game is left untouched, so exactly two views are
        // expected.
        wait(5500);
        ASSERT_NE(round(), nullptr);
        EXPECT_TRUE(first.expired()) << "the finished game is gone";
        EXPECT_EQ(round()->currentGameName(), name);
        EXPECT_EQ(gameViews(), 2);
    }
}

TEST_F(InRound, ASolvedLettersLevelStartsTheNextLettersGameWithTheNextLetter) {
    startRound({"letters"});
    auto* g = dynamic_cast<lettersGame*>(round()->currentGame());
    ASSERT_NE(g, nullptr);
    // Copied now, because the first game may be destroyed by the time the letters are compared.
    const std::string first = g->myLetter();
    solveCurrent("letters");
    wait(2100);
    auto* next = dynamic_cast<lettersGame*>(round()->currentGame());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, g);
    EXPECT_NE(next->myLetter(), first);
    EXPECT_EQ(gameViews(), 2);
}

TEST_F(InRound, BackWhileFinishingLeavesNothingBehind) {
    struct Case {
        const char* name;
        double after;  // ms into the finishing steps
    };
    // Each delay has to fall inside that game's finishing time, since a later one would press BACK
    // on the next game. Games appear more than once to catch different steps while they are
    // pending.
    const Case cases[] = {{"matching", 0},   {"matching", 900},  {"shapes", 200},    {"shapes", 2000},
                          {"numbers", 500},  {"numbers", 2000},  {"numbers", 3500},  {"difference", 0},
                          {"difference", 1000}, {"puzzle", 100}, {"puzzle", 1500},   {"letters", 0},
                          {"letters", 1500}, {"memory", 300},    {"memory", 1500},   {"logic", 0},
                          {"logic", 1000},   {"box", 0},         {"box", 1500},      {"math", 0},
                          {"math", 1000}};
    std::set<std::string> covered;
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " +" << c.after);
        covered.insert(c.name);
        restart();
        startRound({c.name});
        std::weak_ptr<DisplayObject> game = round()->currentGame()->weak();
        solveCurrent(c.name);
        wait(c.after);
        ASSERT_NE(round(), nullptr);
        // Guards the test's own premise: if the game had already gone, BACK would not be
        // interrupting anything.
        ASSERT_FALSE(game.expired()) << "still finishing";
        back();
        EXPECT_EQ(round(), nullptr);
        EXPECT_TRUE(game.expired());
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        expectSilence();
        // Still the one view from the start, so the interrupted finish did not open another game.
        EXPECT_EQ(gameViews(), 1);
    }
    // Repeated names count once in the set, so its size equals the table's only when the cases
    // cover as many different games as the table holds.
    EXPECT_EQ(covered.size(), gameTable::all().size()) << "every game of the table";
}

TEST_F(InRound, CloseButtonEndsTheRound) {
    for (const GameInfo& info : gameTable::all()) {
        const std::string name(info.name);
        SCOPED_TRACE(name);
        restart();
        startRound({name});
        auto* btn = round()->currentGame()->gameScreen()->child("closeBtn");
        ASSERT_NE(btn, nullptr);
        press(btn);
        // One frame passes so that the round can act on the press before it is looked for.
        runtime->advanceFrames(1);
        EXPECT_EQ(round(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        expectSilence();
    }
}

// Every game that talks after "wrong" leaves the fairy sorry for two seconds, then presenting.
TEST_F(InRound, TheFairyPresentsAgainTwoSecondsAfterAWrongAnswer) {
    // The games tested are the entries of `wrongAnswers`, so a new entry there is put through this
    // test as well.
    for (auto& [name, answerWrong] : wrongAnswers) {
        SCOPED_TRACE(name);
        restart();
        startRound({name});
        wait(1000);
        answerWrong(round()->currentGame());
        ASSERT_EQ(hands(), 3) << "the wrong pose";
        // A drag reaches the wrong place a few frames before it ends.
        wait(1700);
        EXPECT_EQ(hands(), 3);
        // 1700 ms and 400 ms make 2100, just past the two seconds, while the check before it still
        // falls inside them.
        wait(400);
        EXPECT_TRUE(presenting()) << hands();
    }
}

TEST_F(InRound, ARightSumAfterAWrongOneLeavesTheFairyPresenting) {
    startRound({"math"});
    wrongAnswers.at("math")(round()->currentGame());
    ASSERT_EQ(hands(), 3);
    // Only 600 ms of the two-second wrong pose have gone when the right sum is given, so the
    // return to presenting that belongs to the wrong answer may still be due.
    wait(600);
    solveCurrent("math");
    runtime->advanceFrames(1);
    EXPECT_TRUE(presenting()) << hands();
    // Runs past the moment when the earlier wrong pose would have ended, to show that nothing left
    // over from it brings frame 3 back.
    wait(2500);
    EXPECT_NE(hands(), 3);
}

TEST_F(InRound, AShapeHeldOverTheFilledGapIsNotWrong) {
    startRound({"logic"});
    auto& g = as<logicGame>(round()->currentGame());
    solveCurrent("logic");
    // Both values are taken after the right shape has landed, so they already hold its effects and
    // any later change comes from the second drag.
    const int wrongs = wrongCount();
    const int pose = hands();
    Clip& other = *g.elementsArray()[(g.elemPoz() + 1) % 4];
    drag(onShape(*other.child("elem")), onShape(*g.logicalArray()[3]->child("hit")));
    EXPECT_EQ(wrongCount(), wrongs);
    EXPECT_EQ(hands(), pose);
    EXPECT_NE(hands(), 3);
}

// A piece held still where the open and the shut box pictures differ keeps the box as it first
// showed: the hover is tested against the shut picture alone, never the frame on show.
TEST_F(InRound, AStillPieceKeepsABoxOpenOrShut) {
    // Two loose boxes, one stopped on each picture, are used to find the points to test, so the
    // search does not depend on a running game.
    auto& lib = runtime->library();
    ClipPtr open = lib.create("boxObject"), shut = lib.create("boxObject");
    open->gotoAndStop("open");
    shut->gotoAndStop("close");
    std::optional<Point> shutOnly, openOnly;
    Rect area = open->localBounds().united(shut->localBounds());
    // Scans the area of both pictures in steps of 2 units and keeps the first point found in only
    // one of them. Parts narrower than the step can be missed.
    for (double y = area.y; y < area.bottom(); y += 2)
        for (double x = area.x; x < area.right(); x += 2) {
            const bool inOpen = open->hitLocal(x, y), inShut = shut->hitLocal(x, y);
            if (inShut && !inOpen && !shutOnly) shutOnly = Point{x, y};
            if (inOpen && !inShut && !openOnly) openOnly = Point{x, y};
        }
    struct Case {
        std::optional<Point> at;  // in the box's units
        const char* shows;
    };
    // Over the shut-only point the box opens and must stay open, although the open picture does
    // not reach there. Testing the frame on show would lose the hover, shut the box, find it again
    // and flicker. Over the open-only point the box must never open.
    for (Case c : {Case{shutOnly, "open"}, Case{openOnly, "close"}}) {
        SCOPED_TRACE(c.shows);
        ASSERT_TRUE(c.at) << "the open and shut pictures differ there";
        restart();
        startRound({"box"});
        wait(600);
        auto& g = as<boxGame>(round()->currentGame());
        Clip& box = *g.box(1);
        const boxGame::Piece* piece = nullptr;
        // The piece must not belong in box 1, so that the box has no reason to take it while it is
        // held there for 60 frames.
        for (auto& p : g.myElementsArray())
            if (p.clip->parent() == g.gameScreen() && p.symbolName != g.boxSymbol(1)) piece = &p;
        ASSERT_NE(piece, nullptr);
        Point from = onShape(*piece->clip->child("elem"));
        Point to = box.localToGlobal(*c.at);
        down(from);
        // The same offset as in `carry` puts the piece's origin on the tested point, but the
        // finger stays down so that the hover lasts.
        moveTo({to.x + from.x - piece->clip->x(), to.y + from.y - piece->clip->y()});
        for (int f = 0; f < 60; ++f) {
            runtime->advanceFrames(1);
            ASSERT_EQ(box.currentLabel(), c.shows) << "frame " << f;
        }
        up({to.x + from.x - piece->clip->x(), to.y + from.y - piece->clip->y()});
    }
}

}  // namespace
