/*
 * Imitates the sound service without audio by keeping a slot per channel and a list of the calls
 * made. play() fills the lowest free slot, and stop(), stopAll() and finish() only put channels on
 * the due list. The slot stays busy until pump() empties it and tells the listeners, so tests see
 * the same delay between an end and its notice as with the mixer.
 */
#include "platform/services/SoundRecorder.h"

#include <algorithm>

namespace glimmer {

RecordingSoundService::RecordingSoundService(std::set<std::string> names, int channels)
    : names_(std::move(names)), slots_(static_cast<size_t>(std::max(channels, 1))) {}

// Only the names count here; the file paths are dropped.
void RecordingSoundService::setLibrary(std::map<std::string, std::string> files) {
    names_.clear();
    for (auto& [name, file] : files) names_.insert(name);
}

bool RecordingSoundService::has(const std::string& name) const { return anyName_ || names_.count(name) != 0; }

std::optional<int> RecordingSoundService::play(const std::string& name, int64_t repeats, const std::string& player,
                                               double volume) {
    if (!has(name)) {
        traceMissing(name);
        return std::nullopt;
    }
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.busy; });
    if (free == slots_.end()) return std::nullopt;
    const int channel = static_cast<int>(free - slots_.begin());
    Record r{"play", player, name, repeats, channel, std::clamp(volume, 0.0, 1.0)};
    *free = Slot{true, r};
    // The history gets its own copy, so a later volume change updates the slot but not this entry.
    records_.push_back(r);
    recordPlay(player, name, repeats, channel);
    return channel;
}

// play() has just appended its record, so the last one is the one to patch, along with the copy in
// the slot.
std::optional<int> RecordingSoundService::playFrom(const std::string& name, double startMs, const std::string& player,
                                                   double volume) {
    auto ch = play(name, 1, player, volume);
    if (ch) {
        slots_[*ch].play.startMs = startMs;
        records_.back().startMs = startMs;
    }
    return ch;
}

// Stopping a channel twice before a pump adds two stop records but gives one notice.
void RecordingSoundService::end(int channel) {
    if (std::find(due_.begin(), due_.end(), channel) == due_.end()) due_.push_back(channel);
}

void RecordingSoundService::stop(int channel) {
    if (!busy(channel)) return;
    const Record& p = slots_[channel].play;
    records_.push_back(Record{"stop", p.player, p.name, 0, channel, 0});
    recordStop(p.player, p.name, channel);
    end(channel);
}

// Makes one record with channel -1, even when nothing is playing.
void RecordingSoundService::stopAll(const std::string& player) {
    records_.push_back(Record{"stopAll", player, "", 0, -1, 0});
    recordStopAll(player);
    for (int c = 0; c < channelCount(); ++c)
        if (slots_[c].busy) end(c);
}

void RecordingSoundService::setVolume(int channel, double volume) {
    if (!busy(channel)) return;
    Record& p = slots_[channel].play;
    p.volume = std::clamp(volume, 0.0, 1.0);
    records_.push_back(Record{"volume", p.player, p.name, 0, channel, p.volume});
    recordVolume(p.player, p.name, channel, p.volume);
}

bool RecordingSoundService::busy(int channel) const {
    return channel >= 0 && channel < channelCount() && slots_[channel].busy;
}

void RecordingSoundService::finish(int channel) {
    if (busy(channel)) end(channel);
}

// Points into the slot, which pump() resets: copy the record if it is needed after the play has
// ended.
const RecordingSoundService::Record* RecordingSoundService::current(int channel) const {
    return busy(channel) ? &slots_[channel].play : nullptr;
}

void RecordingSoundService::pump() {
    std::vector<int> due;
    // Taken out first, so a channel ended by a listener waits for the next pump.
    due.swap(due_);
    for (int c : due) {
        if (!busy(c)) continue;
        slots_[c] = Slot{};
        notifyFinished(c);
    }
}

}  // namespace glimmer
