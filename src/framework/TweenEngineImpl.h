/*
 * Carries a tween from enlisting to its end. Enlisting records the start values and puts the tween
 * in the engine's running set; the engine's frame step then calls compute, which first uses up the
 * delay, then eases the properties by elapsed time, and past the duration writes the exact end
 * values. The listed_ flag mirrors membership of running_, so add_ and take change both together,
 * and they also switch the frame listener on and off. The engine owns its tweens, while a tween
 * refers back to the engine weakly, so neither keeps the other alive in a cycle.
 */
#pragma once
// Definitions of the tween engine's templates; included by TweenEngine.h only.
#include <algorithm>
#include <cmath>

#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

namespace vessa {

namespace detail {
inline int64_t clockNow() { return glimmer::Runtime::exists() ? glimmer::Runtime::get().now() : 0; }

// The cast needs the exact stored type, so a bool is refused, and out is written only on success.
// Plain numbers arrive as double; the integer branches serve a std::any that the caller filled
// itself.
inline bool asNumber(const std::any& v, double& out) {
    if (auto* d = std::any_cast<double>(&v)) return out = *d, true;
    if (auto* i = std::any_cast<int>(&v)) return out = *i, true;
    if (auto* l = std::any_cast<int64_t>(&v)) return out = double(*l), true;
    return false;
}

// Whole milliseconds: a fractional option is cut toward zero.
inline int64_t wholeMs(double v) { return int64_t(v); }
}  // namespace detail

// ------------------------------------------------------------------ Tween

template <class Copy>
Tween<Copy>::Tween(const glimmer::DisplayPtr& obj, int64_t time, Properties target, Options options)
    : object(obj), targetProperties(std::move(target)), animationTime(time) {
    onFrame = [] {};
    endFunction = [](const Params&) {};
    for (auto& [name, value] : options) applyOption(name, value.value());
    // checkDelay counts delay down, so the configured value is kept here for enlist to restore on
    // a new run.
    $delay = delay;
    // The number of quanta in the full distance: a ratioGrow of 0.001 gives 1000, and 0.003 gives
    // 333.
    ratioSize = ratioGrow > 0 ? int(1 / ratioGrow) : 1000;
    // For an object already on display, one frame's length replaces the least elapsed time, even
    // one set by an option: 40 ms at 25 frames a second.
    if (obj && obj->onStage() && glimmer::Runtime::exists())
        mininumDt = int64_t(1000 / glimmer::Runtime::get().frameRate());
    // Unknown names are dropped here, so the later loops need not check what readProperty and
    // writeProperty return. Without an object nothing can be probed and the names stay.
    for (auto it = targetProperties.begin(); it != targetProperties.end();) {
        double probe = 0;
        if (obj && !readProperty(*obj, it->first, probe)) {
            glimmer::trace(std::string(Copy::tweenName) + " " + id + ": no property " + it->first + " to move");
            it = targetProperties.erase(it);
        } else {
            ++it;
        }
    }
}

// A value of the wrong kind is traced and leaves the field as it was. Options apply in list order,
// so a later valid entry for the same name wins.
template <class Copy>
void Tween<Copy>::applyOption(const std::string& name, const std::any& v) {
    double n = 0;
    auto refuse = [&] { glimmer::trace(std::string(Copy::tweenName) + ": option " + name + " of the wrong kind, ignored"); };
    if (name == "endFunction") {
        if (auto* f = std::any_cast<EndFunction>(&v)) endFunction = *f;
        else if (auto* g = std::any_cast<std::function<void()>>(&v)) endFunction = [fn = *g](const Params&) { fn(); };
        else refuse();
    } else if (name == "endParameters") {
        if (auto* p = std::any_cast<Params>(&v)) endParameters = *p;
        else refuse();
    } else if (name == "ease") {
        // A null curve is refused because doStep calls ease unchecked.
        if (auto* e = std::any_cast<EaseFn>(&v); e && *e) ease = *e;
        else refuse();
    } else if (name == "onFrame") {
        if (auto* f = std::any_cast<std::function<void()>>(&v)) onFrame = *f;
        else refuse();
    } else if (name == "delay") {
        if (detail::asNumber(v, n)) delay = detail::wholeMs(n);
        else refuse();
    } else if (name == "link") {
        if (auto* l = std::any_cast<std::vector<Ptr>>(&v)) link = *l;
        else refuse();
    } else if (name == "id") {
        if (auto* s = std::any_cast<std::string>(&v)) id = *s;
        else refuse();
    } else if (name == "isPaused") {
        if (auto* b = std::any_cast<bool>(&v)) isPaused = *b;
        else refuse();
    } else if (name == "ratioGrow") {
        if (detail::asNumber(v, n) && n > 0) ratioGrow = n;
        else refuse();
    } else if (name == "mininumDt") {
        if (detail::asNumber(v, n)) mininumDt = detail::wholeMs(n);
        else refuse();
    } else if (Copy::keepsExtraOptions) {
        extras[name] = v;
    } else {
        glimmer::trace(std::string(Copy::tweenName) + ": " + name + " is no option, ignored");
    }
}

template <class Copy>
const std::any* Tween<Copy>::extra(const std::string& name) const {
    auto it = extras.find(name);
    return it == extras.end() ? nullptr : &it->second;
}

// Being off the display stops the tween only once it has been seen there. Callers must stop on
// null, since abandon has then already run.
template <class Copy>
glimmer::DisplayPtr Tween<Copy>::target() {
    auto obj = object.lock();
    if (obj && obj->onStage()) {
        seenOnStage_ = true;
        return obj;
    }
    if (obj && !seenOnStage_) return obj;  // never shown yet: prepared off the display
    abandon();
    return nullptr;
}

// Leaves both engine lists without starting links or calling the end function.
template <class Copy>
void Tween<Copy>::abandon() {
    hasStarted = false;
    active = false;
    if (auto engine = animator.lock()) {
        engine->take(this);
        std::erase_if(engine->paused_, [this](const Ptr& p) { return p.get() == this; });
    }
}

// Enlisting a tween that is already running restarts it from where its object stands now, without
// listing it twice.
template <class Copy>
typename Tween<Copy>::Ptr Tween<Copy>::enlist(Engine& engine) {
    auto self = this->shared_from_this();
    auto obj = object.lock();
    if (!obj) {
        abandon();
        return self;
    }
    const int64_t now = detail::clockNow();
    lastTime = now;
    // A running tween is first moved up to this moment, so the start values read below are
    // current. That can run callbacks, which is why the object is locked again afterwards.
    compute(now);
    obj = object.lock();
    if (!obj) return self;
    seenOnStage_ = obj->onStage();
    delay = $delay;
    active = true;
    hasStarted = false;
    // With no delay the clock starts at once and the first movement comes with the next frame.
    // With a delay nothing is deducted yet, as lastTime equals now.
    checkDelay(now);
    initialProperties.clear();
    ratioData.clear();
    for (auto& [name, end] : targetProperties) {
        double start = 0;
        readProperty(*obj, name, start);
        initialProperties[name] = start;
        // The change per quantum: alpha from 0 to 0.8 gives 0.0008, so 500 quanta add 0.4.
        ratioData[name] = ratioGrow * (end - start);
    }
    animator = std::static_pointer_cast<Engine>(engine.shared_from_this());
    engine.add_(self);
    return self;
}

template <class Copy>
void Tween<Copy>::compute(int64_t time) {
    if (!hasStarted) {
        checkDelay(time);
        return;
    }
    // Callbacks may drop the last outside reference, so the tween holds itself until the call
    // ends.
    auto keep = this->shared_from_this();
    if (!target()) return;
    if (onFrame) onFrame();
    if (!hasStarted) return;  // the frame function ended, killed or paused it
    // The first step counts as at least mininumDt. A duration below that ends at once, while an
    // elapsed time equal to the duration still gets an eased step.
    const int64_t dt = std::max(time - timeStarted, mininumDt);
    if (dt > animationTime) {
        triggerEnd();
        return;
    }
    doStep(dt);
}

template <class Copy>
void Tween<Copy>::doStep(int64_t dt) {
    auto obj = target();
    if (!obj) return;
    for (auto& [name, start] : initialProperties)
        writeProperty(*obj, name, ease(start, dt, double(animationTime), ratioData[name], ratioSize));
}

// Returns true while the delay is being used up. With delay 100 and frames 40 ms apart it goes 60,
// 20, -20; the next frame, at 160, sets timeStarted to 140.
template <class Copy>
bool Tween<Copy>::checkDelay(int64_t time) {
    if (delay > 0) {
        delay -= time - lastTime;
        lastTime = time;
        return true;
    }
    // The delay is 0 or below here: the start is set back by the overshoot.
    timeStarted = time + delay;
    hasStarted = true;
    return false;
}

// Writes the targets themselves, since whole quanta can fall short: 333 steps of 0.003 cover only
// 0.999 of the distance.
template <class Copy>
void Tween<Copy>::lastCompute() {
    auto obj = target();
    if (!obj) return;
    for (auto& [name, end] : targetProperties) writeProperty(*obj, name, end);
}

template <class Copy>
void Tween<Copy>::triggerEnd() {
    auto self = this->shared_from_this();
    hasStarted = false;
    active = false;
    auto obj = target();
    if (!obj) return;
    lastCompute();
    // The tween leaves the running set and its links start before the end function runs, so that
    // function already finds them enlisted.
    if (auto engine = animator.lock()) engine->remove(self);
    if (endFunction) endFunction(endParameters);
}

// Properties stay at their last values. A tween that was never enlisted has no engine, so neither
// its links nor its end function run.
template <class Copy>
void Tween<Copy>::kill(bool doEndFunction, bool doLink) {
    auto self = this->shared_from_this();
    hasStarted = false;
    auto engine = animator.lock();
    if (!engine) return;
    active = false;
    std::erase_if(engine->paused_, [this](const Ptr& p) { return p.get() == this; });
    if (doLink)
        engine->remove(self);
    else
        engine->removeAnimation(self);
    if (doEndFunction && endFunction) endFunction(endParameters);
}

template <class Copy>
void Tween<Copy>::pause() {
    isPaused = true;
    if (auto engine = animator.lock()) engine->pause(this->shared_from_this());
}

template <class Copy>
void Tween<Copy>::resume() {
    isPaused = false;
    if (auto engine = animator.lock()) engine->resume(this->shared_from_this());
}

// The next compute takes a new start time, while the recorded start values stay, so the motion
// replays from them.
template <class Copy>
void Tween<Copy>::reset() {
    hasStarted = false;
}

// ------------------------------------------------------------------ Engine

template <class Copy>
TweenEngine<Copy>* TweenEngine<Copy>::summon() {
    // One engine per runtime: a new runtime (a test, a restart of the loop) gets a fresh one.
    static std::shared_ptr<TweenEngine> instance;
    static std::weak_ptr<glimmer::Stage> of;
    if (!glimmer::Runtime::exists()) {
        if (!instance) instance = std::make_shared<TweenEngine>();
        return instance.get();
    }
    auto stage = glimmer::Runtime::get().stagePtr();
    // Ownership is compared instead of addresses, so a new stage at a reused address still counts
    // as different. An engine made before any runtime existed has no stage on record and is
    // replaced too.
    const bool same = !of.expired() && !of.owner_before(stage) && !stage.owner_before(of);
    if (!instance || !same) {
        instance = std::make_shared<TweenEngine>();
        instance->setName(Copy::engineName);
        of = stage;
    }
    return instance.get();
}

template <class Copy>
void TweenEngine<Copy>::setMain(const void*) {
    glimmer::trace(std::string("I'm the one that cannot be set!") + "[object " + Copy::engineName + "]" + " spoke.");
}

template <class Copy>
typename TweenEngine<Copy>::Ptr TweenEngine<Copy>::create(const glimmer::DisplayPtr& object, int64_t time,
                                                          Properties properties, Options options) {
    return std::make_shared<TweenT>(object, time, std::move(properties), std::move(options));
}

template <class Copy>
typename TweenEngine<Copy>::Ptr TweenEngine<Copy>::add(const glimmer::DisplayPtr& object, int64_t time,
                                                       Properties properties, Options options) {
    return enlist(create(object, time, std::move(properties), std::move(options)));
}

template <class Copy>
typename TweenEngine<Copy>::Ptr TweenEngine<Copy>::enlist(const Ptr& tween) {
    if (!tween) return tween;
    return tween->enlist(*this);
}

template <class Copy>
void TweenEngine<Copy>::add_(const Ptr& tween) {
    if (!tween->listed_) {
        tween->listed_ = true;
        running_.push_back(tween);
        animationList_size = int(running_.size());
    }
    if (!running_.empty()) frameOn();
}

template <class Copy>
bool TweenEngine<Copy>::take(TweenT* tween) {
    if (!tween->listed_) return false;
    tween->listed_ = false;
    auto it = std::find_if(running_.begin(), running_.end(), [&](const Ptr& p) { return p.get() == tween; });
    if (it == running_.end()) return false;
    running_.erase(it);
    animationList_size = int(running_.size());
    if (running_.empty()) frameOff();
    return true;
}

template <class Copy>
void TweenEngine<Copy>::startLinks(const Ptr& tween) {
    // A copy is walked because enlisting a link that already runs can call its frame function,
    // which may change this list.
    auto links = tween->link;
    for (auto& l : links) {
        if (!l) continue;
        enlist(l);
        if (l->isPaused) {
            glimmer::trace("<> link is paused" + l->id);
            pause(l);
        }
    }
}

template <class Copy>
void TweenEngine<Copy>::remove(const Ptr& tween) {
    if (!tween) return;
    take(tween.get());
    startLinks(tween);
}

template <class Copy>
void TweenEngine<Copy>::removeAnimation(const Ptr& tween) {
    if (tween) take(tween.get());
}

template <class Copy>
void TweenEngine<Copy>::pause(const Ptr& tween) {
    if (!tween) return;
    tween->timePaused = detail::clockNow();
    if (!isPausedHere(tween.get())) paused_.push_back(tween);
    take(tween.get());
}

template <class Copy>
bool TweenEngine<Copy>::isPausedHere(const TweenT* tween) const {
    return std::any_of(paused_.begin(), paused_.end(), [&](const Ptr& p) { return p.get() == tween; });
}

// Shifting both times by the pause hides it from the tween: started at 1000, paused at 1200 and
// resumed at 5200, it gets timeStarted 5000 and is still 200 ms in.
template <class Copy>
void TweenEngine<Copy>::resume(const Ptr& tween) {
    if (!tween || !isPausedHere(tween.get())) return;
    std::erase_if(paused_, [&](const Ptr& p) { return p == tween; });
    if (!tween->active) return;  // ended or killed while paused
    const int64_t away = detail::clockNow() - tween->timePaused;
    tween->timeStarted += away;
    tween->lastTime += away;
    add_(tween);
}

template <class Copy>
void TweenEngine<Copy>::frameOn() {
    // A second listener would step the tweens twice a frame.
    if (frame_) return;
    frame_ = on(glimmer::ev::EnterFrame, [this](glimmer::Event&) { step(); });
}

template <class Copy>
void TweenEngine<Copy>::frameOff() {
    if (!frame_) return;
    off(frame_);
    frame_ = 0;
}

template <class Copy>
void TweenEngine<Copy>::step() {
    auto keep = shared_from_this();
    const int64_t time = detail::clockNow();
    // Callbacks may change running_, so the pass walks a copy, which also keeps its tweens alive.
    // Tweens newly added during the pass wait for the next frame.
    auto tweens = running_;
    for (auto& t : tweens) {
        // A callback earlier in this pass may have taken it out.
        if (!t->listed_) continue;
        t->compute(time);
    }
}

template <class Copy>
void TweenEngine<Copy>::tracer(const std::string& msg) const {
    if (traceOn) glimmer::trace(msg);
}

// True on every limit-th call: with 3, on the third, then the sixth. The counter k is shared by
// all callers of this engine.
template <class Copy>
bool TweenEngine<Copy>::traceAt(int limit) {
    if (limit <= 0) return false;
    if (++k >= limit) {
        k = 0;
        return true;
    }
    return false;
}

}  // namespace vessa
