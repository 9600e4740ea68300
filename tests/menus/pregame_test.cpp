/*
 * Tests the pre-game screen: its tutorial and hint panel, the start and end of a round, its
 * buttons, and the saving of pictures. Each test goes through the intro to reach the screen, most
 * of them with the tutorial marked as seen first, and then taps its controls or raises its events.
 * Results are read from the display tree, GAME_STATE, the recorded views and links, and the files
 * written. Picture tests compare pixels of the saved PNG with captures of the screen, and notice
 * tests step the app's time around the three-second limit.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "MenusFixture.h"
#include "game/gameGenerator.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "more_games/support/ServedPromo.h"
#include "platform/core/Render.h"
#include "screens/BasicButon.h"
#include "screens/decorationScreen.h"
#include "screens/decorationSlider.h"

using namespace testing_app;
namespace fs = std::filesystem;

namespace {
// The controls that are hidden together for a round and for a saved picture, and that must all
// return afterwards.
const char* const kControls[] = {"playBtn", "closeBtn", "soundBtn", "saveBtn", "moreGamesBtn", "iconBtn"};

// Read in place: converting the whole picture for each pixel took minutes under the sanitizers.
uint32_t pixel(SDL_Surface* s, int x, int y) {
    // Handles any pixel size up to four bytes. The caller must pass a point inside the surface, as
    // nothing here checks it.
    const int bpp = s->format->BytesPerPixel;
    // Rows are stepped by pitch, which may include padding. With 4 bytes per pixel and a pitch of
    // 5120, point (100, 200) lies at 1024000 + 400 bytes.
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
    uint32_t raw = 0;
    // Copies only the pixel's own bytes, which avoids a misaligned read and, for 3-byte formats,
    // reading into the next pixel.
    std::memcpy(&raw, p, size_t(bpp));
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(raw, s->format, &r, &g, &b, &a);
    // Packs the channels as 0xRRGGBBAA whatever the surface's format, so pixels of a PNG and of a
    // capture compare directly. Red D0, green 20, blue 40 and full alpha give 0xD02040FF.
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}
}  // namespace

class PreGame : public MenusTest {
protected:
    preGameScreen* screen() { return controller()->preGame(); }
    // False for a control that does not exist as well as for a hidden one, so a test that expects
    // false does not prove that the control is there.
    bool controlShown(const char* name) {
        DisplayObject* o = art(name);
        return o && shownOnDisplay(*o);
    }
    // Null until both the screen and its decoration part exist, so tests check it before using it.
    DisplayObject* slider() {
        auto* p = screen();
        return p && p->myDecorationScreen ? p->myDecorationScreen->mySlider.get() : nullptr;
    }
    // Searches the whole stage and not just this screen, so a notice left behind after the screen
    // has closed would still be found.
    std::vector<DisplayObject*> notices() {
        std::vector<DisplayObject*> out;
        // A std::function, because the lambda has to call itself for each child.
        std::function<void(DisplayObject*)> walk = [&](DisplayObject* o) {
            if (auto* c = dynamic_cast<Clip*>(o); c && c->symbolName() == "savingPannel") out.push_back(o);
            if (auto* c = dynamic_cast<Container*>(o))
                for (auto& k : c->children()) walk(k.get());
        };
        walk(&runtime->stage());
        return out;
    }
    // A missing folder gives an empty list, which is how tests see that nothing was written. The
    // result is sorted because a directory iterator promises no order.
    std::vector<fs::path> pictures() {
        std::vector<fs::path> out;
        fs::path dir = fs::path(documentsDir) / "Pictures" / "Glimmerdell";
        if (fs::exists(dir))
            for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A tap that lands at the current millisecond (no frame passes).
    void tapNow(const std::string& path) {
        DisplayObject* o = visible(path);
        ASSERT_NE(o, nullptr) << path;
        // Settles before the bounds are read, so the press goes where the control ends up.
        settle();
        Rect b = o->bounds();
        runtime->stage().pointerDown(0, b.x + b.w / 2, b.y + b.h / 2);
        runtime->stage().pointerUp(0, b.x + b.w / 2, b.y + b.h / 2);
    }
    // Raises the event on playBtn inside the art, as a locked item would, and the screen answers
    // by showing its hint panel. The frame lets the display catch up.
    void dispatchLockedClick() {
        Event e(preGameScreen::LOCKED_CLICK, true);
        art("playBtn")->dispatch(e);
        runtime->advanceFrames(1);
    }
};

TEST_F(PreGame, TutorialOnTheFirstVisitOnlyAlsoAcrossRestart) {
    toPreGame();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    EXPECT_TRUE(controlShown("myTutorialScreen"));
    // Stored at once, though the tutorial is still untouched.
    EXPECT_TRUE(std::get<bool>(stores.written(kPlayerStore).at("tutorialShow")));
    // Leaving and coming back builds a new screen in the same run. The restart below then checks
    // the stored flag instead of the one in memory.
    back();
    toPreGame();
    EXPECT_FALSE(controlShown("myTutorialScreen"));
    restart();
    toPreGame();
    EXPECT_FALSE(controlShown("myTutorialScreen"));
    EXPECT_FALSE(controlShown("tutorialPannel"));
    EXPECT_TRUE(controlShown("playBtn"));
}

TEST_F(PreGame, TapOnTheTutorialStartsARoundWithTheControlsHidden) {
    toPreGame();
    ASSERT_TRUE(tap("myTutorialScreen"));
    EXPECT_EQ(Repository::GAME_STATE, GameState::ingame);
    EXPECT_NE(controller()->round(), nullptr);
    EXPECT_FALSE(controlShown("myTutorialScreen"));
    for (auto* c : kControls) EXPECT_FALSE(controlShown(c)) << c;
    // The screen stays beneath the round.
    ASSERT_NE(screen(), nullptr);
    // Children with a higher index are drawn later, so a lower index puts the screen under the
    // round.
    EXPECT_LT(controller()->getChildIndex(screen()), controller()->getChildIndex(controller()->round()));
}

TEST_F(PreGame, RoundEndShowsTheControlsAgainAndRecordsTheScene) {
    tutorialSeen();
    toPreGame();
    const std::string scene = Tracking::PREFIX + "/decoration";
    // Entering the screen records the scene once. The end of the round must bring it to 2, which
    // shows that the return counts as a new visit.
    EXPECT_EQ(count(screenViews(), scene), 1u);
    ASSERT_NE(slider(), nullptr);
    EXPECT_TRUE(shownOnDisplay(*slider()));
    ASSERT_TRUE(tap("playBtn"));
    EXPECT_EQ(Repository::GAME_STATE, GameState::ingame);
    for (auto* c : kControls) EXPECT_FALSE(controlShown(c)) << c;
    EXPECT_FALSE(shownOnDisplay(*slider()));
    // Ends the round without solving anything. The controls must come back on this path too.
    back();  // ends the round early
    EXPECT_EQ(controller()->round(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    for (auto* c : kControls) EXPECT_TRUE(controlShown(c)) << c;
    EXPECT_TRUE(shownOnDisplay(*slider()));
    EXPECT_EQ(count(screenViews(), scene), 2u);
    // And a new round can start.
    ASSERT_TRUE(tap("playBtn"));
    EXPECT_NE(controller()->round(), nullptr);
}

TEST_F(PreGame, HintPanelCloseOnlyHidesWhileATapElsewhereStartsARound) {
    struct Case {
        const char* tapOn;
        bool startsRound;
    };
    // One case hits the close button and the other the panel's own surface. Both hide the panel,
    // but only the second may start a round.
    for (Case c : {Case{"tutorialPannel.closeBtnTut", false}, Case{"tutorialPannel", true}}) {
        restart();
        tutorialSeen();
        toPreGame();
        EXPECT_FALSE(controlShown("tutorialPannel"));
        dispatchLockedClick();
        ASSERT_TRUE(controlShown("tutorialPannel")) << c.tapOn;
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        DisplayObject* pannel = art("tutorialPannel");
        // A spot on the panel away from its close button and its picture of play.
        Rect b = pannel->bounds();
        // 60 units in from the left edge at half height, tapped by position because tap() chooses
        // its own spot on the panel.
        if (c.startsRound) tapAt(b.x + 60, b.y + b.h / 2);
        else ASSERT_TRUE(tap(c.tapOn));
        EXPECT_FALSE(controlShown("tutorialPannel")) << c.tapOn;
        EXPECT_EQ(controller()->round() != nullptr, c.startsRound) << c.tapOn;
        EXPECT_EQ(Repository::GAME_STATE, c.startsRound ? GameState::ingame : GameState::pregame) << c.tapOn;
        EXPECT_EQ(controlShown("playBtn"), !c.startsRound) << c.tapOn;
    }
}

TEST_F(PreGame, HintPanelShownAgainAfterCloseStillStartsARound) {
    tutorialSeen();
    toPreGame();
    dispatchLockedClick();
    tap("tutorialPannel.closeBtnTut");
    dispatchLockedClick();
    // Shown again without a close in between, the third showing in all, so anything set up once
    // per showing would by now be set up several times.
    dispatchLockedClick();
    EXPECT_TRUE(controlShown("tutorialPannel"));
    Rect b = art("tutorialPannel")->bounds();
    tapAt(b.x + 60, b.y + b.h / 2);
    ASSERT_NE(controller()->round(), nullptr);
    // Still the one view from entering the screen: closing the hint panel must not count as coming
    // back from a round.
    EXPECT_EQ(count(screenViews(), Tracking::PREFIX + "/decoration"), 1u);
    EXPECT_EQ(Repository::GAME_STATE, GameState::ingame);
    // The screen and one round. If every showing had left its own tap handler, more than one round
    // could have been added.
    EXPECT_EQ(controller()->numChildren(), 2);
}

TEST_F(PreGame, CloseLeadsToANewIntroAndBackDoesTheSame) {
    for (bool useBack : {false, true}) {
        restart();
        tutorialSeen();
        toPreGame();
        // Holds a reference so the screen outlives its removal and can be examined and called
        // after it has closed.
        auto kept = screen()->self<preGameScreen>();
        if (useBack) back();
        else ASSERT_TRUE(tap("closeBtn"));
        EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
        EXPECT_EQ(controller()->preGame(), nullptr);
        ASSERT_NE(controller()->intro(), nullptr);
        EXPECT_EQ(controller()->numChildren(), 1);
        // The closed screen has let go of its children, so nothing of it stays alive through this
        // reference.
        EXPECT_EQ(kept->numChildren(), 0);
        // A closed screen does nothing more, even if asked again.
        kept->backTaped();
        // A second close would have added another intro, making 2.
        EXPECT_EQ(controller()->numChildren(), 1);
    }
}

TEST_F(PreGame, SoundSwitchMatchesTheIntroAndAnotherScreenShowsIt) {
    tutorialSeen();
    toPreGame();
    auto* btn = dynamic_cast<Clip*>(art("soundBtn"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->currentFrame(), 1);
    tap("soundBtn");
    EXPECT_EQ(btn->currentFrame(), 2);
    EXPECT_EQ(Repository::FX_VOLUME, 0);
    EXPECT_EQ(MusicSound::player().volume(), 0);
    back();
    toPreGame();
    // Looked up again, because btn belongs to the closed screen. The new button has to take its
    // frame from the shared sound state.
    EXPECT_EQ(dynamic_cast<Clip*>(art("soundBtn"))->currentFrame(), 2);
}

TEST_F(PreGame, MoreGamesFallsBackToTheStoreSearchWithPressFeedback) {
    tutorialSeen();
    toPreGame();
    DisplayObject* btn = art("moreGamesBtn");
    ASSERT_NE(btn, nullptr);
    Rect b = btn->bounds();
    double x = b.x + b.w / 2, y = b.y + b.h / 2;
    // Counted before the press, so the sound can be tied to the finger going down and not to its
    // release.
    size_t pops = count(soundsPlayed(), "butoninterfata");
    settle();
    runtime->stage().pointerDown(0, x, y);
    // A frame passes between press and release, so the pressed size can be seen before the finger
    // lifts.
    runtime->advanceFrames(1);
    EXPECT_DOUBLE_EQ(btn->scaleX(), BasicButon::PRESSED_SCALE);
    EXPECT_DOUBLE_EQ(btn->scaleY(), BasicButon::PRESSED_SCALE);
    EXPECT_EQ(count(soundsPlayed(), "butoninterfata"), pops + 1);
    runtime->stage().pointerUp(0, x, y);
    runtime->advanceFrames(1);
    EXPECT_DOUBLE_EQ(btn->scaleX(), 1);
    // The fallback applies only while the panel has nothing to show, so this guards the condition
    // the test depends on.
    ASSERT_FALSE(DocumentClass::myQuillon->moreGames->isReady());
    EXPECT_TRUE(urls.opened().empty());  // not before a grown-up has answered
    passGate();
    EXPECT_EQ(urls.opened(), std::vector<std::string>{moreGamesBtnnnn::STORE_SEARCH});
    // Spells the address out, so a changed constant is noticed even though the line above would
    // still match it.
    EXPECT_EQ(urls.opened().front(), "market://search?q=pub:Quillon+media");
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
}

TEST_F(PreGame, PressThatSlidesOffReturnsToSizeAndOpensNothing) {
    tutorialSeen();
    toPreGame();
    DisplayObject* btn = art("moreGamesBtn");
    // Measured once at full size, as the bounds shrink while the button is pressed.
    Rect b = btn->bounds();
    struct Case {
        bool moveFirst;
    };
    // In the first case the finger is seen moving off, which restores the size before the release.
    // In the second only the release comes from elsewhere, and that alone has to restore it.
    for (Case c : {Case{true}, Case{false}}) {
        settle();
        runtime->stage().pointerDown(0, b.x + b.w / 2, b.y + b.h / 2);
        runtime->advanceFrames(1);
        EXPECT_DOUBLE_EQ(btn->scaleX(), BasicButon::PRESSED_SCALE);
        if (c.moveFirst) {
            runtime->stage().pointerMove(0, 600, 400);
            runtime->advanceFrames(1);
            EXPECT_DOUBLE_EQ(btn->scaleX(), 1);
        }
        runtime->stage().pointerUp(0, 600, 400);
        runtime->advanceFrames(1);
        EXPECT_DOUBLE_EQ(btn->scaleX(), 1);
    }
    EXPECT_TRUE(urls.opened().empty());
}

// The pre-game screen with the module's panel loaded from the sample.
class PreGameWithPanel : public PreGame {
protected:
    // The order matters: the sample is installed before the app starts, the link is set once the
    // panel exists, and connecting comes last because it loads from that link.
    void SetUp() override {
        served.install();
        PreGame::SetUp();
        DocumentClass::myQuillon->moreGames->xml_link = served.configUrl();
        ASSERT_TRUE(served.connect(*runtime, *DocumentClass::myQuillon->moreGames));
    }
    ServedPromo served;
};

TEST_F(PreGameWithPanel, MoreGamesOpensTheReadyPanelOverTheStageAndBackClosesIt) {
    MoreGames& panel = *DocumentClass::myQuillon->moreGames;
    tutorialSeen();
    toPreGame();
    ASSERT_TRUE(tap("moreGamesBtn"));
    EXPECT_TRUE(panel.isActive());
    EXPECT_EQ(panel.parent(), &runtime->stage());
    EXPECT_EQ(runtime->stage().getChildIndex(&panel), runtime->stage().numChildren() - 1) << "over everything";
    // A different state from the moreGames used over the intro, and closing from it leads back to
    // the pre-game screen.
    EXPECT_EQ(Repository::GAME_STATE, GameState::moreGamesIngame);
    EXPECT_TRUE(urls.opened().empty());
    wait(600);
    back();  // closes the panel
    EXPECT_EQ(Repository::GAME_STATE, GameState::moreGamesIngame) << "until the closing has played";
    wait(300);
    EXPECT_FALSE(panel.isActive());
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    ASSERT_NE(screen(), nullptr);

    // The close button does the same, and the button opens it again.
    ASSERT_TRUE(tap("moreGamesBtn"));
    // Leaves time for the opening to play before the close button is tapped.
    wait(600);
    ASSERT_TRUE(tap("moreGames.container.closeButton"));
    wait(300);
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    back();  // now the screen itself
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
}

TEST_F(PreGame, StoreIconOpensWavelarkWithThisAppAsReferrer) {
    tutorialSeen();
    toPreGame();
    auto* icon = dynamic_cast<Clip*>(art("iconBtn"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->symbolName(), "gotoMarketSymbol_315");
    ASSERT_TRUE(tap("iconBtn"));
    passGate();
    // The whole address is compared. Inside the referrer, %3D and %26 stand for = and &, so its
    // two settings travel as one parameter of the outer link.
    EXPECT_EQ(urls.opened(),
              std::vector<std::string>{"market://details?id=air.com.quillonmedia.wavelark&referrer="
                                       "utm_source%3DGlimmerdell%26utm_medium%3DIconIntro"});
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
}

TEST_F(PreGame, SavedPictureIsTheStageWithoutTheControlsOnAnyScreen) {
    struct Case {
        int w, h;
    };
    // A screen of the picture's own size, a larger one and a smaller one, all of which must give
    // the same 1280 by 820 picture.
    for (Case c : {Case{1280, 820}, Case{1920, 1080}, Case{800, 480}}) {
        restart();
        // Pictures from the case before would upset the count of exactly one file below.
        fs::remove_all(fs::path(documentsDir) / "Pictures");
        runtime->stage().setDeviceSize(c.w, c.h);
        tutorialSeen();
        toPreGame();
        preGameScreen* s = screen();
        ASSERT_NE(s, nullptr);
        // What the picture must hold: the screen as drawn with its controls hidden.
        s->makeElementsInvisible();
        // Rendered by the test itself with the controls hidden, to serve as the reference for the
        // saved file.
        auto expected = capture(*s, 1280, 820);
        s->addAchievements();
        auto withControls = capture(*s, 1280, 820);
        // Bounds relative to the screen and not the stage, so they are picture coordinates at any
        // device size.
        Rect save = art("saveBtn")->bounds(s);
        int sx = int(save.x + save.w / 2), sy = int(save.y + save.h / 2);
        // The point must look different with and without the button, or matching it later would
        // prove nothing.
        ASSERT_NE(pixel(expected.get(), sx, sy), pixel(withControls.get(), sx, sy));
        // The category slider's fold button, gone from the picture as well.
        auto* sliderArt = slider() ? static_cast<decorationSlider*>(slider())->art() : nullptr;
        DisplayObject* fold = sliderArt ? sliderArt->find("sliderBtn") : nullptr;
        ASSERT_NE(fold, nullptr);
        Rect fb = fold->bounds(s);
        int lx = int(fb.x + fb.w / 2), ly = int(fb.y + fb.h / 2);
        ASSERT_NE(pixel(expected.get(), lx, ly), pixel(withControls.get(), lx, ly));

        settle();
        // Read just before the tap, as the lower limit for the time in the file name.
        const int64_t ms = AppServices::get().wallClockMs();
        ASSERT_TRUE(tap("saveBtn"));
        auto files = pictures();
        ASSERT_EQ(files.size(), 1u) << c.w;
        const std::string name = files[0].filename().string();
        // Named by the wall clock at the tap (the tap itself takes a frame).
        ASSERT_EQ(name.rfind("glimmerdell-", 0), 0u) << name;
        // The prefix "glimmerdell-" is 12 characters and ".png" is 4, so size - 16 characters
        // remain for the time. A 29-character name holds 13 digits.
        int64_t stamp = std::stoll(name.substr(12, name.size() - 16));
        EXPECT_GE(stamp, ms);
        EXPECT_LE(stamp, ms + 100);
        EXPECT_EQ(name.substr(name.size() - 4), ".png");

        std::shared_ptr<SDL_Surface> png(IMG_Load(files[0].c_str()), SDL_FreeSurface);
        ASSERT_NE(png, nullptr) << IMG_GetError();
        EXPECT_EQ(png->w, 1280);
        EXPECT_EQ(png->h, 820);
        // Samples the two spots where controls were, two opposite corners and the middle.
        for (auto [x, y] : {std::pair{sx, sy}, {lx, ly}, {0, 0}, {1279, 819}, {640, 410}})
            EXPECT_EQ(pixel(png.get(), x, y), pixel(expected.get(), x, y)) << c.w << " at " << x << "," << y;
        EXPECT_EQ(pixel(png.get(), 0, 0) & 0xFF, 0xFFu);  // opaque
        // Hiding the controls for the picture must not outlast the save.
        for (auto* ctl : kControls) EXPECT_TRUE(controlShown(ctl)) << ctl;
        EXPECT_TRUE(shownOnDisplay(*slider()));
        EXPECT_EQ(notices().size(), 1u);
    }
}

TEST_F(PreGame, PictureHoldsTheSceneAtOnePixelPerUnitFromTheStageOrigin) {
    // A wide screen: the stage is scaled and centred, the picture is not.
    runtime->stage().setDeviceSize(2400, 1000);
    tutorialSeen();
    toPreGame();
    preGameScreen* s = screen();
    // A mark over the dress-up scene, beneath the controls.
    auto marker = make<Shape>();
    // The fill colour with full alpha, in the layout that pixel() returns.
    const uint32_t red = 0xD02040FFu;
    marker->beginFill(Color::rgb(0xD02040)).drawRect(0, 0, 50, 30).endFill();
    marker->setPosition(100, 200);
    // Inserted at the art's index, which pushes the art one place up and leaves the mark directly
    // beneath the controls.
    s->addChildAt(marker, s->getChildIndex(s->art()));
    // The same screen with the hint panel hidden, to tell the panel's pixels.
    s->makeElementsInvisible();
    // Taken after the mark was added, so the reference contains it too and the final comparison
    // can demand equality.
    auto withoutHint = capture(*s, 1280, 820);
    s->addAchievements();
    dispatchLockedClick();  // the hint panel is up when the picture is taken
    ASSERT_TRUE(tap("saveBtn"));
    auto files = pictures();
    ASSERT_EQ(files.size(), 1u);
    std::shared_ptr<SDL_Surface> png(IMG_Load(files[0].c_str()), SDL_FreeSurface);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 820);
    // The mark covers x 100 to 149 and y 200 to 229, so these are its first and last pixels. The
    // points tested next lie just outside each side, which rules out any scaling or shift.
    EXPECT_EQ(pixel(png.get(), 100, 200), red);
    EXPECT_EQ(pixel(png.get(), 149, 229), red);
    for (auto [x, y] : {std::pair{98, 215}, {151, 215}, {125, 198}, {125, 231}})
        EXPECT_NE(pixel(png.get(), x, y), red) << x << "," << y;
    // Nothing but the scene: the picture is the one taken without the hint panel.
    ASSERT_TRUE(controlShown("tutorialPannel"));
    // Every third pixel both ways, 427 by 274 points or 116998 in all: fine enough to catch the
    // panel and much quicker than the full picture.
    int differ = 0;
    for (int y = 0; y < 820; y += 3)
        for (int x = 0; x < 1280; x += 3)
            if (pixel(png.get(), x, y) != pixel(withoutHint.get(), x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST_F(PreGame, EachNoticeStaysThreeSecondsFromItsOwnSave) {
    tutorialSeen();
    toPreGame();
    tapNow("saveBtn");
    ASSERT_EQ(notices().size(), 1u);
    // Times from the first save: the second comes at 1000 ms, both notices stand at 2900, one at
    // 3100 and 3900, none at 4100. A timer shared by the two would fail at one of these points.
    wait(1000);
    tapNow("saveBtn");
    EXPECT_EQ(notices().size(), 2u);
    EXPECT_EQ(pictures().size(), 2u);
    wait(1900);  // 2900 ms after the first
    EXPECT_EQ(notices().size(), 2u);
    wait(200);
    EXPECT_EQ(notices().size(), 1u);
    wait(800);  // 2900 ms after the second
    EXPECT_EQ(notices().size(), 1u);
    wait(200);
    EXPECT_EQ(notices().size(), 0u);
}

TEST_F(PreGame, TwoSavesInOneMillisecondWriteTwoFiles) {
    tutorialSeen();
    toPreGame();
    settle();
    // Settled just before, so the time read here is also the time of both taps, which let no frame
    // pass.
    const int64_t ms = AppServices::get().wallClockMs();
    tapNow("saveBtn");
    tapNow("saveBtn");
    auto files = pictures();
    ASSERT_EQ(files.size(), 2u);
    const std::string stem = "glimmerdell-" + std::to_string(ms);
    // Compared as a set, because the sorted list puts "-2.png" before ".png": the hyphen comes
    // before the dot.
    std::set<std::string> names{files[0].filename().string(), files[1].filename().string()};
    EXPECT_EQ(names, (std::set<std::string>{stem + ".png", stem + "-2.png"}));
    EXPECT_EQ(notices().size(), 2u);
    // The earlier notice is not in the later picture.
    std::shared_ptr<SDL_Surface> a(IMG_Load(files[0].c_str()), SDL_FreeSurface);
    std::shared_ptr<SDL_Surface> b(IMG_Load(files[1].c_str()), SDL_FreeSurface);
    ASSERT_TRUE(a && b);
    for (auto [x, y] : {std::pair{640, 410}, {500, 404}, {800, 404}})
        EXPECT_EQ(pixel(a.get(), x, y), pixel(b.get(), x, y)) << x << "," << y;
    wait(3000);
    EXPECT_EQ(notices().size(), 0u);
}

TEST_F(PreGame, FailedWriteTracesAndSaysSoInItsNotice) {
    tutorialSeen();
    toPreGame();
    // Makes the write fail as on a full disk.
    fileHooks.spaceLeft = 0;
    ASSERT_TRUE(tap("saveBtn"));
    EXPECT_TRUE(pictures().empty());
    auto lines = traceLines();
    auto failed = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Failed:", 0) == 0; });
    ASSERT_NE(failed, lines.end());
    // The trace must give the system's own reason, here the text for ENOSPC, and not just say that
    // something failed.
    EXPECT_NE(failed->find(std::strerror(ENOSPC)), std::string::npos) << *failed;
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(dynamic_cast<Clip*>(notices()[0])->currentLabel(), "failed");
    // A failed save has hidden the controls as well, so it must bring them back just like a
    // successful one.
    for (auto* c : kControls) EXPECT_TRUE(controlShown(c)) << c;
    // The failed notice keeps the same three seconds: still up at 2900 ms and gone at 3100.
    wait(2900);
    EXPECT_EQ(notices().size(), 1u);
    wait(200);
    EXPECT_EQ(notices().size(), 0u);
    // The next write goes through again.
    fileHooks.spaceLeft = SIZE_MAX;
    tap("saveBtn");
    EXPECT_EQ(pictures().size(), 1u);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(dynamic_cast<Clip*>(notices()[0])->currentLabel(), "saved");
}

TEST_F(PreGame, ADocumentsFolderThatIsAFileGivesTheFailedNoticeAndNoPicture) {
    tutorialSeen();
    toPreGame();
    std::ofstream(fs::path(documentsDir) / "Pictures") << "not a folder";
    ASSERT_TRUE(tap("saveBtn"));
    // The save must leave the obstacle as it found it, neither deleting it nor replacing it with a
    // folder.
    EXPECT_TRUE(fs::is_regular_file(fs::path(documentsDir) / "Pictures"));
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(dynamic_cast<Clip*>(notices()[0])->currentLabel(), "failed");
    auto lines = traceLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Failed:", 0) == 0; }),
              lines.end());
}

TEST_F(PreGame, ClosingWithTheNoticeUpLeavesNothingBehind) {
    tutorialSeen();
    toPreGame();
    tap("saveBtn");
    ASSERT_EQ(notices().size(), 1u);
    // Counted with the notice still up, so a trace line written by its removal or by a late timer
    // would show as a difference.
    size_t lines = traceLines().size();
    tap("closeBtn");
    EXPECT_EQ(notices().size(), 0u);
    // Longer than the notice's three seconds, so a timer that survived the closed screen would run
    // out within this wait.
    wait(3500);
    EXPECT_EQ(notices().size(), 0u);
    EXPECT_EQ(traceLines().size(), lines);
    EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
}
