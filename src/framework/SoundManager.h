#pragma once
// Effects, queues of effects and one looping music under one effect volume, one music volume
// and one mute switch, on the platform's sound service. A sound is a library sound name; a
// queue (SoundObject) plays its sounds one after another and counts as one playing item.
// Positions are milliseconds of the runtime's clock since a play started, so headless runs
// see the same positions as a window.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vessa {

class SoundManager;

class SoundObject : public std::enable_shared_from_this<SoundObject> {
public:
    void addSound(const std::string& sound);
    void play(const std::shared_ptr<SoundManager>& manager);
    void clear();
    void clearAndAdd(const std::string& sound);
    void rebirth(const std::shared_ptr<SoundManager>& manager, const std::string& sound);

    std::deque<std::string> soundList;
    std::weak_ptr<SoundManager> soundManager;

private:
    friend class SoundManager;
    void playNext();
};

class SoundManager : public std::enable_shared_from_this<SoundManager> {
public:
    using Key = std::variant<std::string, const SoundObject*>;
    struct Playback {
        int channel = -1;
        int64_t startedAt = 0;
        std::weak_ptr<SoundObject> queue;
    };

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void addMusic(const std::string& sound);
    void play(const std::string& sound, bool overwritte = false);
    void play(const std::shared_ptr<SoundObject>& queue, bool overwritte = false);
    // Stops it and returns how far it had played, in ms; NaN when it was not playing.
    double stop(const std::string& sound);
    double stop(const std::shared_ptr<SoundObject>& queue);
    void store(const std::string& sound, int channel);
    void store(const std::shared_ptr<SoundObject>& queue, int channel);
    void stopAllSFX();
    void stopMusic();
    void playMusic();

    double volume() const { return _volume; }
    void setVolume(double v);
    double musicVolume() const { return _musicVolume; }
    void setMusicVolume(double v);
    bool mute() const { return _mute; }
    void setMute(bool on);

    bool isPlaying(const std::string& sound) const { return playingSounds.count(Key(sound)) != 0; }
    bool isPlaying(const SoundObject* queue) const { return playingSounds.count(Key(queue)) != 0; }

    std::map<Key, Playback> playingSounds;
    std::string music;
    std::optional<int> musicChannel;
    double _volume = 1;
    double _musicVolume = 1;
    bool _mute = false;
    double lastVolume = 1;
    double musicChannel_pos = 0;

private:
    friend class SoundObject;
    std::optional<int> playOnce(const std::string& sound, double fromMs, double volume);
    double stopKey(const Key& key);
    void finished(int channel);
    std::shared_ptr<void> finishedToken_;
    const void* subscribed_ = nullptr;  // the service the token listens to
    int64_t musicStartedAt_ = 0;
    double musicStartPos_ = 0;
};

}  // namespace vessa
