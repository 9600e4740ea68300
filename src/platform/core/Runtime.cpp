/*
 * Drives the program by frames: frame() moves the clock through the due timers, then gives
 * listeners, clips, tweens and hooks their turn, and advance() turns a stretch of milliseconds
 * into such frames. The constructor makes the new runtime the current one and remembers the one
 * before, which the destructor puts back. Handlers may register, unregister or destroy objects in
 * mid-frame, so the loops walk copies and check each entry before using it.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Trace.h"
#include "platform/core/Library.h"

namespace glimmer {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() : previous_(g_current) {
    g_current = this;
    stage_ = std::make_shared<Stage>();
    tweens_.setClock(&scheduler_);
    stage_->setClock([this] { return scheduler_.now(); });
    library_ = std::make_shared<Library>();
    Trace::get().setClock([this] { return scheduler_.now(); });
}

Runtime::~Runtime() {
    // Objects still alive after us must not call back into a dead runtime.
    stage_->removeChildren();
    // stagePtr() hands out shared ownership, so the stage may outlive us, and its clock captured
    // `this`.
    stage_->setClock(nullptr);
    hooks_.clear();
    g_current = previous_;
    if (g_current) {
        Runtime* r = g_current;
        Trace::get().setClock([r] { return r->scheduler_.now(); });
    } else {
        Trace::get().setClock(nullptr);
    }
}

Runtime& Runtime::get() { return *g_current; }
bool Runtime::exists() { return g_current != nullptr; }

void Runtime::seed(uint64_t s) {
    random_.reseed(s);
    // A fixed odd offset keeps the effects' sequence apart from the game's for every seed.
    effects_.reseed(s ^ 0xD1B54A32D192ED03ull);
}

Library& Runtime::library() { return *library_; }
void Runtime::setLibrary(std::shared_ptr<Library> lib) { library_ = lib ? std::move(lib) : std::make_shared<Library>(); }

// A rate of 0 becomes 1, which keeps the step advance() subtracts above zero.
void Runtime::setFrameRate(double fps) { fps_ = std::clamp(fps, 1.0, 240.0); }

void Runtime::registerFrameListener(DisplayObject* o) {
    if (std::find(frameListeners_.begin(), frameListeners_.end(), o) == frameListeners_.end())
        frameListeners_.push_back(o);
}

void Runtime::registerPlaying(DisplayObject* c) {
    if (std::find(playing_.begin(), playing_.end(), c) == playing_.end()) playing_.push_back(c);
}

void Runtime::unregister(DisplayObject* o) {
    std::erase(frameListeners_, o);
    std::erase(playing_, o);
}

// Entries that lost their listener stay in the list until the next frame() drops them, so its size
// would count too many.
size_t Runtime::frameListenerCount() const {
    size_t n = 0;
    for (auto* o : frameListeners_)
        if (o->hasListener(ev::EnterFrame)) ++n;
    return n;
}

std::vector<DisplayObject*> Runtime::frameListenerObjects() const {
    std::vector<DisplayObject*> out;
    for (auto* o : frameListeners_)
        if (o->hasListener(ev::EnterFrame)) out.push_back(o);
    return out;
}

void Runtime::onFrameHook(std::weak_ptr<void> owner, std::function<void()> fn) {
    hooks_.push_back({std::move(owner), std::move(fn)});
}

bool Runtime::busy() const {
    return tweens_.active() || !playing_.empty() || frameListenerCount() > 0;
}

void Runtime::frame(int64_t t) {
    ++frames_;
    scheduler_.runUntil(t);
    tweens_.setNow(t);
    // Frame listeners: those registered now; each still registered when its turn comes.
    auto listeners = frameListeners_;
    for (auto* o : listeners) {
        // Look the pointer up before touching it: an earlier handler may have destroyed the
        // object, leaving the copy with a dangling pointer.
        if (std::find(frameListeners_.begin(), frameListeners_.end(), o) == frameListeners_.end()) continue;
        // Holds the object through its own dispatch, even if a handler lets go of the last other
        // reference.
        auto keep = o->weak().lock();
        if (!keep) continue;
        if (!o->hasListener(ev::EnterFrame)) {
            std::erase(frameListeners_, o);
            continue;
        }
        Event e(ev::EnterFrame);
        o->dispatchHere(e);
    }
    auto clips = playing_;
    for (auto* o : clips) {
        if (std::find(playing_.begin(), playing_.end(), o) == playing_.end()) continue;
        auto keep = o->weak().lock();
        if (!keep) continue;
        // The cast is unchecked, so only a Clip may be passed to registerPlaying().
        auto* c = static_cast<Clip*>(o);
        if (!c->isPlaying()) {
            std::erase(playing_, o);
            continue;
        }
        c->advanceFrame();
    }
    tweens_.update(t);
    // A hook registered without an owner is kept for the runtime's lifetime; the others go once
    // their owner has expired.
    std::erase_if(hooks_, [](const Hook& h) { return ownerSet(h.owner) && h.owner.expired(); });
    auto hooks = hooks_;
    for (auto& h : hooks) {
        auto keep = h.owner.lock();
        if (ownerSet(h.owner) && !keep) continue;
        h.fn();
    }
}

void Runtime::advance(double ms) {
    // Whole frames only; a remainder carries to the next call so long waits stay exact.
    // Frames keep their exact spacing; only a clock moved on by someone else resets the count.
    if (std::llround(vtime_) < scheduler_.now()) vtime_ = double(scheduler_.now());
    frameDebt_ += ms;
    double step = frameMs();
    // At 60 fps, advance(40) runs two frames and keeps about 6.67 ms; advance(10) then completes a
    // third. The small slack stops rounding error from holding back a frame that is due.
    while (frameDebt_ >= step - 1e-9) {
        frameDebt_ -= step;
        vtime_ += step;
        // Only the time passed on is rounded (17, 33, 50 from zero at 60 fps), so errors do not
        // add up in vtime_.
        frame(std::max<int64_t>(std::llround(vtime_), scheduler_.now()));
    }
}

void Runtime::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) advance(frameMs());
}

}  // namespace glimmer
