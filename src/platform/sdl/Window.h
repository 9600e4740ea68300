#pragma once
// The window and its frame loop: input in, frames at the frame rate on the real clock, drawing
// only when the display changed, and a blocking wait while nothing moves so an idle screen
// costs next to no CPU.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Render.h"
#include "platform/sdl/Script.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace glimmer {

class Runtime;
class Window {
public:
    struct Config {
        int width = 0, height = 0;  // the window's size out of full screen; 0: fits the desktop
        bool fullscreen = false;    // on the whole desktop; F11 switches
        std::string title = "Glimmerdell";
        std::string iconPath;       // a PNG for the title bar and task switcher
        bool hidden = false;        // benchmarks
        bool forceSoftware = false;
        // Run once the window is there and the stage has its size, before the renderer starts
        // (the longest part of opening): the first screen is made, and its pictures decode, meanwhile.
        std::function<void()> beforeRenderer;
    };
    struct Stats {
        uint64_t frames = 0;   // runtime frames run
        uint64_t draws = 0;    // frames drawn and presented
        uint64_t wakeups = 0;  // loop iterations
    };

    // How the window's renderer draws: a screen whose new pictures are still being read stays
    // on the last frame a few frames, so no frame waits long for them.
    static Renderer::Limits rendererLimits();

    explicit Window(Runtime& rt);
    ~Window();
    Window(const Window&) = delete;

    // SDL video must be initialised. False with the platform's message when no window opens.
    bool open(const Config& c, std::string* error);

    // Until the app exits or the window is closed.
    void run();
    // Real time passes (script waits) / this many more frames run.
    void runFor(double ms);
    void runFrames(int n);
    // Draws and presents now, whatever the generation.
    void present();

    bool closed() const;
    bool fullscreen() const;
    void setFullscreen(bool on);
    bool accelerated() const { return accelerated_; }
    std::string rendererName() const;
    const Stats& stats() const { return stats_; }
    SDL_Window* sdlWindow() const { return win_; }
    SDL_Renderer* sdlRenderer() const { return ren_; }

    // One input or window event, as the loop hands it over (tests, embedders).
    void handle(const SDL_Event& e);

private:
    void loop(const std::function<bool()>& done, int64_t deadline, bool paced);
    int64_t clock() const;
    uint32_t cacheFormat() const;
    void resized();
    // A frame that changes nothing on the screen is not drawn, unless forced.
    void draw(bool force = false);
    // The screen's pixels are lost or stale: the next frame draws whatever it plans.
    void redraw();
    int fingerId(int64_t sdlFinger, bool down);
    Point toStage(double winX, double winY) const;

    Runtime& rt_;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool accelerated_ = false;
    bool quit_ = false;
    bool firstFrame_ = true;
    bool redraw_ = true;
    uint64_t drawnGeneration_ = ~0ull;
    int64_t clockBase_ = 0;   // runtime time = SDL ticks + base
    double nextFrame_ = 0;
    std::map<int64_t, int> fingers_;
    int windowW_ = 1280, windowH_ = 820;  // the size to come back to from full screen
    Stats stats_;
};

// Steps of a script run against the real window: waits take real time while it draws.
class WindowScriptHost : public ScriptHost {
public:
    explicit WindowScriptHost(Window& w) : w_(w) {}
    void wait(double ms) override { w_.runFor(ms); }
    void frames(int n) override { w_.runFrames(n); }
    bool stopped() override { return w_.closed(); }

private:
    Window& w_;
};

}  // namespace glimmer
