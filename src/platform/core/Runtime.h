#pragma once
// One frame loop for the window, the headless driver and the tests: the clock, the timers, the
// tweens, frame listeners, clip playback and the random sources. One thread; nothing is
// locked.
//
// Two streams of chance: random() deals the game (levels, shuffles, answers) and effects()
// feeds what only decorates (particles, sparkle). Effects draw every frame, so a machine that
// shows fewer frames would otherwise deal different levels for the same seed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Stage.h"
#include "platform/core/Tween.h"

namespace glimmer {

class Library;
class Clip;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;

    // The runtime of this process (the last one constructed and still alive).
    static Runtime& get();
    static bool exists();

    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }
    Random& random() { return random_; }
    Random& effects() { return effects_; }
    // Both streams from one seed, each its own sequence.
    void seed(uint64_t seed);
    Stage& stage() { return *stage_; }
    std::shared_ptr<Stage> stagePtr() { return stage_; }
    Library& library();
    void setLibrary(std::shared_ptr<Library> lib);

    int64_t now() const { return scheduler_.now(); }
    double frameRate() const { return fps_; }
    void setFrameRate(double fps);
    double frameMs() const { return 1000.0 / fps_; }
    uint64_t frameCount() const { return frames_; }

    // One display frame at time t: due timers (each at its own time), frame listeners, clip
    // playback, tweens, then the per-frame hooks (HTTP pump, sound completions).
    void frame(int64_t t);
    // Virtual time: step whole frames covering `ms`.
    void advance(double ms);
    void advanceFrames(int n);

    // Work the platform does every frame (services pumps), owned by `owner`.
    void onFrameHook(std::weak_ptr<void> owner, std::function<void()> fn);

    // Anything scheduled or moving: the window loop may sleep when nothing is.
    bool busy() const;

    // Bookkeeping used by display objects.
    void registerFrameListener(DisplayObject* o);
    void registerPlaying(DisplayObject* c);
    void unregister(DisplayObject* o);
    size_t frameListenerCount() const;
    // Objects with a live frame listener.
    std::vector<DisplayObject*> frameListenerObjects() const;

private:
    Scheduler scheduler_;
    Tweens tweens_;
    Random random_;
    Random effects_{0x5DEECE66Dull};
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<Library> library_;
    double fps_ = 60;
    double frameDebt_ = 0;
    double vtime_ = -1;
    uint64_t frames_ = 0;
    // Raw pointers, dropped by the objects' destructors.
    std::vector<DisplayObject*> frameListeners_;
    std::vector<DisplayObject*> playing_;
    struct Hook {
        std::weak_ptr<void> owner;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    Runtime* previous_ = nullptr;
};

}  // namespace glimmer
