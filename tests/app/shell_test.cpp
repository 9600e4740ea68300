/*
 * Drives the whole app from outside, through launches, taps, the back key and focus changes, and
 * reads the results from the stores, the recorded notifications and analytics, and the current
 * screen. Test bodies start with the app already launched; those that need different conditions
 * call quit(), change what the next start will read, and then launch. The stores outlive a
 * restart, which is how saved values are followed from one launch to the next. Screen changes are
 * followed through Repository::GAME_STATE together with the controller's screen pointers.
 */
#include <sstream>

#include "AppFixture.h"
#include "data/PlayerData.h"
#include "data/cookieManager.h"
#include "more_games/CrossPromotion.h"
#include "screens/introScreen.h"
#include "screens/preGameScreen.h"

using namespace testing_app;

class Shell : public AppTest {};

TEST_F(Shell, FirstLaunchWritesEveryDefaultBeforeTheIntro) {
    auto player = stores.written("myDataWavelarkglimmerdell");
    // The three keys named below plus one flag for each game make thirteen.
    ASSERT_EQ(player.size(), 13u);
    EXPECT_EQ(std::get<int64_t>(player.at("nextAchiv")), 0);
    EXPECT_EQ(std::get<bool>(player.at("tutorialShow")), false);
    EXPECT_EQ(std::get<int64_t>(player.at("achievements")), 0);
    for (auto& g : introScreen::GAMES) EXPECT_EQ(std::get<bool>(player.at(g)), true) << g;
    auto deco = stores.written("myDataGlimmerdell");
    ASSERT_EQ(deco.size(), 11u);
    for (auto& [k, v] : deco) EXPECT_EQ(std::get<int64_t>(v), 2) << k;
    // The level is the sum of the unlock counts: 11 categories with 2 each give 22.
    EXPECT_EQ(DocumentClass::myCookieDecoration->getPlayerLevel(), 22);
    EXPECT_NE(controller()->intro(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    // One write per missing key, decoration store first.
    EXPECT_EQ(stores.flushes().size(), 24u);
    EXPECT_EQ(stores.flushes().front().store, "myDataGlimmerdell");
}

TEST_F(Shell, LaterLaunchChangesNothingAndKeepsStoredValues) {
    *DocumentClass::myCookie->gameFlag("math") = false;
    DocumentClass::myCookie->saveData("math");
    // Zero is a stored value like others and must not be taken for a missing key, which would
    // bring back the default of 2.
    DocumentClass::myCookieDecoration->saveData("pet", 0);
    // Taken after both saves, so that only writes made by the restart could change the count.
    size_t before = stores.flushes().size();
    restart();
    EXPECT_EQ(stores.flushes().size(), before);
    EXPECT_FALSE(*DocumentClass::myCookie->gameFlag("math"));
    EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[3].unloacked, 0);
    // Without the two pets the level falls from 22 to 20.
    EXPECT_EQ(DocumentClass::myCookieDecoration->getPlayerLevel(), 20);
}

TEST_F(Shell, HandWrittenCountsAreHeldAtTheCategorysItemCountAndGiveALevelWithoutOverflow) {
    {
        auto deco = stores.open("myDataGlimmerdell");
        // The largest 32-bit int: adding two such counts unclamped would overflow the level.
        deco->setInt("hair", 2147483647);
        deco->setInt("dress", 2147483647);
        // Beyond 32 bits, with its low 32 bits all zero. Narrowing it to int before clamping would
        // read 0 in place of the category's maximum.
        deco->setInt("pet", int64_t{1} << 40);
        ASSERT_TRUE(deco->flush());
    }
    restart();
    // Summed from the clamped rows, so the level must rest on the same held counts and not on the
    // raw stored ones.
    int level = 0;
    for (auto& row : Repository::UNLOACKED_CATEGORIES) {
        if (row.nume == "hair" || row.nume == "dress" || row.nume == "pet") {
            EXPECT_EQ(row.unloacked, row.maxItems) << row.nume;
        }
        level += row.unloacked;
    }
    EXPECT_EQ(DocumentClass::myCookieDecoration->getPlayerLevel(), level);
}

TEST_F(Shell, PartialStoreGainsOnlyTheMissingKeys) {
    // The running app is closed before its stores are replaced, and the handle on the new store is
    // released by the inner block before the factory is moved.
    quit();
    MemoryStoreFactory fresh;
    {
        auto s = fresh.open("myDataWavelarkglimmerdell");
        s->setInt("nextAchiv", 4);
        s->setBool("shapes", false);
        s->flush();
    }
    stores = std::move(fresh);
    launch();
    auto player = stores.written("myDataWavelarkglimmerdell");
    // Two keys were there and eleven are added. The next two checks show that the added defaults
    // did not overwrite the stored 4 and false.
    EXPECT_EQ(player.size(), 13u);
    EXPECT_EQ(DocumentClass::myCookie->nextAchiv, 4);
    EXPECT_FALSE(*DocumentClass::myCookie->gameFlag("shapes"));
}

TEST_F(Shell, SaveDataTakesOnlyTheThirteenNames) {
    size_t before = stores.flushes().size();
    DocumentClass::myCookie->tutorialShow = true;
    // Neither "all" nor "nothing" is a key, so the changed flag stays in memory only and no flush
    // happens until it is saved by its own name.
    DocumentClass::myCookie->saveData("all");
    DocumentClass::myCookie->saveData("nothing");
    EXPECT_EQ(stores.flushes().size(), before);
    DocumentClass::myCookie->saveData("tutorialShow");
    EXPECT_EQ(std::get<bool>(stores.written("myDataWavelarkglimmerdell").at("tutorialShow")), true);
}

TEST_F(Shell, StageScaleOnDeviceScreens) {
    struct Case { int w, h; double ration, wr, hr, shift; };
    const Case cases[] = {{1280, 820, 1, 1280, 820, 0},
                          {1920, 1080, 1.317073, 1457.78, 820, 88.89},
                          {2048, 1536, 1.6, 1280, 960, 0},
                          {800, 480, 0.585366, 1366.67, 820, 43.33}};
    for (auto c : cases) {
        quit();
        // These values are static and outlast the app, so they are reset before the next screen
        // size is tried.
        Repository::reset();
        runtime = std::make_unique<Runtime>();
        runtime->setLibrary(bakedLibrary());
        // The size must be set before startUp(), which works out the scale; that is why the app is
        // put together by hand here and not through launch().
        runtime->stage().setDeviceSize(c.w, c.h);
        AppServices s;
        s.stores = &stores;
        AppServices::set(s);
        app = std::make_shared<DocumentClass>();
        runtime->stage().addChild(app);
        app->startUp();
        EXPECT_NEAR(Repository::ration, c.ration, 1e-5) << c.w;
        EXPECT_NEAR(DocumentClass::wr, c.wr, 0.01) << c.w;
        EXPECT_NEAR(DocumentClass::hr, c.hr, 0.01) << c.w;
        EXPECT_NEAR(DocumentClass::myQuillon->shift(), c.shift, 0.01) << c.w;
    }
}

TEST_F(Shell, RemindersRenewedAtEveryLaunchAfterPushedEvent) {
    ASSERT_EQ(notes->scheduled().size(), 17u);
    EXPECT_EQ(notes->scheduled()[0].id, 2000);
    // 86400000 ms is one day after the launch.
    EXPECT_EQ(notes->scheduled()[0].at, wallClock + 86400000LL);
    EXPECT_EQ(notes->scheduled()[16].id, 18000);
    EXPECT_EQ(notes->scheduled()[16].extra, "360");
    EXPECT_EQ(notes->scheduled()[3].text, "Hooray! Let's work together!");
    auto& hits = analytics->hits();
    auto pushed = std::find_if(hits.begin(), hits.end(), [](auto& h) { return h.action == "Pushed"; });
    // Fatal, as the lines below dereference the iterator.
    ASSERT_NE(pushed, hits.end());
    EXPECT_EQ(pushed->category, "Notifications");
    EXPECT_FALSE(pushed->label.has_value());
    // cancel, then the event, then the seventeen schedules
    auto& calls = notes->calls();
    ASSERT_GE(calls.size(), 19u);
    int64_t firstLaunch = wallClock;
    // Moves the clock on by one hour, so that reminders timed from the second launch can be told
    // from those left over from the first.
    wallClock += 3600 * 1000;
    restart();
    EXPECT_EQ(notes->scheduled().size(), 17u);
    EXPECT_EQ(notes->scheduled()[0].at, wallClock + runtime->now() - runtime->now() + 86400000LL);
    EXPECT_GT(notes->scheduled()[0].at, firstLaunch + 86400000LL);
}

TEST_F(Shell, OpenedFromTheWeekReminderIsReported) {
    quit();
    // Set between quit and launch, since a launch is what reports the reminder it was opened from.
    openedFrom = "7";
    launch();
    bool clicked = false;
    for (auto& h : analytics->hits())
        if (h.category == "Notifications" && h.action == "Clicked" && h.label == std::optional<std::string>("7"))
            clicked = true;
    EXPECT_TRUE(clicked);
}

TEST_F(Shell, NoNotificationSupportMeansNoRemindersAndNoEvents) {
    quit();
    notificationsSupported = false;
    launch();
    EXPECT_TRUE(notes->scheduled().empty());
    for (auto& h : analytics->hits()) EXPECT_NE(h.category, "Notifications");
    // Analytics itself still starts; only the reminder events are left out.
    EXPECT_EQ(analytics->trackingIds(), std::vector<std::string>{"UA-TEST-1"});
}

TEST_F(Shell, BackOnIntroAsksToQuitAndNoReturnsWithMoreGames) {
    back();
    EXPECT_EQ(Repository::GAME_STATE, GameState::none);
    ASSERT_NE(controller()->quitConfirm(), nullptr);
    back();  // nothing while the question is up
    EXPECT_EQ(Repository::GAME_STATE, GameState::none);
    EXPECT_FALSE(runtime->stage().exitRequested());
    tap("noBtn");
    // Declining does not lead back to the intro but on to moreGames, and Back from there raises
    // the question again, so this one test reaches both answers.
    EXPECT_EQ(Repository::GAME_STATE, GameState::moreGames);
    EXPECT_EQ(controller()->quitConfirm(), nullptr);
    back();
    EXPECT_EQ(Repository::GAME_STATE, GameState::none);
    tap("yesBtn");
    EXPECT_TRUE(runtime->stage().exitRequested());
}

TEST_F(Shell, ScreenFlowIntroPanelPregameAndBack) {
    tap("choseGameBtn");
    EXPECT_EQ(Repository::GAME_STATE, GameState::choseGame);
    back();
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    EXPECT_EQ(controller()->intro()->panel(), nullptr);
    tap("choseGameBtn");
    tap("pannel.playBtn");
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    EXPECT_EQ(controller()->intro(), nullptr);
    ASSERT_NE(controller()->preGame(), nullptr);
    back();
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
    EXPECT_EQ(controller()->preGame(), nullptr);
    EXPECT_NE(controller()->intro(), nullptr);
    // A single child shows that the panel and the pre-game screen were removed and not just
    // covered by the new intro.
    EXPECT_EQ(controller()->numChildren(), 1);
}

TEST_F(Shell, FocusSilencesAndRestoresBothPlayers) {
    struct Case { bool soundOn; double after; };
    // The case with sound on has to come first. The tap in the second case is stored as off, and a
    // restart after it would begin silent.
    for (auto c : {Case{true, 1}, Case{false, 0}}) {
        restart();
        if (!c.soundOn) tap("soundBtn");
        runtime->stage().deactivate();
        EXPECT_EQ(Repository::FX_VOLUME, 0);
        EXPECT_EQ(Repository::MUSIC_VOLUME, 0);
        EXPECT_EQ(FxSound::player().volume(), 0);
        runtime->stage().activate();
        EXPECT_EQ(Repository::FX_VOLUME, c.after);
        EXPECT_EQ(MusicSound::player().volume(), c.after);
    }
}

TEST_F(Shell, EveryKeyHasItsDefaultCancelled) {
    EXPECT_FALSE(runtime->stage().keyDown(key::Other));
    // A result of false means the default was cancelled. For Back the app acts on the key itself,
    // so no exit is requested by the key alone.
    EXPECT_FALSE(runtime->stage().keyDown(key::Back));
    EXPECT_FALSE(runtime->stage().exitRequested());
}

// Needs no fixture, because only the state names are examined. Both ways of getting a name are
// compared with the same spelling: stateName() and the stream operator.
TEST(GameStateNames, PrintedAsTheTraceAndScriptsSpellThem) {
    const std::pair<GameState, const char*> cases[] = {
        {GameState::intro, "intro"},         {GameState::choseGame, "choseGame"},
        {GameState::pregame, "pregame"},     {GameState::ingame, "ingame"},
        {GameState::moreGames, "moreGames"}, {GameState::moreGamesIngame, "moreGamesIngame"},
        {GameState::none, "none"}};
    for (auto [state, name] : cases) {
        EXPECT_EQ(stateName(state), name);
        std::ostringstream out;
        out << state;
        EXPECT_EQ(out.str(), name);
    }
}
