/*
 * Plays sounds by name through the shared service, keeping for each name the channel of its latest
 * play and a looping mark. PlaySound fills that table, the finished callback and the stops clear
 * channels in it, and the volume calls use it to reach plays still sounding. The two players have
 * separate tables and volumes.
 */
#include "shared/FxSound.h"

#include "platform/base/Trace.h"
#include "platform/services/SoundService.h"
#include "shared/Repository.h"
#include "shared/Services.h"

namespace {
glimmer::SoundService* service() { return AppServices::get().sound; }
}  // namespace

SoundPlayer& FxSound::player() {
    static SoundPlayer p("fx", &Repository::FX_VOLUME);
    return p;
}

SoundPlayer& MusicSound::player() {
    static SoundPlayer p("music", &Repository::MUSIC_VOLUME);
    return p;
}

double SoundPlayer::volume() {
    // The launch value is copied on first use; later changes to it are not seen until reset
    // empties this copy.
    if (!volume_) volume_ = *launchVolume_;
    return *volume_;
}

void SoundPlayer::watch() {
    auto* s = service();
    // One registration lasts until reset drops the token; while there is no service, the next play
    // tries again.
    if (!s || finishedToken_) return;
    // A finished play frees its channel for other plays: forget it under its name.
    finishedToken_ = s->onFinished([this](int ch) {
        for (auto& [name, e] : table_)
            if (e.channel && *e.channel == ch) e.channel.reset();
    });
}

void SoundPlayer::PlaySound(const std::string& name, int64_t repeats) {
    watch();
    Entry& e = table_[name];
    // With repeats 1, a second call stops the first play and starts over; with repeats 3, the
    // first call marks the name and a second is dropped here.
    if (!e.looping) {
        glimmer::trace("Play : " + name);
        auto* s = service();
        if (s) {
            if (e.channel) s->stop(*e.channel);
            e.channel = s->play(name, repeats, tag_, volume());
        }
    }
    if (repeats > 1) {
        e.repeats = repeats;
        e.looping = true;
    }
}

void SoundPlayer::StopSound(const std::string& name) {
    auto it = table_.find(name);
    if (it == table_.end()) return;
    Entry& e = it->second;
    if (e.channel) {
        if (auto* s = service()) s->stop(*e.channel);
        e.channel.reset();
    }
    if (e.repeats > 1) {
        e.repeats = 0;
        e.looping = false;
    }
}

void SoundPlayer::StopSound() {
    if (auto* s = service()) s->stopAll(tag_);
    // Both players' plays are gone, and with them every looping mark: the music must be able
    // to start again.
    for (SoundPlayer* p : {&FxSound::player(), &MusicSound::player()})
        for (auto& [n, e] : p->table_) {
            e.channel.reset();
            e.repeats = 0;
            e.looping = false;
        }
}

bool SoundPlayer::SetVolume(double value) {
    if (value > 1 || value < 0) {
        glimmer::trace(kVolumeError);
        return false;
    }
    // Later plays start at this value too. A refused value such as 1.2 never gets here, so the old
    // volume stays.
    volume_ = value;
    if (auto* s = service())
        for (auto& [n, e] : table_)
            if (e.channel) s->setVolume(*e.channel, value);
    return true;
}

void SoundPlayer::SetSoundVolume(const std::string& name, double v) {
    auto it = table_.find(name);
    if (it == table_.end() || !it->second.channel) return;
    // Only the current play changes: volume_ is untouched, so the name's next play starts at the
    // player's volume again.
    if (auto* s = service()) s->setVolume(*it->second.channel, v);
}

bool SoundPlayer::isPlaying(const std::string& name) const {
    auto it = table_.find(name);
    return it != table_.end() && it->second.channel.has_value();
}

void SoundPlayer::reset() {
    volume_.reset();
    table_.clear();
    finishedToken_.reset();
}

void setAppVolume(double value) {
    Repository::FX_VOLUME = value;
    Repository::MUSIC_VOLUME = value;
    FxSound::SetVolume(value);
    MusicSound::SetVolume(value);
}
