/*
 * Plays library sounds through SDL_mixer and keeps a slot per channel number, so that a number
 * stays taken from its play until the finished notice goes out. A request passes through start(),
 * which loads a decoded chunk or hands over to stream(), and then fills a slot. Ends arrive from
 * two sides: the mixer's hooks queue channel numbers in gDone under a mutex, and the game thread
 * queues its own in silentDone_. pump() merges both queues, empties the slots and tells the
 * listeners; no other method empties a slot.
 */
#include "platform/services/SoundMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/base/Trace.h"

namespace glimmer {

namespace {

// The mixer calls its finished hook on the audio thread (or inside Mix_HaltChannel on ours):
// it only queues, and pump() hands the queue to the game thread.
std::mutex gDoneMutex;
// Shared with the audio thread, like the two variables below: hold gDoneMutex to read or write
// them. Never hold it across a halt call, because the hook may run inside that call and would lock
// the same mutex again.
std::vector<int> gDone;
MixerSoundService* gOwner = nullptr;
int gStreamSlot = -1;  // the slot the music's finished notice goes to

void channelDone(int channel) {
    std::lock_guard lock(gDoneMutex);
    if (gOwner) gDone.push_back(channel);
}

// Music has no channel number of its own, so its end is reported under the slot number kept in
// gStreamSlot. Clearing the number makes the notice go out once, and endStream() clears it
// beforehand to keep this hook quiet.
void musicDone() {
    std::lock_guard lock(gDoneMutex);
    if (gOwner && gStreamSlot >= 0) gDone.push_back(gStreamSlot);
    gStreamSlot = -1;
}

int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

}  // namespace

// Each early return leaves open_ false, and that flag alone selects silent mode in the other
// methods. The slots exist either way, at least one of them, so channel numbers work without a
// device.
MixerSoundService::MixerSoundService(std::string folder, std::map<std::string, std::string> files, int channels)
    : folder_(std::move(folder)), files_(std::move(files)), slots_(static_cast<size_t>(std::max(channels, 1))) {
    {
        std::lock_guard lock(gDoneMutex);
        if (gOwner) {
            trace("Sound: a second mixer runs silent");
            return;
        }
        gOwner = this;
        gDone.clear();
    }
    // Kept apart from open_, because the subsystem can start and the device still fail to open;
    // the destructor then has only the subsystem to shut down.
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio_) {
        trace(std::string("Sound: no audio, running silent: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        trace(std::string("Sound: audio device did not open, running silent: ") + Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(channelCount());
    Mix_ChannelFinished(channelDone);
    Mix_HookMusicFinished(musicDone);
}

// The hooks go first, so the halts below queue nothing. Playback stops before any samples are
// freed, and the tails in the slots go before the chunks whose buffers they point into.
MixerSoundService::~MixerSoundService() {
    if (open_) {
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& slot : slots_)
            if (slot.part) Mix_FreeChunk(slot.part);
        freeChunks();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(gDoneMutex);
    if (gOwner == this) {
        gOwner = nullptr;
        gDone.clear();
    }
}

void MixerSoundService::freeChunks() {
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
    while (!musics_.empty()) freeMusic(musics_.begin());
}

// Erases the entry, so the caller's iterator is invalid afterwards.
void MixerSoundService::freeMusic(std::map<std::string, Mix_Music*>::iterator it) {
    // The stream reads its file while it plays: it ends before the music goes.
    if (streaming_ >= 0 && slots_[streaming_].name == it->first) endStream();
    if (it->second) Mix_FreeMusic(it->second);
    musics_.erase(it);
}

// Ends the music early and queues its finished notice by hand. The slot stays busy until pump(),
// which is why a new stream started right after gets another channel number. The lock is released
// before the halt because musicDone() takes it too.
void MixerSoundService::endStream() {
    if (streaming_ < 0) return;
    {
        std::lock_guard lock(gDoneMutex);
        gStreamSlot = -1;  // its notice is ours to give
    }
    Mix_HaltMusic();
    markDone(streaming_);
    streaming_ = -1;
}

void MixerSoundService::setLibrary(std::map<std::string, std::string> files) {
    // A chunk whose file changed is freed (the mixer halts its plays first).
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        // files_ still holds the old library here and is replaced only after both loops, since a
        // changed file is found by comparing old and new paths. An entry whose path is the same
        // stays loaded, even if it is a remembered failure.
        auto f = files.find(it->first);
        if (f == files.end() || f->second != files_[it->first]) {
            // A tail of this sound reads its samples: halt it before they go.
            for (int c = 0; c < channelCount(); ++c)
                if (slots_[c].part && slots_[c].name == it->first && open_) Mix_HaltChannel(c);
            if (it->second) Mix_FreeChunk(it->second);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = musics_.begin(); it != musics_.end();) {
        auto f = files.find(it->first);
        // Taken before freeMusic() erases the current entry.
        auto next = std::next(it);
        if (f == files.end() || f->second != files_[it->first]) freeMusic(it);
        it = next;
    }
    files_ = std::move(files);
}

// Judges the path by its parts without resolving it, so "a/../b.ogg" is refused although it would
// end up inside the folder. An empty result means refused.
std::string MixerSoundService::pathOf(const std::string& file) const {
    // Library entries stay inside the asset pack.
    std::filesystem::path rel(file);
    if (rel.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return (std::filesystem::path(folder_) / rel).string();
}

// Looks only for a regular file and does not decode it, so a broken sound still counts as present.
// The error code keeps a failed lookup from throwing.
bool MixerSoundService::has(const std::string& name) const {
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    std::string path = pathOf(it->second);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string MixerSoundService::playablePath(const std::string& name) {
    auto f = files_.find(name);
    if (f == files_.end()) return {};
    std::string path = pathOf(f->second);
    if (path.empty()) trace("Sound " + name + ": refused path " + f->second);
    return path;
}

// A null result is either a remembered decoding failure or a name without a usable path. The
// second kind is not cached, so it is looked up again on the next call.
Mix_Chunk* MixerSoundService::chunkFor(const std::string& name) {
    if (auto it = chunks_.find(name); it != chunks_.end()) return it->second;
    const std::string path = playablePath(name);
    if (path.empty()) return nullptr;
    // We close the file ourselves: the mixer leaks it when the data is no sound it knows.
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        chunk = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
    }
    if (!chunk) trace("Sound " + name + " could not be read: " + Mix_GetError());
    chunks_[name] = chunk;  // a file that does not decode is not read again
    return chunk;
}

Mix_Music* MixerSoundService::musicFor(const std::string& name) {
    if (auto it = musics_.find(name); it != musics_.end()) return it->second;
    const std::string path = playablePath(name);
    if (path.empty()) return nullptr;
    // Opens the file and reads its header; the samples are decoded as they play.
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) trace("Sound " + name + " could not be read: " + Mix_GetError());
    musics_[name] = music;
    return music;
}

// Music is looked up first, so asking for the length of a loaded stream does not decode the whole
// track. Any other name goes through chunkFor() and may be decoded here for the first time.
int64_t MixerSoundService::lengthMs(const std::string& name) {
    if (auto it = musics_.find(name); open_ && it != musics_.end()) {
        double s = it->second ? Mix_MusicDuration(it->second) : -1;
        return s > 0 ? int64_t(std::ceil(s * 1000)) : 0;
    }
    Mix_Chunk* chunk = open_ ? chunkFor(name) : nullptr;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk || !Mix_QuerySpec(&freq, &format, &channels) || freq <= 0 || channels <= 0) return 0;
    int64_t frameBytes = int64_t(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (frameBytes <= 0) return 0;
    // Rounded up: resampling can leave the last frame a fraction short.
    int64_t per = frameBytes * freq;
    return (int64_t(chunk->alen) * 1000 + per - 1) / per;
}

// Queues a channel once, however often it is stopped before the next pump.
void MixerSoundService::markDone(int channel) {
    if (std::find(silentDone_.begin(), silentDone_.end(), channel) == silentDone_.end())
        silentDone_.push_back(channel);
}

std::optional<int> MixerSoundService::play(const std::string& name, int64_t repeats, const std::string& player,
                                           double volume) {
    return start(name, repeats, player, volume, 0);
}

std::optional<int> MixerSoundService::playFrom(const std::string& name, double startMs, const std::string& player,
                                               double volume) {
    return start(name, 1, player, volume, startMs);
}

// Takes the lowest number whose slot is free and whose mixer channel is quiet. A play that has
// ended still holds its slot until pump() has run.
int MixerSoundService::freeChannel() const {
    for (int c = 0; c < channelCount(); ++c)
        if (!slots_[c].busy && (!open_ || !Mix_Playing(c))) return c;
    return -1;
}

std::optional<int> MixerSoundService::stream(const std::string& name, int64_t repeats, const std::string& player,
                                             double volume, double startMs) {
    // Loaded before the current music is ended, so a name that cannot be read leaves that music
    // playing.
    Mix_Music* music = musicFor(name);
    if (!music) {
        if (!files_.count(name)) traceMissing(name);
        return std::nullopt;
    }
    endStream();  // one music at a time
    int channel = freeChannel();
    if (channel < 0) {
        trace("Sound " + name + ": no free channel");
        return std::nullopt;
    }
    Mix_VolumeMusic(mixVolume(volume));
    // The music's loop count is its number of plays.
    int loops = loopsFor(repeats) < 0 ? -1 : int(std::clamp<int64_t>(repeats, 1, INT32_MAX));
    if (Mix_FadeInMusicPos(music, loops, 0, std::max(0.0, startMs) / 1000.0) != 0) {
        trace("Sound " + name + " did not start: " + Mix_GetError());
        return std::nullopt;
    }
    {
        std::lock_guard lock(gDoneMutex);
        gStreamSlot = channel;
    }
    streaming_ = channel;
    int64_t endsAt = -1;
    // The skipped start counts once, against the total: a 4000 ms track played twice from 1000 ms
    // ends 7000 ms from now.
    if (loops >= 0 && clock_)
        endsAt = clock_() + std::max<int64_t>(lengthMs(name) * loops - int64_t(std::max(0.0, startMs)), 0);
    Slot slot{true, name, player, endsAt, nullptr};
    slot.streamed = true;
    slots_[channel] = slot;
    recordPlay(player, name, repeats, channel);
    return channel;
}

// With the device open, the sound must load before a channel is looked for; in silent mode it is
// enough that its file exists. A slot is filled only after the mixer has accepted the play, so a
// failed start leaves no busy channel behind.
std::optional<int> MixerSoundService::start(const std::string& name, int64_t repeats, const std::string& player,
                                            double volume, double startMs) {
    if (open_ && !streamedPlayer_.empty() && player == streamedPlayer_) return stream(name, repeats, player, volume, startMs);
    Mix_Chunk* chunk = nullptr;
    if (open_) {
        chunk = chunkFor(name);
        if (!chunk) {
            if (!files_.count(name)) traceMissing(name);
            return std::nullopt;
        }
    } else if (!has(name)) {
        traceMissing(name);
        return std::nullopt;
    }
    int channel = freeChannel();
    if (channel < 0) {
        trace("Sound " + name + ": no free channel");
        return std::nullopt;
    }
    Mix_Chunk* part = nullptr;
    int64_t skipped = 0;
    if (open_ && startMs > 0) {
        // A chunk over the tail of the decoded samples, starting on a whole sample frame.
        int freq = 0, chans = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &chans);
        const Uint32 frameBytes = Uint32(SDL_AUDIO_BITSIZE(format) / 8 * chans);
        // Whole frames only, or the left and right samples would swap or split. At 44100 Hz with
        // 4-byte frames, 250.5 ms is 11047.05 frames, cut to 11047, which is byte 44188. A start
        // at or past the end plays the sound from its beginning.
        const double offset = std::floor(startMs / 1000.0 * freq) * frameBytes;
        if (frameBytes > 0 && offset < double(chunk->alen)) {
            // The new chunk borrows the samples of the cached one and owns only its own header, so
            // the cached chunk must outlive it.
            part = Mix_QuickLoad_RAW(chunk->abuf + Uint32(offset), chunk->alen - Uint32(offset));
            if (part) {
                chunk = part;
                skipped = int64_t(startMs);
            }
        }
    }
    if (open_) {
        // The mixer keeps a channel's last volume: set it before every play.
        Mix_Volume(channel, mixVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loopsFor(repeats)) < 0) {
            trace("Sound " + name + " did not start: " + Mix_GetError());
            // No slot holds the tail yet, so pump() would never free it.
            if (part) Mix_FreeChunk(part);
            return std::nullopt;
        }
    }
    int64_t endsAt = -1;
    // Three plays of 1200 ms end 3600 ms from now on the clock. In silent mode the length is 0, so
    // the play is due at the next pump; without a clock it is queued directly. Endless plays get
    // neither.
    if (loopsFor(repeats) >= 0) {
        if (clock_) endsAt = clock_() + std::max<int64_t>(lengthMs(name) * std::max<int64_t>(repeats, 1) - skipped, 0);
        else if (!open_) silentDone_.push_back(channel);
    }
    slots_[channel] = Slot{true, name, player, endsAt, part};
    recordPlay(player, name, repeats, channel);
    return channel;
}

// The channel stays busy until pump() delivers the notice. With a clock, pump() throws away the
// mixer's own notices, so the channel has to be marked by hand as well.
void MixerSoundService::stop(int channel) {
    if (!busy(channel)) return;
    const Slot& s = slots_[channel];
    recordStop(s.player, s.name, channel);
    if (s.streamed) {
        endStream();
        return;
    }
    if (open_) Mix_HaltChannel(channel);  // queues its finished notice
    if (!open_ || clock_) markDone(channel);
}

// Without a clock the halt itself makes the mixer queue a notice for its playing channels.
// Otherwise each busy slot is marked here, and markDone() drops the one endStream() has already
// queued.
void MixerSoundService::stopAll(const std::string& player) {
    recordStopAll(player);
    if (open_) endStream();
    if (open_) Mix_HaltChannel(-1);
    if (open_ && !clock_) return;
    for (int c = 0; c < channelCount(); ++c)
        if (slots_[c].busy) markDone(c);
}

// Music has a volume of its own in the mixer; setting the channel's would not change it.
void MixerSoundService::setVolume(int channel, double volume) {
    if (!busy(channel)) return;
    if (open_ && slots_[channel].streamed) Mix_VolumeMusic(mixVolume(volume));
    else if (open_) Mix_Volume(channel, mixVolume(volume));
    recordVolume(slots_[channel].player, slots_[channel].name, channel, std::clamp(volume, 0.0, 1.0));
}

// Also the range check for the other methods: a negative or too large number is simply not busy.
bool MixerSoundService::busy(int channel) const {
    return channel >= 0 && channel < channelCount() && slots_[channel].busy;
}

void MixerSoundService::pump() {
    std::vector<int> done;
    {
        // Swapped out under the lock and handled after it is released. A listener may call stop(),
        // whose halt runs channelDone() on this thread and needs the mutex.
        std::lock_guard lock(gDoneMutex);
        if (gOwner == this) done.swap(gDone);
    }
    if (clock_) {
        done.clear();
        // Plays that have run their length end in the order they were due.
        int64_t now = clock_();
        std::vector<std::pair<int64_t, int>> due;
        for (int c = 0; c < channelCount(); ++c)
            if (slots_[c].busy && slots_[c].endsAt >= 0 && slots_[c].endsAt <= now) due.push_back({slots_[c].endsAt, c});
        // Sorts by time, then by channel: with channel 3 due at 500 and channel 7 at 200, a pump
        // at 600 reports 7 before 3.
        std::sort(due.begin(), due.end());
        for (auto& [at, c] : due) {
            if (slots_[c].streamed) {
                endStream();
                continue;
            }
            if (open_) Mix_HaltChannel(c);
            markDone(c);
        }
    }
    done.insert(done.end(), silentDone_.begin(), silentDone_.end());
    // Emptied before the listeners run, so whatever they stop or start is queued for the next
    // pump.
    silentDone_.clear();
    for (int c : done) {
        // Drops a number whose slot is already empty.
        if (!busy(c)) continue;
        if (slots_[c].part) Mix_FreeChunk(slots_[c].part);
        if (c == streaming_) streaming_ = -1;
        // Cleared before the notice, so a listener can start its next sound on this very channel.
        slots_[c] = Slot{};
        notifyFinished(c);
    }
}

}  // namespace glimmer
