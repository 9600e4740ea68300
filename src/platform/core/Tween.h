#pragma once
// The app's tween library: moves, scales and fades over a time in seconds, with easing, delay
// and a completion callback. A tween is bound to its target and dies with it; a new tween of
// a property replaces the running one of that property.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace glimmer {

class DisplayObject;
class Scheduler;

namespace ease {
using Fn = double (*)(double);
double linear(double t);
double quadIn(double t);
double quadOut(double t);
double quadInOut(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
double backOut(double t);
double elasticOut(double t);
double bounceOut(double t);
double sineInOut(double t);
}  // namespace ease

struct TweenProps {
    std::optional<double> x, y, scaleX, scaleY, alpha, rotation;
    double delay = 0;  // seconds
    ease::Fn easing = ease::quadOut;
    std::function<void()> onComplete;
    // Also called each step (the slider's fling follows the list).
    std::function<void()> onUpdate;
};

class Tweens {
public:
    using TweenId = uint64_t;
    TweenId to(const std::shared_ptr<DisplayObject>& target, double seconds, TweenProps p);
    // A bare delay with a callback, owned by `owner`.
    TweenId delayedCall(double seconds, std::weak_ptr<void> owner, std::function<void()> fn);
    void kill(TweenId id);
    void killTweensOf(const DisplayObject* target);
    // Stop every running tween of the app; none completes.
    void killAll();
    bool isTweening(const DisplayObject* target) const;
    size_t count() const;

    // Advance to time t (ms); the runtime calls this every frame.
    void update(int64_t nowMs);
    void setNow(int64_t nowMs) { now_ = nowMs; }
    // Tweens then start at the clock's now: one started by a timer begins at that timer's own
    // time, not at the frame before it.
    void setClock(const Scheduler* clock) { clock_ = clock; }
    bool active() const { return !tweens_.empty(); }
    // Targets of running tweens.
    std::vector<std::shared_ptr<DisplayObject>> targets() const;

private:
    struct Prop {
        int which;
        double from, to;
    };
    struct Tween {
        TweenId id;
        std::weak_ptr<DisplayObject> target;
        std::weak_ptr<void> owner;
        bool hasOwner;
        const DisplayObject* raw;
        int64_t start;
        double duration;  // ms
        bool started = false;
        std::vector<Prop> props;
        TweenProps opts;
        bool dead = false;
    };
    std::vector<std::shared_ptr<Tween>> tweens_;
    int64_t startTime() const;
    int64_t now_ = 0;
    const Scheduler* clock_ = nullptr;
    TweenId nextId_ = 1;
};

}  // namespace glimmer
