/*
 * Drives the script language against a live stage: each test builds a few objects, passes script
 * text to the fixture's run, and checks the exit code, the err and out streams and the events the
 * objects received. Code 0 means the script ended well, 1 that a step failed, 2 that the text was
 * refused before any step ran, and 128 plus the signal number that it was stopped. Objects,
 * listeners and virtual time carry over from one run to the next within a test. Messages name the
 * script t.script and the line, counted from 1 with blank and comment lines included.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "DriverFixture.h"
#include "platform/base/Trace.h"
#include "platform/sdl/Main.h"

using namespace glimmer;
using drivertest::ScriptTest;
using drivertest::square;

namespace {

struct Malformed {
    const char* script;
    int line;
    const char* says;
};

// ScriptTest is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class MalformedLines : public ScriptTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedLines, ExitTwoWithTheLineAndRunNothing) {
    auto btn = square("btn", 100, 100);
    int taps = 0;
    btn->on(ev::Click, [&](Event&) { ++taps; });
    stage().addChild(btn);
    const Malformed& m = GetParam();
    // A tap before the bad line proves nothing ran: the script is checked whole first.
    EXPECT_EQ(run(std::string("tap btn\n") + m.script), 2);
    EXPECT_EQ(taps, 0);
    EXPECT_NE(err.str().find("t.script:" + std::to_string(m.line) + ":"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(m.says), std::string::npos) << err.str();
}

// The limits are tried one past the edge: 86400000 is 24 * 60 * 60 * 1000 milliseconds, and
// 20736000 is 86400 * 240, a day of frames at the highest --fps. 1e20 reads as a number but is
// beyond a 64-bit integer, so the limit has to be applied before any conversion.
INSTANTIATE_TEST_SUITE_P(
    Script, MalformedLines,
    ::testing::Values(Malformed{"jump 3\n", 2, "unknown step 'jump'"},
                      Malformed{"wait\n", 2, "wait takes 1"},
                      Malformed{"wait soon\n", 2, "milliseconds"},
                      Malformed{"wait -5\n", 2, "milliseconds"},
                      Malformed{"# fine\n\nframes 2.5\n", 4, "whole number"},
                      Malformed{"tap 10,\n", 2, "not a target"},
                      Malformed{"tap a..b\n", 2, "not a target"},
                      Malformed{"drag 1,1\n", 2, "drag takes 2 to 3"},
                      Malformed{"drag 1,1 2,2 fast\n", 2, "drag time"},
                      Malformed{"back now\n", 2, "back takes 0"},
                      Malformed{"shot\n", 2, "shot takes 1"},
                      Malformed{"expect state\n", 2, "needs a VALUE"},
                      Malformed{"expect visible\n", 2, "needs one PATH"},
                      Malformed{"expect visible 10,10\n", 2, "not a dotted path"},
                      Malformed{"expect shiny btn\n", 2, "unknown expectation"},
                      Malformed{"wait 1e20\n", 2, "at most 86400000 (a day)"},
                      Malformed{"wait 86400001\n", 2, "at most 86400000 (a day)"},
                      Malformed{"frames 20736001\n", 2, "at most 20736000"},
                      Malformed{"drag 1,1 2,2 1e12\n", 2, "drag time needs milliseconds, at most"}));

// What `expect` sees of one object in four situations.
struct Seen {
    // Becomes the end of the test's name, where gtest takes only letters, digits and underscores.
    const char* name;
    bool onDisplay, hiddenSelf, hiddenParent;
    int visible, hidden, exists, missing;  // exit codes of each expectation
};

class Expectations : public ScriptTest, public ::testing::WithParamInterface<Seen> {};

TEST_P(Expectations, HoldOrFailWithTheLineAndWhatWasSeen) {
    const Seen& s = GetParam();
    auto panel = square("pannel", 300, 300, 400);
    auto btn = square("playBtn", 0, 0, 80);
    panel->addChild(btn);
    // Off the display the two objects still exist in memory, held by this test, but a path is
    // looked up only from the stage.
    if (s.onDisplay) stage().addChild(panel);
    btn->setVisible(!s.hiddenSelf);
    panel->setVisible(!s.hiddenParent);
    const char* kinds[] = {"visible", "hidden", "exists", "missing"};
    int want[] = {s.visible, s.hidden, s.exists, s.missing};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(kinds[k]);
        int rc = run(std::string("frames 1\n\nexpect ") + kinds[k] + " pannel.playBtn\n");
        EXPECT_EQ(rc, want[k]);
        if (want[k]) EXPECT_NE(err.str().find("t.script:3: expect"), std::string::npos) << err.str();
        else EXPECT_EQ(err.str(), "");
    }
}

// hidden is not the opposite of visible: it asks for an object that is on the display but not
// shown. The object off the display therefore fails visible, hidden and exists alike, and only
// missing holds. A hidden parent counts the same as being hidden itself.
INSTANTIATE_TEST_SUITE_P(Script, Expectations,
                         ::testing::Values(Seen{"shown", true, false, false, 0, 1, 0, 1},
                                           Seen{"hiddenItself", true, true, false, 1, 0, 0, 1},
                                           Seen{"insideHiddenParent", true, false, true, 1, 0, 0, 1},
                                           Seen{"offTheDisplay", false, false, false, 1, 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, FailureMessagesSayWhatWasSeen) {
    auto panel = square("pannel", 300, 300, 400);
    auto btn = square("playBtn", 0, 0, 80);
    panel->addChild(btn);
    stage().addChild(panel);
    panel->setVisible(false);
    EXPECT_EQ(run("expect visible playBtn\n"), 1);
    // The button's own flag is still on; the message has to name the ancestor that hides it.
    EXPECT_NE(err.str().find("inside hidden pannel"), std::string::npos) << err.str();
    panel->setVisible(true);
    EXPECT_EQ(run("expect missing playBtn\n"), 1);
    EXPECT_NE(err.str().find("pannel.playBtn at 300,300"), std::string::npos) << err.str();
}

TEST_F(ScriptTest, PathMatchesWholeNamesAtTheEndOnly) {
    auto panel = square("pannel", 300, 300);
    panel->addChild(square("playBtn", 0, 0));
    stage().addChild(panel);
    EXPECT_EQ(run("expect exists playBtn\nexpect exists pannel.playBtn\n"), 0);
    // Part of a name, or names not at the end of the path, are not the object.
    EXPECT_EQ(run("expect missing Btn\nexpect missing pannel\n"), 1);
    // Here "missing Btn" passes, so the failure of the run before came from its second line:
    // pannel is on the display. Swapping the names in playBtn.pannel finds nothing, because a path
    // reads from parent to child.
    EXPECT_EQ(run("expect missing Btn\nexpect missing other.playBtn\nexpect missing playBtn.pannel\n"), 0);
    // An unnamed child is its index, as the dump shows it.
    EXPECT_EQ(run("expect exists pannel.#0\nexpect exists pannel.playBtn.#0\n"), 0);
}

TEST_F(ScriptTest, CommentsAreWholeLinesOrAfterABlankHash) {
    auto panel = square("pannel", 300, 300);
    stage().addChild(panel);
    // A hash opens a comment only at the start of a line's text or after a blank. The one in
    // pannel.#0 follows a dot, so it stays part of the path. The square's single shape is #0,
    // which leaves #1 missing.
    EXPECT_EQ(run("  # a note\nexpect exists pannel.#0 # the shape\n#\nexpect missing pannel.#1\n"), 0);
}

TEST_F(ScriptTest, EveryBlankMeansTheSameInEveryStep) {
    auto panel = square("pannel", 300, 300);
    stage().addChild(panel);
    // Each line is the same script written on another system or by another editor.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a line of a form feed", "\f\nexpect exists pannel\n"},
        {"a line of a vertical tab", "\v\nexpect exists pannel\n"},
        {"blanks of every kind", " \t\v\f\r\n\f expect\vexists\fpannel \r\n"},
        {"Windows line endings", "# a note\r\nexpect exists pannel\r\n#\r\nexpect missing other # why\r\n"},
        {"a comment ending in a carriage return", "expect exists pannel #\r\n"},
        {"expect state after a tab", "expect\tstate\tINTRO\r\n"},
    };
    // The last case asks for the state, so a provider has to be there before the loop.
    state = [] { return std::string("INTRO"); };
    for (auto& c : cases) EXPECT_EQ(run(c.text), 0) << c.what << ": " << err.str();
    std::istringstream in("frames\v2\r\n\f\n");
    ParsedScript ps = parseScript(in);
    ASSERT_EQ(ps.steps.size(), 1u);
    EXPECT_EQ(ps.steps[0].count, 2);
    // The blanks around a step are trimmed, the carriage return with them, but a blank inside it
    // stays as written. The line holding only a form feed made no step.
    EXPECT_EQ(ps.steps[0].text, "frames\v2");
}

TEST_F(ScriptTest, TheLongestStepsStillEnd) {
    uint64_t f0 = rt.frameCount();
    EXPECT_EQ(run("wait 86400000\n"), 0) << err.str();
    // At 60 frames a second one frame is 16.67 ms. Stepping by a rounded 17 ms would give about
    // 5.08 million frames in place of the exact 5184000, so the fraction has to be carried along.
    EXPECT_EQ(rt.frameCount() - f0, 86400u * 60u);
}

TEST_F(ScriptTest, AStopSignalEndsALongWaitAndTheRestOfTheScript) {
    int fired = 0;
    // The timer fires on virtual time in the middle of the wait and sets the flag as a signal
    // would. The second timer, due at 60000, tells whether the wait ran on past it.
    stage().after(5000, [&] { setStopSignal(SIGTERM); });
    stage().after(60000, [&] { ++fired; });
    EXPECT_EQ(run("wait 86400000\nframes 10\n"), 128 + SIGTERM);
    // The stop flag is global and stays set until cleared; left alone it would end the scripts
    // that follow.
    setStopSignal(0);
    EXPECT_EQ(fired, 0) << "virtual time stopped within a slice of the signal";
    EXPECT_LE(rt.now(), 15000);
    EXPECT_NE(err.str().find("t.script:2: stopped by signal"), std::string::npos) << err.str();
    stage().after(1000, [&] { setStopSignal(SIGINT); });
    // There is no later step here, so the code 128 + 2 = 130 has to come from the cut step itself.
    EXPECT_EQ(run("frames 20736000\n"), 128 + SIGINT);
    setStopSignal(0);
    EXPECT_EQ(run("drag 1,1 2,2 86400000\n"), 0) << "without a signal the run goes on";
}

TEST_F(ScriptTest, ExpectStateReadsTheAppsState) {
    std::string now = "INTRO";
    // Captured by reference, so a new value of now is seen by the next expect without setting the
    // provider again.
    state = [&] { return now; };
    EXPECT_EQ(run("expect state INTRO\n"), 0);
    now = "GAME PLAY";
    EXPECT_EQ(run("wait 10\nexpect state GAME PLAY\nexpect state INTRO\n"), 1);
    EXPECT_NE(err.str().find("t.script:3: expect state INTRO: the state is \"GAME PLAY\""), std::string::npos)
        << err.str();
}

TEST_F(ScriptTest, ExpectStateWithoutAProviderUsesTheAppHook) {
    setStateProvider([] { return std::string("PRE_GAME"); });
    EXPECT_EQ(run("expect state PRE_GAME\n"), 0);
    // Clears the global hook so it does not reach other tests. With no provider at all, expect
    // state is still a valid step, so it fails with 1 and not 2.
    setStateProvider(nullptr);
    EXPECT_EQ(run("expect state PRE_GAME\n"), 1);
}

// Taps go through the stage's own hit test, at the centre of the object's bounds.
TEST_F(ScriptTest, TapOnAPathActsAtItsCentreThroughTheHitTest) {
    auto btn = square("playBtn", 400, 300, 100);
    auto holder = make<Container>();
    holder->setName("pannel");
    holder->setPosition(100, 50);
    holder->setScale(2);
    holder->addChild(btn);
    // The button was built at 400,300 but has to end up there in stage coordinates, under a parent
    // that is moved and scaled; its local position is therefore set anew.
    btn->setPosition(150, 125);  // stage centre: 100 + 2*150, 50 + 2*125 = (400, 300)
    stage().addChild(holder);
    std::vector<Point> clicks;
    btn->on(ev::Click, [&](Event& e) { clicks.push_back({e.stageX, e.stageY}); });
    EXPECT_EQ(run("tap pannel.playBtn\n"), 0);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(clicks[0].x, 400, 1e-6);
    EXPECT_NEAR(clicks[0].y, 300, 1e-6);
}

TEST_F(ScriptTest, AnOverlayInFrontTakesTheTap) {
    auto btn = square("playBtn", 400, 300, 100);
    // A 2000-pixel square centred on 640,410 covers the button completely and, being added later,
    // lies in front of it.
    auto overlay = square("overlay", 640, 410, 2000, 0x000000);
    stage().addChild(btn);
    stage().addChild(overlay);
    int onBtn = 0, onOverlay = 0;
    btn->on(ev::Click, [&](Event&) { ++onBtn; });
    overlay->on(ev::Click, [&](Event&) { ++onOverlay; });
    // A path only supplies a point. The first tap finds the button and counts as done although the
    // overlay gets the click, exactly as the second tap, given as plain coordinates, does.
    EXPECT_EQ(run("tap playBtn\ntap 400,300\n"), 0);
    EXPECT_EQ(onBtn, 0);
    EXPECT_EQ(onOverlay, 2);
    overlay->setVisible(false);
    EXPECT_EQ(run("tap playBtn\n"), 0);
    EXPECT_EQ(onBtn, 1);
}

TEST_F(ScriptTest, TheTopmostShownObjectOfAPathIsTheOneTapped) {
    auto back = square("card", 200, 200);
    auto front = square("card", 600, 200);
    auto hidden = square("card", 1000, 200);
    stage().addChild(back);
    stage().addChild(front);
    stage().addChild(hidden);
    // The hidden card was added last and would be the frontmost of the three, so a search by order
    // alone would choose it. Being hidden drops it, and the next one down is taken.
    hidden->setVisible(false);
    std::string hit;
    back->on(ev::Click, [&](Event&) { hit += "back "; });
    front->on(ev::Click, [&](Event&) { hit += "front "; });
    hidden->on(ev::Click, [&](Event&) { hit += "hidden "; });
    EXPECT_EQ(run("tap card\n"), 0);
    EXPECT_EQ(hit, "front ");
}

TEST_F(ScriptTest, ATapOnSomethingNotShownFailsWithItsLine) {
    auto btn = square("playBtn", 400, 300);
    stage().addChild(btn);
    btn->setVisible(false);
    EXPECT_EQ(run("wait 5\ntap playBtn\n"), 1);
    EXPECT_NE(err.str().find("t.script:2: tap playBtn: playBtn is on the display but not shown"), std::string::npos)
        << err.str();
    // An unknown object also fails with 1, not 2: whether a path exists can only be told when the
    // step runs, not when the text is checked.
    EXPECT_EQ(run("tap nothing.here\n"), 1);
    EXPECT_NE(err.str().find("no object nothing.here"), std::string::npos) << err.str();
}

TEST_F(ScriptTest, PressMoveReleaseDeliverTouchEventsInOrder) {
    auto a = square("a", 200, 200);
    auto b = square("b", 600, 200);
    stage().addChild(a);
    stage().addChild(b);
    std::string seen;
    a->on(ev::TouchDown, [&](Event&) { seen += "down(a) "; });
    a->on(ev::PointerOut, [&](Event&) { seen += "out(a) "; });
    b->on(ev::TouchUp, [&](Event&) { seen += "up(b) "; });
    a->on(ev::Click, [&](Event&) { seen += "click(a) "; });
    // The point 400,200 lies outside both squares, which is where a loses the pointer. The release
    // then lands on b, so a gets no click although it was pressed.
    EXPECT_EQ(run("press a\nmove 400,200\nmove b\nrelease b\n"), 0);
    EXPECT_EQ(seen, "down(a) out(a) up(b) ");
    EXPECT_FALSE(stage().pointerIsDown());
}

TEST_F(ScriptTest, DragMovesInFrameStepsOverItsTimeAndRestsOnTheTarget) {
    auto piece = square("piece", 100, 100);
    stage().addChild(piece);
    std::vector<std::pair<int64_t, Point>> moves;
    Point down{-1, -1}, up{-1, -1};
    int64_t downAt = -1, upAt = -1;
    stage().on(ev::TouchDown, [&](Event& e) { down = {e.stageX, e.stageY}, downAt = rt.now(); }, true);
    stage().on(ev::PointerMove, [&](Event& e) { moves.push_back({rt.now(), {e.stageX, e.stageY}}); }, true);
    stage().on(ev::TouchUp, [&](Event& e) { up = {e.stageX, e.stageY}, upAt = rt.now(); }, true);
    rt.setFrameRate(50);  // 20 ms frames: 200 ms is ten steps
    EXPECT_EQ(run("drag piece 500,300 200\n"), 0);
    EXPECT_NEAR(down.x, 100, 1e-9);
    EXPECT_NEAR(down.y, 100, 1e-9);
    ASSERT_EQ(moves.size(), 10u);
    // With i = 4, t is 0.5: the pointer is at 300,200, 100 ms after the press. The first move
    // comes a full frame after the press, and the last, at t = 1, is exactly on the target.
    for (size_t i = 0; i < moves.size(); ++i) {
        double t = double(i + 1) / 10;
        EXPECT_NEAR(moves[i].second.x, 100 + 400 * t, 1e-9) << i;
        EXPECT_NEAR(moves[i].second.y, 100 + 200 * t, 1e-9) << i;
        EXPECT_EQ(moves[i].first, downAt + int64_t(20 * (i + 1))) << i;  // one frame between steps
    }
    EXPECT_NEAR(up.x, 500, 1e-9);
    EXPECT_NEAR(up.y, 300, 1e-9);
    EXPECT_EQ(upAt - downAt, 220);  // and rests one frame on the target before letting go
    // The listeners stay on the stage for the second drag, so the ten moves already recorded have
    // to go. 300 ms in frames of 20 ms makes 15.
    moves.clear();
    EXPECT_EQ(run("drag 0,0 10,10\n"), 0);  // the default time: 300 ms
    EXPECT_EQ(moves.size(), 15u);
}

TEST_F(ScriptTest, WaitAndFramesMoveVirtualTime) {
    int fired = 0;
    stage().after(1000, [&] { ++fired; });
    // 999 ms is a little less than 60 frames. Rounding the wait up to a whole frame would reach
    // 1000 and fire the timer too early.
    EXPECT_EQ(run("wait 999\n"), 0);
    EXPECT_EQ(fired, 0);
    uint64_t f0 = rt.frameCount();
    EXPECT_EQ(run("frames 3\n"), 0);
    EXPECT_EQ(rt.frameCount() - f0, 3u);
    // Three more frames add 50 ms, which takes virtual time past the timer's 1000.
    EXPECT_EQ(fired, 1);
}

TEST_F(ScriptTest, FocusAndBackReachTheStage) {
    std::string seen;
    stage().on(ev::Deactivate, [&](Event&) { seen += "deactivate "; });
    stage().on(ev::Activate, [&](Event&) { seen += "activate "; });
    stage().on(ev::KeyDown, [&](Event& e) {
        seen += "key" + std::to_string(e.keyCode) + " ";
        // Keeps the back key from ending the app. In the next test nobody handles the key, and the
        // same step requests an exit.
        e.preventDefault();
    });
    EXPECT_EQ(run("deactivate\nactivate\nback\n"), 0);
    EXPECT_EQ(seen, "deactivate activate key1 ");
    EXPECT_FALSE(stage().exitRequested());
}

TEST_F(ScriptTest, AnExitByBackEndsTheScriptCleanly) {
    auto btn = square("btn", 100, 100);
    int taps = 0;
    btn->on(ev::Click, [&](Event&) { ++taps; });
    stage().addChild(btn);
    // An exit by the app is a proper end, so the code is 0. The last step would fail if it ran,
    // which shows the rest was skipped.
    EXPECT_EQ(run("back\ntap btn\nexpect state NEVER\n"), 0);
    EXPECT_TRUE(stage().exitRequested());
    EXPECT_EQ(taps, 0);
    EXPECT_NE(err.str().find("t.script:2: the app has exited; 2 step(s) not run"), std::string::npos) << err.str();
}

TEST_F(ScriptTest, EveryStepIsTracedWithItsLine) {
    std::vector<Trace::Json> steps;
    auto token = Trace::get().listen([&](const Trace::Json& j) {
        // The trace carries other kinds of records too; only the steps are kept.
        if (j["kind"] == "step") steps.push_back(j);
    });
    EXPECT_EQ(run("# start\nwait 20\n\nframes 1   # one more\n"), 0);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["line"], 2);
    EXPECT_EQ(steps[0]["text"], "wait 20");
    EXPECT_EQ(steps[1]["line"], 4);
    EXPECT_EQ(steps[1]["text"], "frames 1");
}

TEST_F(ScriptTest, DumpListsEveryObjectDepthFirst) {
    auto panel = make<Clip>();
    panel->setName("pannel");
    Clip::Frame f1, f2;
    f2.label = "open";
    panel->setFrames({f1, f2});
    panel->gotoAndStop("open");
    panel->setPosition(100, 50);
    panel->setScale(2);
    auto btn = square("playBtn", 10, 20);
    btn->setRotation(45);
    btn->setAlpha(0.5);
    panel->addChild(btn);
    auto plain = make<Container>();
    plain->setVisible(false);
    panel->addChild(plain);
    stage().addChild(panel);
    EXPECT_EQ(run("dump\n"), 0);
    // x, y, scale, rotation and alpha are the object's own values; gx and gy are its place on the
    // stage. For playBtn that is 100 + 2 * 10 = 120 and 50 + 2 * 20 = 90, while its scale stays 1
    // under a parent scaled by 2. The unnamed container is the second child, hence #1, and is
    // listed although it is hidden.
    EXPECT_EQ(out.str(),
              "pannel frame=2/2 label=open x=100 y=50 gx=100 gy=50 scaleX=2 scaleY=2 rotation=0 alpha=1 visible=1\n"
              "pannel.playBtn x=10 y=20 gx=120 gy=90 scaleX=1 scaleY=1 rotation=45 alpha=0.5 visible=1\n"
              "pannel.playBtn.#0 x=0 y=0 gx=120 gy=90 scaleX=1 scaleY=1 rotation=0 alpha=1 visible=1\n"
              "pannel.#1 x=0 y=0 gx=100 gy=50 scaleX=1 scaleY=1 rotation=0 alpha=1 visible=0\n");
}

class FilesTest : public ScriptTest {
protected:
    void SetUp() override {
        // The process id and the test's name together give each test a folder of its own, also
        // when several run at once. It is not created here, so a step that writes into it has to
        // make the folders.
        dir = std::filesystem::temp_directory_path() /
              ("glimmer-driver-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(FilesTest, ShotWritesAPngOfTheDeviceScreen) {
    stage().setDeviceSize(640, 500);  // ratio 0.5, the stage 640 x 410 centred: 45 px above and below
    // The stage point 640,410 lands on pixel 640 * 0.5 = 320 across and 410 * 0.5 + 45 = 250 down,
    // which is the one read below; y = 20 falls in the band above the stage.
    stage().addChild(square("red", 640, 410, 200, 0xFF0000));
    std::string file = (dir / "shots" / "one.png").string();
    EXPECT_EQ(run("shot " + file + "\n"), 0) << err.str();
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> png(IMG_Load(file.c_str()), SDL_FreeSurface);
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 500);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_RGBA32, 0),
                                                            SDL_FreeSurface);
    auto px = [&](int x, int y) {
        // Pitch and not the width gives the distance between rows; with RGBA32 the first three
        // bytes are red, green and blue.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(320, 250), (std::array<int, 3>{255, 0, 0}));  // the square, in the middle
    EXPECT_NE(px(320, 20), (std::array<int, 3>{255, 0, 0}));    // the border above the stage
    // A folder that cannot be made: the step fails with its line.
    std::ofstream(dir / "blocker") << "a file, not a folder";
    EXPECT_EQ(run("wait 1\nshot " + (dir / "blocker" / "x.png").string() + "\n"), 1);
    EXPECT_NE(err.str().find("t.script:2: shot"), std::string::npos) << err.str();
}

TEST_F(FilesTest, DumpToAFileMatchesDumpToOutput) {
    stage().addChild(square("a", 1, 2));
    std::string file = (dir / "tree.txt").string();
    EXPECT_EQ(run("dump " + file + "\ndump\n"), 0);
    std::ifstream in(file);
    std::stringstream got;
    got << in.rdbuf();
    // Only the second dump goes to out, and nothing changes on the stage between the two, so the
    // texts have to be equal.
    EXPECT_EQ(got.str(), out.str());
    EXPECT_NE(got.str().find("a x=1 y=2"), std::string::npos);
}

}  // namespace

TEST_F(ScriptTest, ExpectFrameReadsATwoStateButton) {
    auto btn = make<Clip>();
    btn->setName("soundBtn");
    Clip::Frame on, off;
    on.children.push_back(make<Clip>());
    off.children.push_back(make<Clip>());
    btn->setFrames({on, off});
    stage().addChild(btn);
    // Frames are numbered from 1, and a clip that was not moved stands on the first.
    EXPECT_EQ(run("expect frame soundBtn 1\n"), 0);
    btn->gotoAndStop(2);
    EXPECT_EQ(run("expect frame soundBtn 1\n"), 1);
    EXPECT_EQ(run("expect frame soundBtn 2\n"), 0);
    EXPECT_EQ(run("expect frame nothing 2\n"), 1);
    // A frame that is not a number is refused with 2 when the text is checked; a wrong frame or an
    // unknown object is only noticed when the step runs and gives 1.
    EXPECT_EQ(run("expect frame soundBtn two\n"), 2);
}
