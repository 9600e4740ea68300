#pragma once
// The clock and the timers. Time only moves when the runtime says so: frame by frame in a
// window, by advance() in tests and scripts. Every timer has an owner; when the owner is gone,
// the timer is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace glimmer {

class Scheduler {
public:
    using TimerId = uint64_t;

    int64_t now() const { return now_; }
    // Only the runtime moves time forward.
    void setNow(int64_t t) { now_ = t; }

    // One-shot after `ms`; repeating every `ms` (at least one frame apart in practice).
    TimerId after(double ms, std::weak_ptr<void> owner, std::function<void()> fn, const void* display = nullptr);
    TimerId every(double ms, std::weak_ptr<void> owner, std::function<void()> fn, const void* display = nullptr);
    // Timers that belong to the app as a whole (no owner to outlive).
    TimerId afterUnowned(double ms, std::function<void()> fn);
    void cancel(TimerId id);
    bool pending(TimerId id) const;
    size_t count() const;  // live timers whose owner still exists

    // Fires every timer due at or before `t`, in due order, with now() at each due time.
    void runUntil(int64_t t);
    // The earliest due time, or -1.
    int64_t nextDue() const;
    // The owners of live timers (checks that nothing outlives its owner's time on stage).
    // `display` is the owning display object when a display object set the timer.
    struct Owner {
        std::shared_ptr<void> keep;
        const void* display;
    };
    std::vector<Owner> liveOwners() const;

private:
    struct Timer {
        TimerId id;
        int64_t due;
        double period;  // 0: one-shot
        std::weak_ptr<void> owner;
        bool owned;
        std::function<void()> fn;
        uint64_t seq;
        const void* display;
    };
    TimerId add(double ms, double period, std::weak_ptr<void> owner, bool owned, std::function<void()> fn,
                const void* display = nullptr);
    std::vector<Timer> timers_;
    int64_t now_ = 0;
    TimerId nextId_ = 1;
    uint64_t seq_ = 0;
};

}  // namespace glimmer
