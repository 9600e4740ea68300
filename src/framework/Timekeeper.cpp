/*
 * Drives countdown timers from one display object's frame event. add() or enlist() puts a timer on
 * the ticker's live list and starts the frame listener if needed; tickAll() then passes each timer
 * the time since the last frame, and kill() removes it, dropping the listener with the last one.
 * The list and the clock reading are shared by the timers, and the ticker belongs to the current
 * stage, so a new stage starts with an empty list.
 */
#include "framework/Timekeeper.h"

#include <algorithm>
#include <sstream>

#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

namespace vessa {

namespace {

class Ticker : public glimmer::Container {
public:
    glimmer::Rect localBounds() const override { return {}; }
    bool hitLocal(double, double) const override { return false; }

    std::vector<TimerPtr> live;
    int64_t lastTick = 0;
    glimmer::ListenerId frameId = 0;
};

struct Service {
    std::shared_ptr<Ticker> ticker;
    std::weak_ptr<glimmer::Stage> of;
};

Service& service() {
    static Service s;
    return s;
}

int64_t now() { return glimmer::Runtime::exists() ? glimmer::Runtime::get().now() : 0; }

// One service per runtime, as with the tween engines.
Ticker& ticker() {
    auto& s = service();
    if (!glimmer::Runtime::exists()) {
        if (!s.ticker) s.ticker = std::make_shared<Ticker>();
        return *s.ticker;
    }
    auto stage = glimmer::Runtime::get().stagePtr();
    // When neither pointer orders before the other, both share one owner, so this tests for the
    // same stage without locking; an expired stage never matches.
    const bool same = !s.of.expired() && !s.of.owner_before(stage) && !stage.owner_before(s.of);
    if (!s.ticker || !same) {
        s.ticker = std::make_shared<Ticker>();
        s.ticker->setName("Timekeeper");
        s.of = stage;
    }
    return *s.ticker;
}

void tickAll() {
    Ticker& t = ticker();
    auto keep = t.self<Ticker>();
    const int64_t time = now();
    const double elapsed = double(time - t.lastTick);
    // Walks a copy, because callbacks may add or kill timers; one added during the pass waits for
    // the next frame.
    auto timers = t.live;
    for (auto& timer : timers) {
        // Killed earlier in this pass (a completing timer may kill others).
        if (std::find(t.live.begin(), t.live.end(), timer) == t.live.end()) continue;
        timer->tick(elapsed);
    }
    t.lastTick = time;
}

bool asNumber(const std::any& v, double& out) {
    // any_cast matches the exact type, so an int 500 is refused and 500.0 is needed.
    if (auto* d = std::any_cast<double>(&v)) return out = *d, true;
    return false;
}

}  // namespace

// ------------------------------------------------------------------ TimerObject

TimerObject::TimerObject(double interval_delay, unsigned intervals_number, const TimerOptions& options)
    : initial_delay(interval_delay), _intervals(intervals_number), _timeleft(interval_delay) {
    // Options come after the constructor's arguments: an initial_delay option of 200 with an
    // interval_delay of 1000 gives a first interval of 1000 and later ones of 200.
    for (auto& [name, value] : options) applyOption(name, value.value());
}

void TimerObject::applyOption(const std::string& name, const std::any& v) {
    double n = 0;
    auto refuse = [&] { glimmer::trace("TimerObject: option " + name + " of the wrong kind, ignored"); };
    auto asEnd = [&](EndFunction& into) {
        if (auto* f = std::any_cast<EndFunction>(&v)) into = *f;
        else if (auto* g = std::any_cast<std::function<void()>>(&v)) into = [fn = *g](const Params&) { fn(); };
        else refuse();
    };
    if (name == "frame") {
        if (auto* b = std::any_cast<bool>(&v)) frame = *b;
        else refuse();
    } else if (name == "onFrame") {
        if (auto* f = std::any_cast<std::function<void()>>(&v)) onFrame = *f;
        else refuse();
    } else if (name == "onIntervalDone") {
        asEnd(onIntervalDone);
    } else if (name == "onComplete") {
        asEnd(onComplete);
    } else if (name == "intervalArguments" || name == "completeArguments") {
        if (auto* p = std::any_cast<Params>(&v)) (name == "intervalArguments" ? intervalArguments : completeArguments) = *p;
        else refuse();
    } else if (name == "initial_delay") {
        if (asNumber(v, n)) initial_delay = n;
        else refuse();
    } else if (name == "timeleft") {
        setTimeleft(0);
    } else if (name == "intervals") {
        setIntervals(0);
    } else {
        glimmer::trace("TimerObject: " + name + " is no option, ignored");
    }
}

void TimerObject::setTimeleft(double) { glimmer::trace("Not in your power to temper with! timeleft@" + describe()); }

void TimerObject::setIntervals(unsigned) {
    glimmer::trace("Not in your power to temper with! intervals@" + describe());
}

std::string TimerObject::describe() const {
    std::ostringstream s;
    s << "[TimerObject " << initial_delay << (frame ? " frames" : " ms") << " x" << _intervals << "]";
    return s.str();
}

void TimerObject::tick(double elapsed) {
    auto keep = shared_from_this();
    _timeleft -= frame ? 1 : elapsed;
    if (onFrame) onFrame();
    // Zero does not count as run out: a delay of 3 frames goes 2, 1, 0, -1 and fires on the fourth
    // tick; 100 ms at 40 ms a frame goes 60, 20, -20 and fires on the third.
    if (_timeleft >= 0) return;
    // The last interval calls onComplete instead of onIntervalDone: a count of 3 gives two
    // interval calls and one completion.
    if (_intervals == 1) {
        if (onComplete) onComplete(completeArguments);
        // Killed after onComplete, so enlisting the same timer again from that callback has no
        // lasting effect.
        Timekeeper::kill(this);
        return;
    }
    if (onIntervalDone) onIntervalDone(intervalArguments);
    if (_intervals > 0) --_intervals;  // 0 stays 0: without end
    _timeleft = initial_delay;         // the overrun is not carried over
}

void TimerObject::destroy() { Timekeeper::kill(this); }

void TimerObject::enlist() { Timekeeper::enlist(shared_from_this()); }

// ------------------------------------------------------------------ Timekeeper

void Timekeeper::summon() { ticker(); }

glimmer::DisplayObject* Timekeeper::main() { return &ticker(); }

TimerPtr Timekeeper::add(double interval_duration, unsigned interval_count, const TimerOptions& options) {
    auto timer = std::make_shared<TimerObject>(interval_duration, interval_count, options);
    enlist(timer);
    return timer;
}

void Timekeeper::enlist(const TimerPtr& timer) {
    if (!timer) return;
    Ticker& t = ticker();
    if (std::find(t.live.begin(), t.live.end(), timer) != t.live.end()) return;
    t.live.push_back(timer);
    if (!t.frameId) {
        // Restarting the clock keeps the idle time before the first timer from counting as
        // elapsed.
        t.lastTick = now();
        t.frameId = t.on(glimmer::ev::EnterFrame, [](glimmer::Event&) { tickAll(); });
    }
}

void Timekeeper::kill(const TimerObject* timer) {
    Ticker& t = ticker();
    // The pointer is only compared, never followed, so null or a timer already gone is simply not
    // found.
    auto it = std::find_if(t.live.begin(), t.live.end(), [&](const TimerPtr& p) { return p.get() == timer; });
    if (it == t.live.end()) return;
    t.live.erase(it);
    if (t.live.empty() && t.frameId) {
        t.off(t.frameId);
        t.frameId = 0;
    }
}

int Timekeeper::count() { return int(ticker().live.size()); }

bool Timekeeper::isAlive() { return ticker().frameId != 0; }

}  // namespace vessa
