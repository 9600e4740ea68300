#pragma once
// The framework's frame-driven timers: intervals counted in milliseconds of the runtime's
// clock or in display frames, several intervals in a row or without end. The service ticks its
// live timers once a frame and stays off the frame while none is live; a timer may kill
// itself, or any other, while the timers are being ticked.
//
//   auto t = Timekeeper::add(4000, 1, {{"onComplete", [w] { ... }}});
//   t->destroy();                                  // before it completes: nothing more runs
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/TweenEngine.h"

namespace vessa {

class TimerObject;
using TimerPtr = std::shared_ptr<TimerObject>;

// A named value of a timer's options; numbers, flags, callbacks and argument lists convert.
class TimerOption {
public:
    TimerOption(bool v) : value_(v) {}
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    TimerOption(T v) : value_(double(v)) {}
    TimerOption(Params p) : value_(std::move(p)) {}
    template <class F>
        requires std::invocable<F&>
    TimerOption(F f) : value_(std::function<void()>(std::move(f))) {}
    template <class F>
        requires(std::invocable<F&, const Params&> && !std::invocable<F&>)
    TimerOption(F f) : value_(EndFunction(std::move(f))) {}

    const std::any& value() const { return value_; }

private:
    std::any value_;
};

using TimerOptions = std::vector<std::pair<std::string, TimerOption>>;

class TimerObject : public std::enable_shared_from_this<TimerObject> {
public:
    TimerObject(double interval_delay, unsigned intervals_number = 1, const TimerOptions& options = {});

    double initial_delay = 0;
    bool frame = false;
    std::function<void()> onFrame;
    EndFunction onIntervalDone;
    Params intervalArguments;
    EndFunction onComplete;
    Params completeArguments;

    double timeleft() const { return _timeleft; }
    unsigned intervals() const { return _intervals; }
    // Neither can be changed from outside: the attempt is traced and changes nothing.
    void setTimeleft(double);
    void setIntervals(unsigned);

    void tick(double elapsed);
    void destroy();
    void enlist();
    std::string describe() const;

private:
    friend class Timekeeper;
    void applyOption(const std::string& name, const std::any& value);
    unsigned _intervals = 1;
    double _timeleft = 0;
};

class Timekeeper {
public:
    // The service of the current runtime, made on first use.
    static void summon();
    // The display object that receives the frame for the timers.
    static glimmer::DisplayObject* main();
    static TimerPtr add(double interval_duration, unsigned interval_count = 1, const TimerOptions& options = {});
    static void enlist(const TimerPtr& timer);
    static void kill(const TimerObject* timer);
    static int count();
    static bool isAlive();
};

}  // namespace vessa
