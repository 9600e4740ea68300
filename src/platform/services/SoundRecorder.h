#pragma once
// A recording twin of the sound service for tests: no audio, every call remembered.
//
//   RecordingSoundService sound({"butonchecklist", "ingameSound"});
//   auto ch = sound.play("butonchecklist", 1, "fx", 1.0);
//   sound.finish(*ch); sound.pump();          // the play ends as if played out
//   EXPECT_EQ(sound.records().back().op, "play");
//
// It hands out the lowest free channel, as the mixer does, and records to the trace alike.
#include <set>

#include "platform/services/SoundService.h"

namespace glimmer {

class RecordingSoundService final : public SoundService {
public:
    struct Record {
        std::string op;  // play, stop, stopAll, volume
        std::string player;
        std::string name;
        int64_t repeats = 0;
        int channel = -1;
        double volume = 0;
        double startMs = 0;  // where in the sound the play began
    };

    explicit RecordingSoundService(std::set<std::string> names = {}, int channels = 32);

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

    // Every name resolves (for tests that do not care about the library).
    void setAcceptAnyName(bool on) { anyName_ = on; }
    // Ends a play as if it had played out; the notice comes with the next pump.
    void finish(int channel);
    // What a channel's play is: its name, repeat count and current volume.
    const Record* current(int channel) const;
    const std::vector<Record>& records() const { return records_; }
    void clearRecords() { records_.clear(); }

private:
    struct Slot {
        bool busy = false;
        Record play;
    };
    void end(int channel);

    std::set<std::string> names_;
    bool anyName_ = false;
    std::vector<Slot> slots_;
    std::vector<int> due_;
    std::vector<Record> records_;
};

}  // namespace glimmer
