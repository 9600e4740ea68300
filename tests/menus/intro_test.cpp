/*
 * Drives the title screen and its game selection panel through real taps, then checks what is
 * shown, what is stored and what is heard. A tap on a game changes its flag, its toggle and label
 * frames, the stored copy and the selected count together, and the last selected game cannot be
 * turned off. The flags outlive the panel, while the count is taken again at each opening. The
 * later tests follow the sound switch and the music across screens, and the way on to the pre-game
 * screen.
 */
#include "MenusFixture.h"

using namespace testing_app;

class Intro : public MenusTest {};

TEST_F(Intro, NineGamesTurnOffOneByOneAndTheLastStaysSilently) {
    openPanel();
    ASSERT_NE(pannel(), nullptr);
    for (int i = 0; i < 9; ++i) {
        const std::string& g = introScreen::GAMES[i];
        // Taken anew for each game, so exactly one click sound per accepted tap is proved.
        size_t clicks = count(soundsPlayed(), "butonchecklist");
        ASSERT_TRUE(tapGame(g));
        EXPECT_EQ(count(soundsPlayed(), "butonchecklist"), clicks + 1) << g;
        EXPECT_EQ(toggleFrame(g), 2) << g;
        EXPECT_EQ(labelFrame(g), 2) << g;
        EXPECT_FALSE(storedFlag(g)) << g;
        // Ten games start selected: the first tap (i = 0) leaves 9 and the ninth (i = 8) leaves 1.
        EXPECT_EQ(controller()->intro()->selectedCount(), 9 - i);
    }
    const std::string& last = introScreen::GAMES[9];
    size_t sounds = soundsPlayed().size();
    // A refused tap must not touch the store either, so the flushes are counted along with the
    // sounds.
    size_t writes = stores.flushes().size();
    // Tapped twice to show that the refusal changes no hidden state that would let the second tap
    // through.
    tapGame(last);
    tapGame(last);
    EXPECT_EQ(soundsPlayed().size(), sounds);
    EXPECT_EQ(stores.flushes().size(), writes);
    EXPECT_EQ(toggleFrame(last), 1);
    EXPECT_EQ(labelFrame(last), 1);
    EXPECT_TRUE(storedFlag(last));
    // Names the last game outright, so this also fails if the order of GAMES changes.
    EXPECT_TRUE(*DocumentClass::myCookie->gameFlag("math"));
}

TEST_F(Intro, WithOneSelectedAnotherJoinsAndThenEitherCanLeave) {
    // Cases: which of the two selected games is turned off afterwards.
    for (const char* leaving : {"box", "shapes"}) {
        restart();
        // Set before the panel opens, because the panel counts the selected games from these flags
        // as it opens.
        for (auto& g : introScreen::GAMES) *DocumentClass::myCookie->gameFlag(g) = std::string(g) == "box";
        openPanel();
        EXPECT_EQ(controller()->intro()->selectedCount(), 1);
        tapGame("box");  // the only one: stays
        EXPECT_EQ(toggleFrame("box"), 1);
        tapGame("shapes");
        EXPECT_EQ(toggleFrame("shapes"), 1);
        EXPECT_EQ(labelFrame("shapes"), 1);
        EXPECT_TRUE(storedFlag("shapes"));
        tapGame(leaving);
        EXPECT_EQ(toggleFrame(leaving), 2) << leaving;
        EXPECT_FALSE(storedFlag(leaving)) << leaving;
        // The game still selected after the other has left. Its tap below must be refused,
        // whichever of the two was there first.
        const std::string other = std::string(leaving) == "box" ? "shapes" : "box";
        tapGame(other);  // now the only one again
        EXPECT_EQ(toggleFrame(other), 1) << other;
    }
}

TEST_F(Intro, ToggleIsStoredAtTheTapAndSurvivesHomeAndRestart) {
    openPanel();
    tapGame("puzzle");
    // Written at the tap, with no confirm step.
    EXPECT_FALSE(storedFlag("puzzle"));
    // Home removes the panel without undoing the toggle, so the panel opened next has to show the
    // flag's value.
    ASSERT_TRUE(tap("pannel.homeBtn"));
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    EXPECT_EQ(controller()->intro()->panel(), nullptr);
    openPanel();
    EXPECT_EQ(toggleFrame("puzzle"), 2);
    EXPECT_EQ(labelFrame("puzzle"), 2);
    EXPECT_EQ(toggleFrame("memory"), 1);
    restart();
    // Read before any panel is opened, so the value can only have come back from the store.
    EXPECT_FALSE(*DocumentClass::myCookie->gameFlag("puzzle"));
    openPanel();
    EXPECT_EQ(toggleFrame("puzzle"), 2);
    EXPECT_EQ(controller()->intro()->selectedCount(), 9);
}

TEST_F(Intro, ReopenedPanelCountsTheSelectionAfresh) {
    openPanel();
    // Turns off all but GAMES[9], which is "math", so the count is 1 when the panel closes.
    for (int i = 0; i < 9; ++i) tapGame(introScreen::GAMES[i]);
    tap("pannel.homeBtn");
    openPanel();
    // A count carried over or left at zero would let the last game go, or keep every game in.
    EXPECT_EQ(controller()->intro()->selectedCount(), 1);
    tapGame("math");
    EXPECT_EQ(toggleFrame("math"), 1);
    // Selecting "letters" raises the count to 2, which lets "math" leave and brings it back to 1.
    tapGame("letters");
    tapGame("math");
    EXPECT_EQ(toggleFrame("math"), 2);
    back();  // BACK closes the panel as home does
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    openPanel();
    EXPECT_EQ(controller()->intro()->selectedCount(), 1);
    EXPECT_EQ(toggleFrame("letters"), 1);
}

TEST_F(Intro, PanelOpensWithItsLineAndHidesTheRaysUntilHome) {
    // The pointer is taken while the rays are showing and then serves to check both the hidden and
    // the shown state.
    DisplayObject* raze = visible("raze");
    ASSERT_NE(raze, nullptr);
    openPanel();
    EXPECT_EQ(Repository::GAME_STATE, GameState::choseGame);
    EXPECT_EQ(count(soundsPlayed(), "choosethegamesyoulike"), 1u);
    EXPECT_FALSE(raze->visible());
    EXPECT_EQ(count(screenViews(), Tracking::PREFIX + "-selectGameScreen"), 1u);
    // The intro's play button under the panel opens nothing more.
    Clip* first = controller()->intro()->panel();
    Rect b = find("choseGameBtn").front()->bounds();
    tapAt(b.x + b.w / 2, b.y + b.h / 2);
    // The same pointer means no second panel was built, and the spoken line still counted once
    // below confirms it.
    EXPECT_EQ(controller()->intro()->panel(), first);
    EXPECT_EQ(count(soundsPlayed(), "choosethegamesyoulike"), 1u);
    tap("pannel.homeBtn");
    EXPECT_TRUE(raze->visible());
    tap("choseGameBtn");
    EXPECT_EQ(count(soundsPlayed(), "choosethegamesyoulike"), 2u);
}

TEST_F(Intro, SoundSwitchFlipsBothVolumesAlsoWithThePanelOpen) {
    auto* btn = dynamic_cast<Clip*>(visible("soundBtn"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->currentFrame(), 1);
    tap("soundBtn");
    EXPECT_EQ(btn->currentFrame(), 2);
    EXPECT_EQ(Repository::FX_VOLUME, 0);
    EXPECT_EQ(Repository::MUSIC_VOLUME, 0);
    EXPECT_EQ(FxSound::player().volume(), 0);
    EXPECT_EQ(MusicSound::player().volume(), 0);
    openPanel();
    // Tapped by position, so the touch has to find the button through the stage's hit test with
    // the panel open.
    tapAt(btn->bounds().x + btn->bounds().w / 2, btn->bounds().y + btn->bounds().h / 2);
    EXPECT_EQ(btn->currentFrame(), 1);
    EXPECT_EQ(Repository::FX_VOLUME, 1);
    EXPECT_EQ(MusicSound::player().volume(), 1);
}

TEST_F(Intro, LaterIntroKeepsTheMusicGoingAndShowsTheSoundState) {
    EXPECT_EQ(count(soundsPlayed("music"), "ingameSound"), 1u);
    tap("soundBtn");  // off
    tutorialSeen();
    toPreGame();
    ASSERT_NE(controller()->preGame(), nullptr);
    back();
    ASSERT_NE(controller()->intro(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    // Still a single start: the second intro leaves the running music alone instead of playing it
    // again.
    EXPECT_EQ(count(soundsPlayed("music"), "ingameSound"), 1u);
    EXPECT_EQ(dynamic_cast<Clip*>(visible("soundBtn"))->currentFrame(), 2);
    EXPECT_EQ(count(screenViews(), Tracking::PREFIX + "/intro"), 2u);
}

TEST_F(Intro, PlayLeadsToThePreGameScreenWithTheIntroGone) {
    openPanel();
    tapGame("logic");
    tap("pannel.playBtn");
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    EXPECT_EQ(controller()->intro(), nullptr);
    ASSERT_NE(controller()->preGame(), nullptr);
    // The pre-game screen is the controller's one child, so the intro has left the display as well
    // as the intro() pointer.
    EXPECT_EQ(controller()->numChildren(), 1);
    EXPECT_FALSE(storedFlag("logic"));
}
