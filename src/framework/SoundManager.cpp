/*
 * Tracks which channel of the sound service belongs to which effect, queue or music, and reacts
 * when a channel finishes. playOnce() is where sounds are started, and it subscribes to finished
 * notices first; store() then records an effect's channel under the sound's name or the queue's
 * address. finished() maps a channel back to its owner: music starts again, a queue plays its next
 * sound, a plain effect is forgotten. Methods that stop something remove its record before calling
 * the service, so a notice for that channel finds no owner.
 */
#include "framework/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/FrameworkServices.h"
#include "platform/core/Runtime.h"
#include "platform/services/SoundService.h"

namespace vessa {

namespace {
const std::string kPlayer = "vessa";
// Without a runtime the clock stands at 0, so played times come out as 0.
int64_t now() { return glimmer::Runtime::exists() ? glimmer::Runtime::get().now() : 0; }
double notANumber() { return std::numeric_limits<double>::quiet_NaN(); }
}  // namespace

// ------------------------------------------------------------------ SoundObject

void SoundObject::addSound(const std::string& sound) { soundList.push_back(sound); }

void SoundObject::play(const std::shared_ptr<SoundManager>& manager) {
    soundManager = manager;
    playNext();
}

// Each finished notice for the queue leads back here, so it advances one sound at a time. Muting
// sets the volume to 0 without stopping a running queue, which goes on silently.
void SoundObject::playNext() {
    auto manager = soundManager.lock();
    if (!manager || soundList.empty()) return;
    const std::string next = soundList.front();
    soundList.pop_front();
    if (auto ch = manager->playOnce(next, 0, manager->volume())) manager->store(shared_from_this(), *ch);
}

void SoundObject::clear() {
    if (auto manager = soundManager.lock()) manager->stop(shared_from_this());
    soundList.clear();
}

void SoundObject::clearAndAdd(const std::string& sound) {
    clear();
    addSound(sound);
}

// clear() stops the current sound through the manager of the last play(), so it must come before
// play() replaces that manager.
void SoundObject::rebirth(const std::shared_ptr<SoundManager>& manager, const std::string& sound) {
    clearAndAdd(sound);
    play(manager);
}

// ------------------------------------------------------------------ SoundManager

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() { finishedToken_.reset(); }

std::optional<int> SoundManager::playOnce(const std::string& sound, double fromMs, double volume) {
    auto* service = FrameworkServices::get().sound;
    if (!service) return std::nullopt;
    // Subscribing is repeated when the service object changes, since the token held so far belongs
    // to the former one.
    if (!finishedToken_ || subscribed_ != service) {
        // The token lives and dies with this manager.
        finishedToken_ = service->onFinished([this](int channel) { finished(channel); });
        subscribed_ = service;
    }
    return fromMs > 0 ? service->playFrom(sound, fromMs, kPlayer, volume) : service->play(sound, 1, kPlayer, volume);
}

// While muted the request is dropped, not deferred.
void SoundManager::play(const std::string& sound, bool overwritte) {
    if (_mute) return;
    if (isPlaying(sound) && !overwritte) return;
    if (auto ch = playOnce(sound, 0, _volume)) store(sound, *ch);
}

void SoundManager::play(const std::shared_ptr<SoundObject>& queue, bool overwritte) {
    if (_mute || !queue) return;
    if (isPlaying(queue.get()) && !overwritte) return;
    queue->play(shared_from_this());
}

void SoundManager::store(const std::string& sound, int channel) {
    // The newer playback is the one tracked; an older one plays out untracked.
    playingSounds[Key(sound)] = Playback{channel, now(), {}};
}

void SoundManager::store(const std::shared_ptr<SoundObject>& queue, int channel) {
    if (queue) playingSounds[Key(queue.get())] = Playback{channel, now(), queue};
}

double SoundManager::stopKey(const Key& key) {
    auto it = playingSounds.find(key);
    if (it == playingSounds.end()) return notANumber();
    const Playback p = it->second;
    // Forgotten first, so its finished notice neither continues a queue nor counts.
    playingSounds.erase(it);
    if (auto* service = FrameworkServices::get().sound) service->stop(p.channel);
    return double(now() - p.startedAt);
}

double SoundManager::stop(const std::string& sound) { return stopKey(Key(sound)); }

double SoundManager::stop(const std::shared_ptr<SoundObject>& queue) {
    return queue ? stopKey(Key(queue.get())) : notANumber();
}

void SoundManager::stopAllSFX() {
    auto playing = std::move(playingSounds);
    playingSounds.clear();
    if (auto* service = FrameworkServices::get().sound)
        for (auto& [key, p] : playing) service->stop(p.channel);
}

void SoundManager::addMusic(const std::string& sound) {
    stopMusic();
    music = sound;
    musicChannel_pos = 0;
    playMusic();
}

void SoundManager::playMusic() {
    if (music.empty() || musicChannel) return;  // never two musics at once
    musicStartPos_ = musicChannel_pos;
    musicStartedAt_ = now();
    musicChannel = playOnce(music, musicChannel_pos, _musicVolume);
    musicChannel_pos = 0;
}

void SoundManager::stopMusic() {
    if (!musicChannel) return;
    const int ch = *musicChannel;
    musicChannel.reset();
    // The position is the starting point plus the time since: music started at 2000 ms and stopped
    // 1500 ms later saves 3500, from which playMusic() resumes.
    musicChannel_pos = musicStartPos_ + double(now() - musicStartedAt_);
    if (auto* service = FrameworkServices::get().sound) service->stop(ch);
}

void SoundManager::setVolume(double v) {
    _volume = v;
    if (auto* service = FrameworkServices::get().sound)
        for (auto& [key, p] : playingSounds) service->setVolume(p.channel, v);
}

void SoundManager::setMusicVolume(double v) {
    _musicVolume = v;
    if (auto* service = FrameworkServices::get().sound; service && musicChannel) service->setVolume(*musicChannel, v);
}

void SoundManager::setMute(bool on) {
    // Only a change acts: muting twice must not save the silenced volume.
    if (on == _mute) return;
    _mute = on;
    if (on) {
        stopMusic();
        // Saved before setVolume(0) overwrites it: 0.6 is kept here, the effects drop to 0, and
        // unmuting restores 0.6.
        lastVolume = _volume;
        setVolume(0);
    } else {
        playMusic();
        setVolume(lastVolume);
    }
}

void SoundManager::finished(int channel) {
    if (musicChannel && *musicChannel == channel) {
        // The music loops from its beginning.
        musicChannel.reset();
        musicChannel_pos = 0;
        playMusic();
        return;
    }
    for (auto it = playingSounds.begin(); it != playingSounds.end(); ++it) {
        if (it->second.channel != channel) continue;
        // The queue is held weakly, so one its owners have released ends with the sound it was
        // playing.
        auto queue = it->second.queue.lock();
        // The record goes before playNext() stores the queue's next channel under the same key;
        // erasing afterwards would lose the new one. The loop must end here, as the iterator is no
        // longer valid.
        playingSounds.erase(it);
        if (queue) queue->playNext();
        return;
    }
}

}  // namespace vessa
