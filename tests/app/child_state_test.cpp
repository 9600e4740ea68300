// What a launch reads back and what the sound does across focus changes and stops: no stored
// value, however damaged, leaves the child stuck or silent.
#include "AppFixture.h"
#include "data/PlayerData.h"
#include "data/cookieManager.h"
#include "data/soundSwitch.h"
#include "game/gameGenerator.h"
#include "screens/CustomSliderVertical.h"
#include "screens/introScreen.h"

using namespace testing_app;

namespace {

class ChildState : public AppTest {
protected:
    // A fatal assertion leaves only this helper, so a missed tap is reported but the calling test
    // carries on.
    void toggleSound() { ASSERT_TRUE(tap("soundBtn")); }
    // Counts over every record kept so far, so the figure is a running total: 1 after the launch,
    // 2 once a second intro has started the music.
    int musicPlays() {
        int n = 0;
        for (auto& r : sound->records())
            if (r.op == "play" && r.name == "ingameSound") ++n;
        return n;
    }
};

TEST_F(ChildState, TheSoundSwitchIsKeptAcrossARestartInAStoreOfItsOwn) {
    EXPECT_EQ(Repository::FX_VOLUME, 1);  // a first launch has the sound on
    toggleSound();
    ASSERT_EQ(Repository::FX_VOLUME, 0);
    restart();
    EXPECT_EQ(Repository::FX_VOLUME, 0);
    EXPECT_EQ(Repository::MUSIC_VOLUME, 0);
    EXPECT_EQ(MusicSound::player().volume(), 0);
    EXPECT_EQ(dynamic_cast<Clip*>(visible("soundBtn"))->currentFrame(), 2);
    // The child's progress stores keep only their own keys.
    EXPECT_EQ(stores.written("myDataWavelarkglimmerdell").count(soundSwitch::KEY), 0u);
    EXPECT_EQ(stores.written(cookieManager::STORE_NAME).count(soundSwitch::KEY), 0u);
    // The second round shows that switching on again replaces the stored 0, which the restart
    // would otherwise read back.
    toggleSound();
    restart();
    EXPECT_EQ(Repository::FX_VOLUME, 1);
}

TEST_F(ChildState, TwoDeactivationsThenOneActivationRestoreTheSoundAsItWas) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The first pass needs no tap, as the sound is on. That pass ends at volume 1, so the
        // second one taps to begin at 0.
        if (Repository::FX_VOLUME != (on ? 1 : 0)) toggleSound();
        runtime->stage().deactivate();
        // This call finds the volume already at 0. If it were remembered as the volume to restore,
        // the pass with sound on would stay silent after activation.
        runtime->stage().deactivate();
        runtime->advanceFrames(1);
        EXPECT_EQ(Repository::FX_VOLUME, 0);
        runtime->stage().activate();
        runtime->advanceFrames(1);
        EXPECT_EQ(Repository::FX_VOLUME, on ? 1 : 0);
        EXPECT_EQ(MusicSound::player().volume(), on ? 1 : 0);
    }
}

TEST_F(ChildState, StopSoundWithoutANameLetsALaterIntroStartTheMusicAgain) {
    ASSERT_EQ(musicPlays(), 1);
    FxSound::StopSound();
    runtime->advanceFrames(1);
    // The intro comes again, as after the pre-game screen is closed.
    controller()->destroyIntro();
    controller()->addIntro();
    runtime->advanceFrames(1);
    EXPECT_EQ(musicPlays(), 2);
    EXPECT_TRUE(MusicSound::player().isPlaying("ingameSound"));
}

TEST_F(ChildState, AStoreWithNoGameChosenIsReadAsAllChosen) {
    auto& cookie = *DocumentClass::myCookie;
    for (auto& g : gameGenerator::gamesArray) {
        *cookie.gameFlag(g) = false;
        // Each flag is saved under its own name, so the restart finds a complete store in which
        // every game is off.
        cookie.saveData(g);
    }
    restart();
    // Read through the static pointer again, since the restart has launched the app anew.
    for (auto& g : gameGenerator::gamesArray) EXPECT_TRUE(*DocumentClass::myCookie->gameFlag(g)) << g;
    ASSERT_TRUE(tap("choseGameBtn"));
    Clip* pannel = controller()->intro()->panel()->clip("pannel");
    for (auto& g : gameGenerator::gamesArray) EXPECT_EQ(pannel->clip(g)->currentFrame(), 1) << g;
    tap("pannel.playBtn");
    tap("playBtn");
    ASSERT_NE(controller()->round(), nullptr);
    EXPECT_NE(controller()->round()->currentGame(), nullptr);
}

TEST_F(ChildState, StoredUnlockCountsAreClampedToTheCategory) {
    struct Case {
        int64_t stored;
        // A value of -1 stands for the row's own maxItems, so the three cases read back as 0,
        // maxItems and 3.
        int read;  // for hair, of 15 items
    };
    for (Case c : {Case{-5, 0}, Case{99, -1}, Case{3, 3}}) {
        SCOPED_TRACE(c.stored);
        auto s = stores.open(cookieManager::STORE_NAME);
        s->setInt("hair", c.stored);
        s->flush();
        restart();
        auto& row = Repository::UNLOACKED_CATEGORIES[0];
        ASSERT_EQ(row.nume, "hair");
        EXPECT_EQ(row.unloacked, c.read < 0 ? row.maxItems : c.read);
    }
}

TEST_F(ChildState, TheSlidersBottomLimitIsNeverBelowItsTopLimit) {
    auto slider = make<CustomSliderVertical>();
    for (double h : {10.0, 300.0, 600.0, 5000.0}) {
        SCOPED_TRACE(h);
        slider->removeChildren();
        auto fill = make<Shape>();
        fill->beginFill(Color::rgb(0x336699)).drawRect(0, 0, 60, h).endFill();
        slider->addChild(fill);
        // Equal limits are allowed, but the bottom one must not be the greater number. Clearing
        // the children first leaves a single fill to set the content's height, from 10 to 5000
        // units.
        EXPECT_LE(slider->computeBottomLimit(), slider->topLimit());
    }
}

}  // namespace
