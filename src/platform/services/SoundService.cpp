/*
 * Holds what the sound services share: the listener list, the trace records and the loop count.
 * Subscribing returns a token whose release only marks the listener dead, and the next
 * notifyFinished() removes it before calling the rest.
 */
#include "platform/services/SoundService.h"

#include <algorithm>

#include "platform/base/Trace.h"

namespace glimmer {

std::shared_ptr<void> SoundService::onFinished(OnFinished fn) {
    auto l = std::make_shared<Listener>();
    l->fn = std::move(fn);
    listeners_.push_back(l);
    std::weak_ptr<Listener> weak = l;
    // The token must not keep the service alive, nor reach a service that is gone: it only
    // marks its listener, which the service sweeps on its next notice.
    return std::shared_ptr<void>(nullptr, [weak](void*) {
        if (auto p = weak.lock()) p->alive = false;
    });
}

void SoundService::notifyFinished(int channel) {
    std::erase_if(listeners_, [](const auto& l) { return !l->alive; });
    // Listeners may subscribe or drop tokens while being called. The copy keeps the loop valid:
    // new ones wait for the next notice, and dropped ones are skipped by the alive check.
    auto copy = listeners_;
    for (auto& l : copy)
        if (l->alive && l->fn) l->fn(channel);
}

void SoundService::recordPlay(const std::string& player, const std::string& name, int64_t repeats, int channel) {
    Trace::get().record("sound", {{"player", player}, {"op", "play"}, {"name", name}, {"repeats", repeats},
                                  {"channel", channel}});
}

void SoundService::recordStop(const std::string& player, const std::string& name, int channel) {
    Trace::get().record("sound", {{"player", player}, {"op", "stop"}, {"name", name}, {"channel", channel}});
}

void SoundService::recordStopAll(const std::string& player) {
    Trace::get().record("sound", {{"player", player}, {"op", "stopAll"}});
}

void SoundService::recordVolume(const std::string& player, const std::string& name, int channel, double volume) {
    Trace::get().record("sound", {{"player", player}, {"op", "volume"}, {"name", name}, {"channel", channel},
                                  {"volume", volume}});
}

void SoundService::traceMissing(const std::string& name) { trace("Sound " + name + " not found!"); }

// One play gives 0, three give 2, and zero or less still gives 0, which is one play.
int SoundService::loopsFor(int64_t repeats) {
    if (repeats >= kForever) return -1;
    return static_cast<int>(std::max<int64_t>(repeats, 1) - 1);
}

}  // namespace glimmer
