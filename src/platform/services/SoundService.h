#pragma once
// Library sounds by name, each play on its own channel.
//
//   auto ch = sound.play("butonchecklist", 1, "fx", volume);   // std::nullopt: nothing plays
//   sound.setVolume(*ch, 0);                                  // that play only
//   auto token = sound.onFinished([](int ch) { ... });        // played out or stopped
//   ...every frame: sound.pump();
//
// A repeat count is the number of plays in a row; kForever (the largest 32-bit count) or more
// plays until stopped. A name the library lacks, or no free channel, plays nothing and is
// never an error. A channel belongs to its play until the finished notice for it has been
// delivered by pump(); forget the channel then, it will serve other plays.
// Every play, stop and volume change is also a "sound" record of the trace.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimmer {

class SoundService {
public:
    static constexpr int64_t kForever = 2147483647;
    using OnFinished = std::function<void(int channel)>;

    virtual ~SoundService() = default;

    // name -> sound file, relative to the asset pack folder.
    virtual void setLibrary(std::map<std::string, std::string> files) = 0;
    virtual bool has(const std::string& name) const = 0;

    // `player` tags the play in the records ("fx", "music", ...). Volume 0..1.
    virtual std::optional<int> play(const std::string& name, int64_t repeats, const std::string& player,
                                    double volume) = 0;
    // One play that starts `startMs` into the sound (music resumed where it stopped); a service
    // that cannot start inside a sound starts it from its beginning.
    virtual std::optional<int> playFrom(const std::string& name, double startMs, const std::string& player,
                                        double volume) {
        return play(name, 1, player, volume);
    }
    virtual void stop(int channel) = 0;
    // Every sound of every player; `player` names who asked, for the record.
    virtual void stopAll(const std::string& player) = 0;
    // Applies at once to that channel's current play only.
    virtual void setVolume(int channel, double volume) = 0;
    // The channel still belongs to a play (its finished notice is not yet delivered).
    virtual bool busy(int channel) const = 0;
    virtual int channelCount() const = 0;

    // Delivers the finished notices due since the last pump, on the calling thread.
    virtual void pump() = 0;

    // The mixer's loop count for a repeat count: -1 for ever, else repeats - 1 (at least one play).
    static int loopsFor(int64_t repeats);

    // The returned token unsubscribes when dropped.
    [[nodiscard]] std::shared_ptr<void> onFinished(OnFinished fn);

protected:
    void notifyFinished(int channel);

    // The trace records every implementation makes alike.
    static void recordPlay(const std::string& player, const std::string& name, int64_t repeats, int channel);
    static void recordStop(const std::string& player, const std::string& name, int channel);
    static void recordStopAll(const std::string& player);
    static void recordVolume(const std::string& player, const std::string& name, int channel, double volume);
    static void traceMissing(const std::string& name);


private:
    struct Listener {
        OnFinished fn;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace glimmer
