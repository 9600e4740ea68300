/*
 * Tweens and delayed calls are entries of one list that update() steps through with the frame
 * time. to() and delayedCall() only queue an entry; its start values are read, its properties set
 * and its callbacks run inside update(). Killing just marks an entry dead, and the end of update()
 * removes it, so callbacks may start or kill tweens in the middle of a pass. Callers give seconds,
 * while the list works in milliseconds.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Display.h"
#include "platform/core/Scheduler.h"

namespace glimmer {

namespace ease {
double linear(double t) { return t; }
double quadIn(double t) { return t * t; }
double quadOut(double t) { return t * (2 - t); }
double quadInOut(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
double cubicIn(double t) { return t * t * t; }
double cubicOut(double t) { double u = t - 1; return u * u * u + 1; }
double cubicInOut(double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
// Overshoots before settling: at t = 0.5 it already gives about 1.088.
double backOut(double t) { const double s = 1.70158; double u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
double elasticOut(double t) {
    // The formula gives about 1.0005 at t = 1, so the ends are returned exactly.
    if (t <= 0 || t >= 1) return t;
    return std::pow(2, -10 * t) * std::sin((t - 0.075) * (2 * M_PI) / 0.3) + 1;
}
// Four parabolas that meet at 1, with low points of 0, 0.75, 0.9375 and 0.984375; each branch
// shifts t to the middle of its own arc.
double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double sineInOut(double t) { return -(std::cos(M_PI * t) - 1) / 2; }
}  // namespace ease

namespace {
// The order must match the opts array in Tweens::to(), whose index becomes Prop::which.
enum { PX, PY, PSX, PSY, PA, PR };
double get(const DisplayObject& o, int w) {
    switch (w) {
        case PX: return o.x();
        case PY: return o.y();
        case PSX: return o.scaleX();
        case PSY: return o.scaleY();
        case PA: return o.alpha();
        default: return o.rotation();
    }
}
void set(DisplayObject& o, int w, double v) {
    switch (w) {
        case PX: o.setX(v); break;
        case PY: o.setY(v); break;
        case PSX: o.setScaleX(v); break;
        case PSY: o.setScaleY(v); break;
        case PA: o.setAlpha(v); break;
        default: o.setRotation(v); break;
    }
}
}  // namespace

// now_ is the time of the last update. With that at 1000 and the clock at 1010, a tween starts at
// 1010; a clock that lags behind cannot move the start back.
int64_t Tweens::startTime() const { return clock_ ? std::max(now_, clock_->now()) : now_; }

Tweens::TweenId Tweens::to(const std::shared_ptr<DisplayObject>& target, double seconds, TweenProps p) {
    // Ids count up from 1, so 0 can stand for "no tween".
    if (!target) return 0;
    auto t = std::make_shared<Tween>();
    t->id = nextId_++;
    t->target = target;
    t->hasOwner = false;
    // Kept only to compare identity and to tell tweens from delayed calls; it is not dereferenced,
    // as the object may be gone.
    t->raw = target.get();
    t->start = startTime() + int64_t(std::llround(p.delay * 1000));
    t->duration = std::max(0.0, seconds * 1000);
    const std::optional<double>* opts[] = {&p.x, &p.y, &p.scaleX, &p.scaleY, &p.alpha, &p.rotation};
    for (int w = 0; w < 6; ++w)
        if (*opts[w]) t->props.push_back({w, 0, **opts[w]});
    // A new tween of a property takes it over from a running one.
    for (auto& o : tweens_) {
        // The takeover happens now, even if the new tween has a delay. A running tween of x and y
        // goes on with y alone when a new one asks for x.
        if (o->dead || o->raw != target.get()) continue;
        std::erase_if(o->props, [&](const Prop& op) {
            return std::any_of(t->props.begin(), t->props.end(), [&](const Prop& np) { return np.which == op.which; });
        });
        // An older tween left without properties is dropped and its onComplete does not run. A new
        // tween that sets no property drops nothing.
        if (o->props.empty() && !t->props.empty()) o->dead = true;
    }
    t->opts = std::move(p);
    tweens_.push_back(t);
    return t->id;
}

Tweens::TweenId Tweens::delayedCall(double seconds, std::weak_ptr<void> owner, std::function<void()> fn) {
    auto t = std::make_shared<Tween>();
    t->id = nextId_++;
    t->owner = std::move(owner);
    t->hasOwner = ownerSet(t->owner);
    t->raw = nullptr;
    t->start = startTime() + int64_t(std::llround(seconds * 1000));
    // With no duration, the call completes in the first update at or after its start.
    t->duration = 0;
    t->opts.onComplete = std::move(fn);
    tweens_.push_back(t);
    return t->id;
}

void Tweens::kill(TweenId id) {
    for (auto& t : tweens_)
        if (t->id == id) t->dead = true;
}

void Tweens::killTweensOf(const DisplayObject* target) {
    for (auto& t : tweens_)
        if (t->raw == target) t->dead = true;
}

void Tweens::killAll() {
    for (auto& t : tweens_) t->dead = true;
}

bool Tweens::isTweening(const DisplayObject* target) const {
    for (auto& t : tweens_)
        if (!t->dead && t->raw == target) return true;
    return false;
}

size_t Tweens::count() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->dead) ++n;
    return n;
}

std::vector<std::shared_ptr<DisplayObject>> Tweens::targets() const {
    // An object with several live tweens appears once for each of them.
    std::vector<std::shared_ptr<DisplayObject>> out;
    for (auto& t : tweens_)
        if (!t->dead && t->raw)
            if (auto o = t->target.lock()) out.push_back(o);
    return out;
}

void Tweens::update(int64_t nowMs) {
    now_ = nowMs;
    // Callbacks may add to tweens_, which would upset a loop over it. The copy shares its entries,
    // so kills are still seen, while tweens added now wait for the next update.
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (t->dead) continue;
        if (nowMs < t->start) continue;
        std::shared_ptr<DisplayObject> target;
        if (t->raw) {
            target = t->target.lock();
            if (!target) {
                t->dead = true;
                continue;
            }
        } else if (t->hasOwner && t->owner.expired()) {
            t->dead = true;
            continue;
        }
        // Start values are read after the delay, so the motion begins from wherever the object is
        // by then.
        if (!t->started) {
            t->started = true;
            for (auto& p : t->props) p.from = get(*target, p.which);
        }
        // Start 1000, duration 400 and now 1100 give k = 0.25; quadOut makes that 0.4375, so x
        // going from 0 to 200 is set to 87.5. A duration of 0 goes straight to 1 without dividing.
        double k = t->duration <= 0 ? 1.0 : std::min(1.0, double(nowMs - t->start) / t->duration);
        // The last step uses exactly 1, so the property lands on its target whatever the easing
        // returns.
        double e = k >= 1.0 ? 1.0 : t->opts.easing(k);
        if (target)
            for (auto& p : t->props) set(*target, p.which, p.from + (p.to - p.from) * e);
        if (t->opts.onUpdate) t->opts.onUpdate();
        if (t->dead) continue;  // the update killed it
        if (k >= 1.0) {
            // Marked before the callback, so isTweening() no longer counts this tween when
            // onComplete asks.
            t->dead = true;
            if (t->opts.onComplete) {
                // Holds the owner for the length of the call, even if the callback drops the last
                // other reference to it.
                std::shared_ptr<void> keep = t->hasOwner ? t->owner.lock() : nullptr;
                auto fn = t->opts.onComplete;
                fn();
            }
        }
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->dead; });
}

}  // namespace glimmer
