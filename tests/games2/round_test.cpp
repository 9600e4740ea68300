// The five games inside a real round: chosen by name, solved through the round's own callbacks,
// and BACK in the middle of a level ending the round with nothing acting afterwards.
#include <set>

#include "GamesFixture.h"
#include "data/PlayerData.h"
#include "game/gameGenerator.h"
#include "game/minigames/boxGame.h"
#include "game/minigames/differenceGame.h"
#include "game/minigames/lettersGame.h"
#include "game/minigames/logicGame.h"
#include "game/minigames/mathGame.h"

using namespace testing_games;

class InRound : public GamesTest {
protected:
    // Sets the flag of every game in gamesArray, true for the named one and false for the rest,
    // then taps from the intro into a round, so that game is the one left to choose. A failed
    // ASSERT leaves only this helper, so callers still check what current() gives them.
    void startRound(const std::string& game) {
        auto& cookie = *DocumentClass::myCookie;
        for (auto& g : gameGenerator::gamesArray) *cookie.gameFlag(g) = g == game;
        tap("choseGameBtn");
        tap("pannel.playBtn");
        tap("playBtn");
        ASSERT_NE(controller()->round(), nullptr);
    }
    miniGame* current() { return controller()->round() ? controller()->round()->currentGame() : nullptr; }
    // Counts exact matches of the full view name. One view is expected for each game built, so a
    // second level of the same game shows up as 2.
    int gameViews(const std::string& game) {
        int n = 0;
        for (auto& v : analytics->screenViews()) n += v == "com.quillonmedia.glimmerdell/" + game + "-game";
        return n;
    }
    // The point comes from the drawn shape of "elem", since the middle of its bounds may be empty
    // and a press there would miss the piece.
    Point grip(Clip& c) { return onShape(*c.child("elem")); }
};

TEST_F(InRound, EachGameIsBuiltByItsNameWithItsCaption) {
    struct Case { std::string name; int frame; std::function<bool(miniGame*)> is; };
    const Case cases[] = {
        {"difference", 1, [](miniGame* g) { return dynamic_cast<differenceGame*>(g) != nullptr; }},
        {"letters", 7, [](miniGame* g) { return dynamic_cast<lettersGame*>(g) != nullptr; }},
        {"logic", 6, [](miniGame* g) { return dynamic_cast<logicGame*>(g) != nullptr; }},
        {"box", 9, [](miniGame* g) { return dynamic_cast<boxGame*>(g) != nullptr; }},
        {"math", 10, [](miniGame* g) { return dynamic_cast<mathGame*>(g) != nullptr; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRound(c.name);
        ASSERT_TRUE(c.is(current()));
        EXPECT_EQ(current()->gameScreen()->clip("texts")->currentFrame(), c.frame);
        EXPECT_EQ(gameViews(c.name), 1);
        back();
        EXPECT_EQ(controller()->round(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        // BACK led only to the pre-game screen, while startRound() begins at the intro's
        // choseGameBtn, so the next case needs a restarted app.
        restart();
    }
}

TEST_F(InRound, ASolvedLettersLevelStartsTheNextLettersGameWithTheNextLetter) {
    startRound("letters");
    auto* g = dynamic_cast<lettersGame*>(current());
    ASSERT_NE(g, nullptr);
    // Copied now, because the first game may be gone once the next level has started.
    const std::string first = g->myLetter();
    // The clips are named from 1, so with myNumber() at 2 the tap goes to "lettersElem3".
    tapOn(*g->gameScreen()->getChildByName("lettersElem" + std::to_string(g->myNumber() + 1)));
    wait(2100);
    auto* next = dynamic_cast<lettersGame*>(current());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, g);
    EXPECT_NE(next->myLetter(), first);
    EXPECT_EQ(gameViews("letters"), 2);
}

TEST_F(InRound, BackWhileAGameIsFinishingEndsTheRoundAndNothingFollows) {
    struct Case { std::string name; std::function<void(miniGame*)> solve; };
    const Case cases[] = {
        {"difference", [&](miniGame* m) {
             auto* g = dynamic_cast<differenceGame*>(m);
             // differencePoz() counts from 1 and pictures() from 0: position 3 is pictures()[2].
             tapOn(*g->pictures()[g->differencePoz() - 1]);
         }},
        {"logic", [&](miniGame* m) {
             auto* g = dynamic_cast<logicGame*>(m);
             Clip& right = *g->elementsArray()[g->elemPoz()];
             drag(grip(right), onShape(*g->logicalArray()[3]->child("hit")));
         }},
        {"math", [&](miniGame* m) {
             auto* g = dynamic_cast<mathGame*>(m);
             for (auto& a : g->answers())
                 if (a.answer == g->resultNumber()) {
                     Point from = grip(*a.clip);
                     // Moves the finger by the distance that brings the clip's own origin to (880,
                     // 330), keeping the grip's offset. A clip at (200, 600) gripped at (230, 620)
                     // is released at (910, 350).
                     drag(from, {from.x + 880 - a.clip->x(), from.y + 330 - a.clip->y()});
                 }
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRound(c.name);
        c.solve(current());
        back();
        EXPECT_EQ(controller()->round(), nullptr);
        // Counted after BACK, since the return to the pre-game screen records a view of its own.
        const size_t views = analytics->screenViews().size();
        // Well past the 2100 ms in which a solved letters level gives way to the next, so a
        // leftover timer would have fired by now.
        wait(5000);
        EXPECT_EQ(analytics->screenViews().size(), views);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        restart();
    }
}
