/*
 * Opens an SDL window with a renderer, passes its input to the stage and runs runtime frames on
 * the real clock. The loop works out when it next has to wake, sleeps in SDL's event wait, hands
 * events to handle, runs a frame once one is due and draws if the display has changed since the
 * last drawing. drawnGeneration_ ties these together: while it differs from the display's
 * generation, the loop keeps to the frame rate instead of sleeping. open must have succeeded
 * before events are handled or the loop is run, as both rely on the window and renderer it makes.
 */
#include "platform/sdl/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/Trace.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Main.h"

namespace glimmer {

// Shared by open and the device reset, so a renderer made anew draws under the same limits as the
// first.
Renderer::Limits Window::rendererLimits() {
    Renderer::Limits l;
    l.holdMs = 200;
    return l;
}

Window::Window(Runtime& rt) : rt_(rt) {}

Window::~Window() {
    renderer_.reset();  // textures go before their renderer
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
}

bool Window::open(const Config& c, std::string* error) {
    // Both hints are set before the window and its textures exist, since SDL reads the scale
    // quality when it creates a texture. The second makes Android's back button arrive as a key
    // event, which handle passes on as key::Back.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | (c.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_DisplayMode mode;
    // mode is filled only on success, so it is read only under this flag. With neither a
    // configured size nor a known desktop, the member defaults stay.
    const bool desktopKnown = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (c.width > 0 && c.height > 0) {
        windowW_ = c.width, windowH_ = c.height;
    } else if (desktopKnown) {
        // The stage's own shape, as large as fits in most of the desktop.
        double s = std::min(mode.w * 0.9 / 1280.0, mode.h * 0.9 / 820.0);
        // A desktop of 1920 by 1080 gives the smaller scale 972 / 820, about 1.185, and so a
        // window 1517 wide and about 972 high. The lower limits keep the same shape on a tiny
        // desktop.
        windowW_ = std::max(320, int(1280 * s)), windowH_ = std::max(205, int(820 * s));
    }
    int w = windowW_, h = windowH_;
    if (c.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Only the local size becomes the desktop's; windowW_ and windowH_ keep the size for
        // leaving full screen.
        if (desktopKnown) w = mode.w, h = mode.h;
    }
    win_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    if (!c.iconPath.empty()) {
        // The icon is optional: a picture that does not load is traced, and opening goes on.
        if (SDL_Surface* icon = IMG_Load(c.iconPath.c_str())) {
            SDL_SetWindowIcon(win_, icon);
            SDL_FreeSurface(icon);
        } else {
            trace("window: no icon from " + c.iconPath + ": " + IMG_GetError());
        }
    }
    if (c.beforeRenderer) {
        // There is no renderer to ask for its output size yet, so the pixel size comes from the
        // window. resized() below settles it once the renderer exists.
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(win_, &pw, &ph);
        if (pw > 0 && ph > 0) rt_.stage().setDeviceSize(pw, ph);
        c.beforeRenderer();
    }
    // Synced to the display where it has a refresh: no tearing, and a frame never runs ahead.
    if (!c.forceSoftware) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Each attempt runs only while ren_ is still null: accelerated with sync, accelerated without
    // it, then software. forceSoftware goes straight to the last.
    if (!ren_ && !c.forceSoftware) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_ACCELERATED);
    if (!ren_) {
        if (!c.forceSoftware) trace(std::string("window: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!ren_) {
        if (error) *error = SDL_GetError();
        SDL_DestroyWindow(win_);
        // Cleared so that the destructor does not destroy the window a second time.
        win_ = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    // Taken from the renderer actually obtained, and before cacheFormat() is called below, which
    // depends on it. If the query fails it stays false.
    if (SDL_GetRendererInfo(ren_, &info) == 0) accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    renderer_ = std::make_unique<Renderer>(ren_, rendererLimits());
    renderer_->setLayerCache(true, cacheFormat(), accelerated_);
    // Makes clock() carry on from the runtime's own time: at runtime 5000 and 1200 ticks the base
    // is 3800. Without it the first frame would see a jump in time.
    clockBase_ = rt_.now() - int64_t(SDL_GetTicks64());
    nextFrame_ = double(clock());
    resized();
    Trace::get().record("window", {{"event", "open"}, {"renderer", rendererName()}, {"accelerated", accelerated_},
                                   {"w", rt_.stage().deviceWidth()}, {"h", rt_.stage().deviceHeight()}});
    return true;
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    if (ren_ && SDL_GetRendererInfo(ren_, &info) == 0) return info.name;
    return "";
}

uint32_t Window::cacheFormat() const {
    // Drawn in software, the cache blends as the window's own surface does only in its format.
    return accelerated_ ? 0 : SDL_GetWindowPixelFormat(win_);
}

int64_t Window::clock() const { return int64_t(SDL_GetTicks64()) + clockBase_; }

bool Window::closed() const { return quit_ || rt_.stage().exitRequested(); }

bool Window::fullscreen() const { return (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(win_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        trace(std::string("window: full screen not switched: ") + SDL_GetError());
        return;
    }
    if (!on) {
        // A window opened in full screen was created at the desktop's size and has no smaller one
        // to return to, so the size is set explicitly.
        SDL_SetWindowSize(win_, windowW_, windowH_);
        SDL_SetWindowPosition(win_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    resized();
    redraw();
    Trace::get().record("window", {{"event", "fullscreen"}, {"on", on}});
}

void Window::resized() {
    int w = 0, h = 0;
    // Output pixels are preferred, as they can outnumber window points on a dense display. The
    // window's size stands in when the query fails or gives nothing.
    if (SDL_GetRendererOutputSize(ren_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(win_, &w, &h);
    // One resize can arrive as several events, and the stage is told only when the size differs.
    if (w != rt_.stage().deviceWidth() || h != rt_.stage().deviceHeight()) rt_.stage().setDeviceSize(w, h);
}

Point Window::toStage(double winX, double winY) const {
    // Mouse positions are in window points; the stage is laid out in output pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
    Stage& s = rt_.stage();
    // With 1280 points across 2560 pixels, a mouse at x = 100 becomes device x = 200 before it is
    // turned into stage units. The lower limit of 1 prevents division by zero.
    return s.deviceToStage(winX * s.deviceWidth() / std::max(1, ww), winY * s.deviceHeight() / std::max(1, wh));
}

// Maps SDL's 64-bit finger ids to small pointer ids. A known finger keeps its id until it lifts; a
// move or lift from a finger that never went down here gives -1, and handle ignores it.
int Window::fingerId(int64_t sdlFinger, bool down) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    if (!down) return -1;
    // The mouse is pointer 0; fingers take the smallest free id from 1.
    int id = 1;
    // With 1 and 3 in use, 1 is found taken and 2 is free. The break leaves before the increment,
    // so id is still the free one.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : fingers_)
            if (v == id) taken = true;
        if (!taken) break;
    }
    fingers_[sdlFinger] = id;
    return id;
}

void Window::handle(const SDL_Event& e) {
    Stage& stage = rt_.stage();
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_RENDER_TARGETS_RESET:
            // Here the textures survive but what was drawn into them is lost, so dropping the
            // cached layers is enough.
            renderer_->dropLayerCache();
            redraw();
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone with the device: start the cache afresh.
            renderer_ = std::make_unique<Renderer>(ren_, rendererLimits());
            renderer_->setLayerCache(true, cacheFormat(), accelerated_);
            redraw();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // Losing focus and going to the background can both be reported for one switch; the
            // check lets only the first reach the stage.
            if (stage.active()) stage.deactivate();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (!stage.active()) stage.activate();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: resized(); break;
                case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (stage.active()) stage.deactivate();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!stage.active()) stage.activate();
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also sends mouse events made from touches. Without this test one finger would
            // press twice, as pointer 0 and under its own id.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            {
                Point p = toStage(e.button.x, e.button.y);
                if (e.type == SDL_MOUSEBUTTONDOWN) stage.pointerDown(0, p.x, p.y);
                else stage.pointerUp(0, p.x, p.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            {
                Point p = toStage(e.motion.x, e.motion.y);
                stage.pointerMove(0, p.x, p.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = fingerId(int64_t(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // Finger positions are fractions of the touched window.
            Point p = stage.deviceToStage(e.tfinger.x * float(stage.deviceWidth()), e.tfinger.y * float(stage.deviceHeight()));
            if (e.type == SDL_FINGERDOWN) {
                stage.pointerDown(id, p.x, p.y);
            } else if (e.type == SDL_FINGERMOTION) {
                stage.pointerMove(id, p.x, p.y);
            } else {
                // The id is free from here on, and the next finger to go down may take it.
                fingers_.erase(int64_t(e.tfinger.fingerId));
                stage.pointerUp(id, p.x, p.y);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A held key counts once; otherwise F11 would flip the window back and forth, and Back
            // would be sent again and again.
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                setFullscreen(!fullscreen());
            } else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                // A default action that ran means the app exits; the stage has asked for it.
                stage.keyDown(key::Back);
            } else {
                stage.keyDown(key::Other);
            }
            break;
        default: break;
    }
}

void Window::redraw() {
    // Both marks are needed: the generation keeps the loop awake and makes it call draw, and the
    // flag makes draw go ahead even when the plan says nothing changed.
    drawnGeneration_ = ~0ull;
    redraw_ = true;
}

void Window::draw(bool force) {
    force = force || redraw_;
    // Wait and Hold return without updating drawnGeneration_, so the loop stays at the frame rate
    // and asks again after the next frame. Same does update it, which lets the loop sleep although
    // nothing was drawn.
    switch (renderer_->planStage(rt_.stage(), clock())) {
        case Renderer::Plan::Wait:
            // Only particles moved: they are drawn at the next frame, at half the frame rate.
        case Renderer::Plan::Hold:
            // What changed is being made ready: it is drawn at a later frame.
            if (!force) return;
            break;
        case Renderer::Plan::Same:
            if (!force) {
                drawnGeneration_ = displayGeneration();
                return;
            }
            break;
        case Renderer::Plan::Draw: break;
    }
    redraw_ = false;
    renderer_->drawPlanned();
    SDL_RenderPresent(ren_);
    renderer_->sweep(clock());
    drawnGeneration_ = displayGeneration();
    ++stats_.draws;
    if (firstFrame_) {
        firstFrame_ = false;
        Trace::get().record("window", {{"event", "firstFrame"}, {"ticks", SDL_GetTicks64()}});
    }
}

void Window::present() { draw(true); }

// Ends when the window closes, done() is true or the clock reaches deadline; a negative deadline
// means none. paced keeps frames coming at the frame rate even on a still screen.
void Window::loop(const std::function<bool()>& done, int64_t deadline, bool paced) {
    const double inf = 1e18;
    while (!closed() && !done()) {
        ++stats_.wakeups;
        double now = double(clock());
        bool moving = paced || rt_.busy() || displayGeneration() != drawnGeneration_;
        double wake;
        if (moving) {
            wake = nextFrame_;
        } else {
            // Nothing moves: sleep until a timer is due or a service wants the loop.
            wake = inf;
            int64_t due = rt_.scheduler().nextDue();
            // A timer that is already due still waits for nextFrame_, because no frame runs before
            // then and waking earlier would only turn the loop.
            if (due >= 0) wake = std::max(double(due), nextFrame_);
            double pump = framePumpWakeMs();
            if (pump >= 0) wake = std::min(wake, std::max(now + pump, nextFrame_));
        }
        // Textures left off a still screen are freed on time, not when it next draws.
        if (int64_t sweep = renderer_->nextSweep(); sweep >= 0) wake = std::min(wake, double(sweep));
        if (deadline >= 0) wake = std::min(wake, double(deadline));
        SDL_Event e;
        bool got = false;
        // Nothing is scheduled at all, so only an event can end the sleep.
        if (wake >= inf) {
            got = SDL_WaitEvent(&e) != 0;
        } else {
            // Rounded up, because 0.4 ms cut to 0 would keep the loop spinning until the time
            // came. When the time has passed there is no wait, and events are only polled. A wait
            // longer than an int can hold is cut short, and the loop then works it out again.
            double ms = std::ceil(wake - now);
            if (ms > 0) got = SDL_WaitEventTimeout(&e, int(std::min<double>(ms, INT_MAX))) != 0;
        }
        // This event and the rest of the queue are handled before the frame, so the frame sees all
        // input that has arrived.
        if (got) handle(e);
        while (!closed() && SDL_PollEvent(&e)) handle(e);
        if (closed()) break;
        now = double(clock());
        if (int64_t sweep = renderer_->nextSweep(); sweep >= 0 && now >= double(sweep)) renderer_->sweep(int64_t(now));
        // An event can end the sleep early; its input is already with the stage, but the frame
        // still waits for its time.
        if (now >= nextFrame_) {
            rt_.frame(int64_t(now));
            ++stats_.frames;
            // Added to the due time, not to now, so small delays do not build up. With 25 ms
            // frames, one due at 1000 and run at 1010 is followed by one at 1025; run at 5000, the
            // next is at 5025.
            nextFrame_ += rt_.frameMs();
            // After a sleep or a slow frame, frames start over from now rather than catch up.
            if (nextFrame_ < now) nextFrame_ = now + rt_.frameMs();
            if (displayGeneration() != drawnGeneration_) draw();
        }
        if (deadline >= 0 && clock() >= deadline) break;
    }
}

void Window::run() {
    loop([] { return false; }, -1, false);
}

void Window::runFor(double ms) {
    // The same instant is used twice: done() ends the loop, and the deadline wakes it from a sleep
    // to find that out. A negative time counts as 0 and runs no frame.
    int64_t end = clock() + int64_t(std::llround(std::max(0.0, ms)));
    loop([&] { return clock() >= end; }, end, false);
}

void Window::runFrames(int n) {
    // Counted from the frames already run: after 100, a call for 5 ends at 105.
    uint64_t target = stats_.frames + uint64_t(std::max(0, n));
    // A frame that draws nothing still counts: the loop runs at the frame rate meanwhile.
    loop([&] { return stats_.frames >= target; }, -1, true);
}

}  // namespace glimmer
