/*
 * Drives a Window and its Runtime with hand-made SDL events given to handle(), or by running the
 * loop for a number of frames, for a time or until it closes. The effect is then read from the
 * stage, from listeners that write to the test's locals, or from the window's counters. The
 * fixture opens an 800 x 1000 window before each of its tests and closes it before the SDL
 * subsystems go. Tests of the start-up itself open a window with their own configuration, and the
 * frame pump test needs only a Runtime.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "DriverFixture.h"
#include "platform/base/Trace.h"
#include "platform/sdl/Main.h"
#include "platform/sdl/Window.h"

using namespace glimmer;
using drivertest::square;

namespace {

// A real window on SDL's dummy video driver: the loop, the input mapping and the drawing
// are the ones a desktop runs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver when the video subsystem starts, so the variable has to be
        // set before SDL_InitSubSystem.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
        // At 240 frames a second a frame lasts about 4.2 ms, which keeps the tests that count
        // frames short.
        rt.setFrameRate(240);
        win = std::make_unique<Window>(rt);
        Window::Config c;
        c.width = 800;
        c.height = 1000;  // ratio 0.625: the stage is 800 x 512.5, centred 243.75 px down
        std::string err;
        ASSERT_TRUE(win->open(c, &err)) << err;
    }
    void TearDown() override {
        // The window has to go while the video subsystem is still up, because its SDL handles end
        // with that subsystem.
        win.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }

    // SDL_Event is a union: motion and button events keep their device id and position in
    // different members, so the type decides which one is filled.
    SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x, e.button.y = y;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window, 0 to 1, not as pixels: x = 0.25 on
    // the 800 px window is pixel 200.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }
    // Only the scancode is filled in; the zeroed repeat field makes this a first press.
    SDL_Event keyDown(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        return e;
    }
    SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    // Declared before the window, which is built on it, so it also outlives the window when
    // members are destroyed in reverse order.
    Runtime rt;
    std::unique_ptr<Window> win;
};

TEST_F(WindowTest, TheStageIsLaidOutOnTheWindow) {
    EXPECT_EQ(rt.stage().deviceWidth(), 800);
    EXPECT_EQ(rt.stage().deviceHeight(), 1000);
    EXPECT_DOUBLE_EQ(rt.stage().ratio(), 0.625);
    // The stage learns the new size only from the queued window events, so they must be polled and
    // handled first. The ratio is then min(1280 / 1280, 410 / 820) = 0.5, and the 640 px wide
    // stage leaves (1280 - 640) / 2 = 320 px on each side.
    SDL_SetWindowSize(win->sdlWindow(), 1280, 410);
    SDL_Event e;
    while (SDL_PollEvent(&e)) win->handle(e);
    EXPECT_EQ(rt.stage().deviceWidth(), 1280);
    EXPECT_DOUBLE_EQ(rt.stage().ratio(), 0.5);
    EXPECT_DOUBLE_EQ(rt.stage().offsetX(), 320);
}

TEST_F(WindowTest, MouseClicksArriveInStageUnits) {
    auto btn = square("btn", 640, 410, 100);
    rt.stage().addChild(btn);
    std::vector<Point> clicks;
    btn->on(ev::Click, [&](Event& e) { clicks.push_back({e.stageX, e.stageY}); });
    // Device (400, 500) is the stage's centre.
    win->handle(mouse(SDL_MOUSEBUTTONDOWN, 400, 500));
    win->handle(mouse(SDL_MOUSEBUTTONUP, 400, 500));
    ASSERT_EQ(clicks.size(), 1u);
    // Device to stage takes off the offset and divides by the ratio: 400 / 0.625 = 640 and (500 -
    // 243.75) / 0.625 = 410.
    EXPECT_NEAR(clicks[0].x, 640, 1e-9);
    EXPECT_NEAR(clicks[0].y, 410, 1e-9);
    // Touch-made mouse events and other buttons are not taps: fingers arrive on their own.
    win->handle(mouse(SDL_MOUSEBUTTONDOWN, 400, 500, SDL_TOUCH_MOUSEID));
    win->handle(mouse(SDL_MOUSEBUTTONUP, 400, 500, SDL_TOUCH_MOUSEID));
    win->handle(mouse(SDL_MOUSEBUTTONDOWN, 400, 500, 0, SDL_BUTTON_RIGHT));
    win->handle(mouse(SDL_MOUSEBUTTONUP, 400, 500, 0, SDL_BUTTON_RIGHT));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(WindowTest, FingersBecomePointerIdsOfTheirOwn) {
    std::vector<std::string> seen;
    auto log = [&](const char* what) {
        // The label is copied because the parameter is gone once log() returns, while the list is
        // shared by reference between the three listeners.
        return [&, what](Event& e) {
            std::ostringstream s;
            s << what << e.pointerId << "@" << e.stageX << "," << e.stageY;
            seen.push_back(s.str());
        };
    };
    rt.stage().on(ev::TouchDown, log("down"), true);
    rt.stage().on(ev::PointerMove, log("move"), true);
    rt.stage().on(ev::TouchUp, log("up"), true);
    win->handle(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f));
    // 0.24375 of 1000 px is 243.75, exactly the stage's top edge, so this finger lands on 0,0.
    win->handle(finger(SDL_FINGERDOWN, 42, 0.0f, 0.24375f));
    win->handle(finger(SDL_FINGERMOTION, 9001, 0.25f, 0.5f));
    win->handle(finger(SDL_FINGERUP, 9001, 0.25f, 0.5f));
    win->handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));  // the freed id is used again
    win->handle(finger(SDL_FINGERMOTION, 555, 0.5f, 0.5f));  // never went down: ignored
    // SDL's finger ids never show: the first finger down gets 1, the second 2. Lifting finger 9001
    // frees 1 for finger 7 while 42 still holds 2.
    std::vector<std::string> want{"down1@640,410", "down2@0,0", "move1@320,410", "up1@320,410", "down1@640,410"};
    EXPECT_EQ(seen, want);
}

TEST_F(WindowTest, EscapeAndTheBackKeyAreBackAndItsDefaultEndsTheLoop) {
    std::vector<int> keys;
    bool allowExit = false;
    rt.stage().on(ev::KeyDown, [&](Event& e) {
        keys.push_back(e.keyCode);
        // Preventing the default is what keeps the window open during the first half of the test.
        if (!allowExit) e.preventDefault();
    });
    win->handle(keyDown(SDL_SCANCODE_ESCAPE));
    win->handle(keyDown(SDL_SCANCODE_AC_BACK));
    win->handle(keyDown(SDL_SCANCODE_A));
    // A held key sends further key downs marked as repeats; this one must add nothing to the list,
    // which stays at three entries.
    SDL_Event repeat = keyDown(SDL_SCANCODE_ESCAPE);
    repeat.key.repeat = 1;
    win->handle(repeat);
    EXPECT_EQ(keys, (std::vector<int>{key::Back, key::Back, key::Other}));
    EXPECT_FALSE(win->closed());
    allowExit = true;
    win->handle(keyDown(SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(win->closed());
    win->run();  // returns at once: the app has asked to exit
}

TEST_F(WindowTest, FocusChangesDeactivateAndActivateOnce) {
    std::string seen;
    rt.stage().on(ev::Deactivate, [&](Event&) { seen += "off "; });
    rt.stage().on(ev::Activate, [&](Event&) { seen += "on "; });
    // Losing focus and going to the background both mean inactive, and either return means active.
    // Only a change of state is announced, so four events give two calls.
    win->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    win->handle(bg);  // already inactive
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    win->handle(fg);
    win->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(seen, "off on ");
}

TEST_F(WindowTest, F11SwitchesFullScreenAndBackToTheWindowsSize) {
    EXPECT_FALSE(win->fullscreen());
    int backs = 0;
    rt.stage().on(ev::KeyDown, [&](Event& e) { backs += e.keyCode == key::Back; });
    win->handle(keyDown(SDL_SCANCODE_F11));
    EXPECT_TRUE(win->fullscreen());
    // The size change comes back as queued events, which have to be handled before the next F11
    // and before the stage's size is read.
    SDL_Event e;
    while (SDL_PollEvent(&e)) win->handle(e);
    win->handle(keyDown(SDL_SCANCODE_F11));
    while (SDL_PollEvent(&e)) win->handle(e);
    EXPECT_FALSE(win->fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(win->sdlWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 1000);
    EXPECT_EQ(rt.stage().deviceWidth(), 800);
    // F11 is the window's own key: the game never hears it as BACK.
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(rt.stage().exitRequested());
}

TEST(WindowStart, FullScreenOrAWindowAsConfiguredWithTheIcon) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (bool full : {true, false}) {
        Runtime rt;
        Window win(rt);
        Window::Config c;
        c.fullscreen = full;
        c.iconPath = std::string(GLIMMER_TEST_BUILD_DIR) + "/assets/icons/128.png";
        std::string err;
        // The trace history is shared by the whole process, so only the lines added from this
        // point on are searched.
        size_t mark = Trace::get().history().size();
        ASSERT_TRUE(win.open(c, &err)) << err;
        EXPECT_EQ(win.fullscreen(), full);
        EXPECT_TRUE(SDL_GetWindowFlags(win.sdlWindow()) & SDL_WINDOW_RESIZABLE);
        // An icon that loads leaves no trace line about it.
        auto& h = Trace::get().history();
        for (size_t i = mark; i < h.size(); ++i)
            EXPECT_EQ(h[i].value("text", "").find("no icon"), std::string::npos) << h[i].dump();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

TEST(WindowStart, TheFirstScreenIsMadeOnTheWindowsSizeBeforeTheRendererStarts) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    Runtime rt;
    Window win(rt);
    Window::Config c;
    c.width = 640, c.height = 410;
    int calls = 0, w = 0, h = 0;
    // Starts as true so that a callback that never ran, or ran too late, fails the check below.
    bool rendererThen = true;
    // Runs inside open(), once the stage has the window's size but while sdlRenderer() is still
    // null. What it adds to the stage must survive the rest of the opening.
    c.beforeRenderer = [&] {
        ++calls;
        w = rt.stage().deviceWidth(), h = rt.stage().deviceHeight();
        rendererThen = win.sdlRenderer() != nullptr;
        rt.stage().addChild(square("first", 320, 205, 100));
    };
    std::string err;
    ASSERT_TRUE(win.open(c, &err)) << err;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 410);
    EXPECT_FALSE(rendererThen);
    EXPECT_EQ(rt.stage().deviceWidth(), 640) << "kept once the renderer is up";
    EXPECT_EQ(rt.stage().numChildren(), 1);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

TEST_F(WindowTest, AQuitEventEndsTheLoop) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    // Queued rather than handed to handle(), so run() has to fetch it itself; otherwise the loop
    // would not return.
    SDL_PushEvent(&q);
    win->run();
    EXPECT_TRUE(win->closed());
    // Closing the window and the app asking to exit are separate states; a quit event sets only
    // the first.
    EXPECT_FALSE(rt.stage().exitRequested());
}

TEST_F(WindowTest, AnUnchangedScreenIsNotDrawnAgain) {
    auto box = square("box", 640, 410);
    rt.stage().addChild(box);
    win->runFrames(5);
    EXPECT_EQ(win->stats().frames, 5u);
    // Frames and draws are counted apart: five frames need one draw, the move adds one for the
    // next three, and four frames of rotation add four, 6 in all.
    EXPECT_EQ(win->stats().draws, 1u);
    box->setX(700);
    win->runFrames(3);
    EXPECT_EQ(win->stats().draws, 2u);
    // Something that moves every frame is drawn every frame.
    box->onOwned(ev::EnterFrame, box, [raw = box.get()](Event&) { raw->setRotation(raw->rotation() + 1); });
    win->runFrames(4);
    EXPECT_EQ(win->stats().draws, 6u);
}

TEST_F(WindowTest, AnIdleLoopSleepsUntilTheNextTimer) {
    rt.stage().addChild(square("box", 640, 410));
    win->runFrames(1);
    int fired = 0;
    rt.stage().after(50, [&] { ++fired; });
    uint64_t wakeups = win->stats().wakeups;
    win->runFor(150);
    EXPECT_EQ(fired, 1);
    // Asleep between the timer and the end of the wait: a few wakeups, not one per frame.
    EXPECT_LT(win->stats().wakeups - wakeups, 10u);
}

TEST_F(WindowTest, AScriptRunsAgainstTheWindow) {
    auto btn = square("playBtn", 640, 410, 100);
    rt.stage().addChild(btn);
    int taps = 0;
    btn->on(ev::Click, [&](Event&) { ++taps; });
    WindowScriptHost host(*win);
    std::istringstream in("frames 2\ntap playBtn\nwait 20\nexpect visible playBtn\nexpect missing closeBtn\n");
    ScriptEnv env;
    env.host = &host;
    uint64_t frames = win->stats().frames;
    // The script's lines run in order against the live window, and 0 means that each expectation
    // held. The wait may run frames of its own, hence at least 2 below.
    EXPECT_EQ(runScript(rt, in, env), 0);
    EXPECT_EQ(taps, 1);
    EXPECT_GE(win->stats().frames - frames, 2u);
}

TEST(FramePumps, RunEachFrameWhileTheirOwnerLives) {
    Runtime rt;
    rt.onFrameHook({}, runFramePumps);
    auto owner = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    int runs = 0;
    // A pump is a pair: the work done each frame, and how many milliseconds the loop may sleep
    // before it is needed again. Passing the owner does not keep it alive.
    addFramePump(owner, FramePump{[&] { ++runs; }, [] { return 250.0; }});
    addFramePump(other, FramePump{[] {}, [] { return 40.0; }});
    rt.advanceFrames(3);
    EXPECT_EQ(runs, 3);
    // The shortest wait among the living pumps wins: 40 of 250 and 40, then 250 once the other
    // owner is gone, and a negative value when no pump is left.
    EXPECT_EQ(framePumpWakeMs(), 40.0);
    other.reset();
    EXPECT_EQ(framePumpWakeMs(), 250.0);
    owner.reset();
    rt.advanceFrames(3);
    EXPECT_EQ(runs, 3);
    EXPECT_LT(framePumpWakeMs(), 0);
}

}  // namespace
