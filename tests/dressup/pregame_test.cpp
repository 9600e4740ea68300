// The dress-up scene as the background of the pre-game screen.
#include "DressupFixture.h"
#include "data/PlayerData.h"
#include "screens/preGameScreen.h"

using namespace testing_app;

// Reaches the pre-game screen through the app's own buttons, so the scene under test is the one
// the screen built and owns.
class OnPreGame : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Set and saved before the first tap, so the screen opens with the flag already stored.
        DocumentClass::myCookie->tutorialShow = true;
        DocumentClass::myCookie->saveData("tutorialShow");
        ASSERT_TRUE(tap("choseGameBtn"));
        ASSERT_TRUE(tap("pannel.playBtn"));
        ASSERT_NE(screen(), nullptr);
        wait(1100);
    }
    // Asked of the controller on each call, so the helpers below follow the current screen. After
    // closing it returns null, and scene() and slider() must no longer be called.
    preGameScreen* screen() { return controller()->preGame(); }
    decorationScreen& scene() { return *screen()->myDecorationScreen; }
    decorationSlider& slider() { return *scene().mySlider; }
    DisplayObject* entry(const std::string& name) { return slider().subCategorySlider()->getChildByName(name); }
    void tapOn(DisplayObject* o) {
        ASSERT_NE(o, nullptr);
        Rect b = o->bounds();
        tapAt(b.x + b.w / 2, b.y + b.h / 2);
    }
    // A missing child and a hidden one both give false, so a misspelt name would pass an
    // EXPECT_FALSE.
    bool shown(const std::string& item) {
        auto* o = scene().myHolder->getChildByName(item);
        return o && o->visible();
    }
};

TEST_F(OnPreGame, SceneLiesBeneathTheControlsWithTheDefaultOutfit) {
    ASSERT_NE(screen()->myDecorationScreen, nullptr);
    EXPECT_EQ(screen()->childAt(0), screen()->myDecorationScreen.get());
    for (auto* item : {"hair1", "dress1", "ground1", "skie1", "tiara1"}) EXPECT_TRUE(shown(item)) << item;
    EXPECT_EQ(slider().currentCategory(), "dress");
}

TEST_F(OnPreGame, TappingALockShowsTheHintPanel) {
    auto* hint = screen()->art()->child("tutorialPannel");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->visible());
    // A fresh install unlocks two dresses, so dress3 is the first locked one. The tap must raise
    // the hint without putting the dress on or starting a round.
    tapOn(entry("dress3"));
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    EXPECT_FALSE(shown("dress3"));
}

TEST_F(OnPreGame, ChoicesSurviveARoundAndTheWonItemIsListedUnlocked) {
    tapOn(entry("dress2"));
    ASSERT_TRUE(shown("dress2"));
    ASSERT_TRUE(tap("playBtn"));
    EXPECT_EQ(Repository::GAME_STATE, GameState::ingame);
    EXPECT_FALSE(slider().visible());
    // The reward of the round raises the first category with room, then the round ends.
    DocumentClass::myCookieDecoration->saveData("dress", 3);
    controller()->finishGame();
    runtime->advanceFrames(1);
    EXPECT_TRUE(slider().visible());
    EXPECT_TRUE(shown("dress2"));
    EXPECT_FALSE(shown("dress1"));
    tapOn(entry("dress3"));
    EXPECT_TRUE(shown("dress3"));
    EXPECT_FALSE(screen()->art()->child("tutorialPannel")->visible());
}

TEST_F(OnPreGame, ClosingTheScreenLeavesNothingActing) {
    // A weak pointer does not keep the scene alive, so its expiry at the end shows that no timer,
    // tween or held touch still owns it.
    std::weak_ptr<DisplayObject> gone = screen()->myDecorationScreen;
    auto* items = slider().subCategorySlider();
    Rect b = items->bounds();
    // The finger is still down on the list when the screen closes. Its lift uses the copied
    // rectangle, because the items pointer must not be used after that.
    runtime->stage().pointerDown(1, b.x + b.w / 2, 300);
    runtime->advanceFrames(2);
    ASSERT_TRUE(tap("closeBtn"));
    runtime->stage().pointerUp(1, b.x + b.w / 2, 300);
    wait(1500);
    EXPECT_EQ(controller()->preGame(), nullptr);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
}
