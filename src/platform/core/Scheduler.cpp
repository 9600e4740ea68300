/*
 * Keeps the timers in one unsorted vector and fires them by due time, moving the clock to each as
 * it goes. after(), every() and afterUnowned() all enter through add(), and runUntil() takes
 * timers out or sets them again. Expired owners are skipped by the queries and cleared away in
 * runUntil().
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Events.h"

namespace glimmer {

Scheduler::TimerId Scheduler::add(double ms, double period, std::weak_ptr<void> owner, bool owned,
                                  std::function<void()> fn, const void* display) {
    TimerId id = nextId_++;
    // Whole milliseconds, negative delays counting as 0. A timer set from a callback counts from
    // the due time just reached and can still fire in the same run.
    int64_t due = now_ + int64_t(std::llround(std::max(0.0, ms)));
    timers_.push_back({id, due, period, std::move(owner), owned, std::move(fn), seq_++, display});
    return id;
}

Scheduler::TimerId Scheduler::after(double ms, std::weak_ptr<void> owner, std::function<void()> fn,
                                    const void* display) {
    // Read before std::move empties the owner on the next line.
    bool owned = ownerSet(owner);
    return add(ms, 0, std::move(owner), owned, std::move(fn), display);
}

Scheduler::TimerId Scheduler::every(double ms, std::weak_ptr<void> owner, std::function<void()> fn,
                                    const void* display) {
    bool owned = ownerSet(owner);
    // The floor of 1 applies to the period only, as a period of 0 would mean one-shot: every(0)
    // fires at once, then each millisecond.
    return add(ms, std::max(1.0, ms), std::move(owner), owned, std::move(fn), display);
}

Scheduler::TimerId Scheduler::afterUnowned(double ms, std::function<void()> fn) {
    return add(ms, 0, {}, false, std::move(fn));
}

void Scheduler::cancel(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool Scheduler::pending(TimerId id) const {
    for (auto& t : timers_)
        if (t.id == id) return !(t.owned && t.owner.expired());
    return false;
}

size_t Scheduler::count() const {
    size_t n = 0;
    for (auto& t : timers_)
        if (!(t.owned && t.owner.expired())) ++n;
    return n;
}

int64_t Scheduler::nextDue() const {
    int64_t best = -1;
    for (auto& t : timers_)
        if (!(t.owned && t.owner.expired()) && (best < 0 || t.due < best)) best = t.due;
    return best;
}

// The result holds strong references, so the owners stay alive as long as the caller keeps it.
std::vector<Scheduler::Owner> Scheduler::liveOwners() const {
    std::vector<Owner> out;
    for (auto& t : timers_)
        if (t.owned)
            if (auto o = t.owner.lock()) out.push_back({o, t.display});
    return out;
}

void Scheduler::runUntil(int64_t until) {
    std::erase_if(timers_, [](const Timer& t) { return t.owned && t.owner.expired(); });
    for (;;) {
        // The earliest due timer; ties in the order they were set.
        auto it = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == timers_.end() || it->due > until) break;
        now_ = std::max(now_, it->due);
        std::shared_ptr<void> keep;
        if (it->owned) {
            keep = it->owner.lock();
            if (!keep) {
                timers_.erase(it);
                continue;
            }
        }
        // Copied, and the timer rescheduled or erased, before the call: the callback may add or
        // cancel timers, which invalidates `it`.
        std::function<void()> fn = it->fn;
        if (it->period > 0) {
            // Counted from the due time, not from `until`, so late runs catch up: period 10, first
            // due at 10, runUntil(35) fires at 10, 20 and 30 and leaves 40.
            it->due += int64_t(std::llround(it->period));
            it->seq = seq_++;
        } else {
            timers_.erase(it);
        }
        fn();
    }
    now_ = std::max(now_, until);
}

}  // namespace glimmer
