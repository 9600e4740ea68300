// What a small child's hands do that nobody meant: the second half of a double tap landing on
// the next screen, taps that close the prize before it is seen, a damaged store.
#include "RoundFixture.h"
#include "shared/screenGuard.h"
#include "screens/preGameScreen.h"

using namespace testing_round;

namespace {

class ChildTaps : public RoundTest {
protected:
    // Two taps at the centre of what `path` shows, `gapMs` apart, as a finger makes them.
    void doubleTap(const std::string& path, double gapMs = 150) {
        settle();
        DisplayObject* o = visible(path);
        ASSERT_NE(o, nullptr) << path;
        Rect b = o->bounds();
        double x = b.x + b.w / 2, y = b.y + b.h / 2;
        auto& st = runtime->stage();
        st.pointerDown(0, x, y);
        st.pointerUp(0, x, y);
        wait(gapMs);
        st.pointerDown(0, x, y);
        runtime->advanceFrames(1);
        st.pointerUp(0, x, y);
        runtime->advanceFrames(1);
    }
    bool allGamesOn() {
        for (auto& g : gameGenerator::gamesArray)
            if (!*DocumentClass::myCookie->gameFlag(g)) return false;
        return true;
    }
};

TEST_F(ChildTaps, TheSecondTapOfADoubleTapDoesNothingOnTheNextScreen) {
    struct Case {
        const char* what;
        std::function<void()> arrive;  // up to the screen whose button is double-tapped
        const char* button;
        std::function<void()> holds;  // what must hold after the second tap
    };
    const Case cases[] = {
        {"intro play: no game is turned off", [] {}, "choseGameBtn",
         [&] {
             EXPECT_EQ(Repository::GAME_STATE, GameState::choseGame);
             EXPECT_TRUE(allGamesOn());
             for (auto& g : gameGenerator::gamesArray)
                 EXPECT_TRUE(std::get<bool>(stores.written("myDataWavelarkglimmerdell").at(g))) << g;
         }},
        {"panel play: no round starts", [&] { tap("choseGameBtn"); }, "pannel.playBtn",
         [&] {
             EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
             EXPECT_EQ(round(), nullptr);
         }},
        {"pre-game close: the intro is not muted",
         [&] {
             tap("choseGameBtn");
             tap("pannel.playBtn");
         },
         "closeBtn",
         [&] {
             EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
             EXPECT_EQ(Repository::FX_VOLUME, 1);
         }},
        {"game close: the pre-game screen stays", [&] { startRound({"matching"}); }, "closeBtn",
         [&] {
             EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
             EXPECT_NE(controller()->preGame(), nullptr);
         }},
        {"reward close: the pre-game screen stays",
         [&] {
             startRound({"matching"});
             finishGames(10);
             ASSERT_NE(round()->myAchivScreen(), nullptr);
             wait(gameGenerator::rewardLockMs);
         },
         "closeBtn",
         [&] {
             EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
             EXPECT_NE(controller()->preGame(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.arrive();
        doubleTap(c.button);
        c.holds();
        // The hold is brief: a deliberate tap a moment later acts.
        wait(screenGuard::kMs);
    }
}

TEST_F(ChildTaps, ATapJustAfterTheHoldActs) {
    doubleTap("choseGameBtn", screenGuard::kMs + 20);
    // The second tap reached the panel: whatever lay under it was toggled.
    EXPECT_FALSE(allGamesOn());
}

TEST_F(ChildTaps, TheRewardIsSeenBeforeATapClosesIt) {
    startRound({"matching"});
    finishGames(10);
    ASSERT_NE(round()->myAchivScreen(), nullptr);
    const int64_t shown = runtime->now();
    for (int64_t at : {int64_t(450), int64_t(1400)}) {
        wait(double(shown + at - runtime->now()));
        runtime->stage().pointerDown(0, 200, 750);
        runtime->stage().pointerUp(0, 200, 750);
        runtime->advanceFrames(1);
        EXPECT_NE(round(), nullptr) << at;
    }
    wait(double(shown + gameGenerator::rewardLockMs - runtime->now()));
    tapAt(200, 750);
    EXPECT_EQ(round(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
}

TEST_F(ChildTaps, BackClosesTheRewardAtOnce) {
    startRound({"matching"});
    finishGames(10);
    ASSERT_NE(round()->myAchivScreen(), nullptr);
    back();
    EXPECT_EQ(round(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
}

}  // namespace
