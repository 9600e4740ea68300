#pragma once
// The sound service on SDL2_mixer.
//
//   MixerSoundService sound(assetFolder, manifestSounds);    // opens the audio device
//   sound.play("ingameSound", SoundService::kForever, "music", 1.0);
//
// Sounds are decoded on their first play and kept, except the plays of the streamed player (the
// app's music): those stream from their file as the mixer's one music (a new one ends the one
// before), so a long track is never decoded whole. When no audio device can be opened
// (no sound card, a headless machine) it runs silent: plays still get channels and records,
// a finite play finishes at the next pump, one for ever plays until stopped.
// One instance per process: the mixer's finished hook is process-wide.
//
// On virtual time (headless runs, where the game's clock races ahead of the device's) a finite
// play ends when the given clock has passed its own length times its repeats, and only then:
// the device's own finished notices are not the game's time and are ignored.
#include <SDL_mixer.h>

#include <functional>
#include <mutex>

#include "platform/services/SoundService.h"

namespace glimmer {

class MixerSoundService final : public SoundService {
public:

    MixerSoundService(std::string folder, std::map<std::string, std::string> files, int channels = 32);
    ~MixerSoundService() override;
    MixerSoundService(const MixerSoundService&) = delete;
    MixerSoundService& operator=(const MixerSoundService&) = delete;

    void setLibrary(std::map<std::string, std::string> files) override;
    bool has(const std::string& name) const override;
    std::optional<int> play(const std::string& name, int64_t repeats, const std::string& player,
                            double volume) override;
    std::optional<int> playFrom(const std::string& name, double startMs, const std::string& player,
                                double volume) override;
    void stop(int channel) override;
    void stopAll(const std::string& player) override;
    void setVolume(int channel, double volume) override;
    bool busy(int channel) const override;
    int channelCount() const override { return static_cast<int>(slots_.size()); }
    void pump() override;

    // False when running silent.
    bool audible() const { return open_; }
    // Plays of this player stream from their file, one at a time.
    void setStreamedPlayer(std::string player) { streamedPlayer_ = std::move(player); }
    // Plays end by this clock (milliseconds) from now on.
    void useClock(std::function<int64_t()> now) { clock_ = std::move(now); }
    // A decoded sound's length in milliseconds (0 when silent or unknown).
    int64_t lengthMs(const std::string& name);

private:
    struct Slot {
        bool busy = false;
        std::string name;
        std::string player;
        int64_t endsAt = -1;  // on the virtual clock; -1: until stopped
        Mix_Chunk* part = nullptr;  // the tail of a sound played from inside it; freed when done
        bool streamed = false;      // the mixer's music, not its channel
    };
    std::optional<int> start(const std::string& name, int64_t repeats, const std::string& player, double volume,
                             double startMs);
    void markDone(int channel);
    // The file of a named sound inside the folder; empty (and traced when refused) otherwise.
    std::string playablePath(const std::string& name);
    Mix_Chunk* chunkFor(const std::string& name);
    Mix_Music* musicFor(const std::string& name);
    std::optional<int> stream(const std::string& name, int64_t repeats, const std::string& player, double volume,
                              double startMs);
    void endStream();
    int freeChannel() const;
    std::string pathOf(const std::string& file) const;
    void freeChunks();
    void freeMusic(std::map<std::string, Mix_Music*>::iterator it);

    std::string folder_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> musics_;
    std::vector<Slot> slots_;
    std::vector<int> silentDone_;  // finished plays of the silent mode
    std::function<int64_t()> clock_;
    std::string streamedPlayer_;
    int streaming_ = -1;  // the slot of the music playing, -1: none
    bool sdlAudio_ = false;
    bool open_ = false;
};

}  // namespace glimmer
