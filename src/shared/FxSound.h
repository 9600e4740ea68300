#pragma once
// The two sound players of the app: FxSound for effects and spoken lines, MusicSound for the
// background music. Sounds are named by their library names. A sound started again cuts its
// earlier play short; a play with more than one repeat marks the name as looping, and further
// plays of it do nothing until it is stopped by name.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class SoundPlayer {
public:
    static constexpr int64_t kForever = 2147483647;
    static inline const std::string kVolumeError = "Volume Value Should be Between 0 and 1 : Volume set to 0.5";

    SoundPlayer(std::string tag, double* launchVolume) : tag_(std::move(tag)), launchVolume_(launchVolume) {}

    void PlaySound(const std::string& soundName, int64_t nrOfRepeats = kForever);
    void StopSound(const std::string& soundName);
    void StopSound();  // every sound of the app
    // False (and the error text in the trace) when the value is outside 0..1.
    bool SetVolume(double value);
    void SetSoundVolume(const std::string& soundName, double volume);

    double volume();
    // Whether the name's latest play is still sounding.
    bool isPlaying(const std::string& soundName) const;
    // Forget everything (a new app run; tests).
    void reset();

private:
    struct Entry {
        std::optional<int> channel;
        int64_t repeats = 0;
        bool looping = false;
    };
    void watch();
    std::string tag_;
    double* launchVolume_;
    std::optional<double> volume_;
    std::map<std::string, Entry> table_;
    std::shared_ptr<void> finishedToken_;
};

struct FxSound {
    static SoundPlayer& player();
    static void PlaySound(const std::string& n, int64_t r = SoundPlayer::kForever) { player().PlaySound(n, r); }
    static void StopSound(const std::string& n) { player().StopSound(n); }
    static void StopSound() { player().StopSound(); }
    static bool SetVolume(double v) { return player().SetVolume(v); }
    static void SetSoundVolume(const std::string& n, double v) { player().SetSoundVolume(n, v); }
};

struct MusicSound {
    static SoundPlayer& player();
    static void PlaySound(const std::string& n, int64_t r = SoundPlayer::kForever) { player().PlaySound(n, r); }
    static void StopSound(const std::string& n) { player().StopSound(n); }
    static void StopSound() { player().StopSound(); }
    static bool SetVolume(double v) { return player().SetVolume(v); }
    static void SetSoundVolume(const std::string& n, double v) { player().SetSoundVolume(n, v); }
};

// The app's one volume: both players and both shared volume values at once (the sound switch,
// and the silence while the app is in the background).
void setAppVolume(double value);
