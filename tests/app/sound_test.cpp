/*
 * Drives the app's effects and music through the shared fixture and checks the sequence of
 * operations logged in the fixture's sound records. Some tests call the effect and music players
 * directly, while others go through taps and a back step, so that button handling and intro
 * changes are covered too. An entry holds an operation, a sound name and a volume, and order
 * matters because several checks read just the newest entry.
 */
#include "AppFixture.h"

using namespace testing_app;

class Sound : public AppTest {};

TEST_F(Sound, RepeatedEffectRestartsAndDifferentEffectsOverlap) {
    sound->clearRecords();
    // The second play of a name stops the first before starting again, giving play, stop, play;
    // the other effect adds no stop, so it overlaps.
    FxSound::PlaySound("butonchecklist", 1);
    FxSound::PlaySound("butonchecklist", 1);
    FxSound::PlaySound("flipCardMp3", 1);
    std::vector<std::string> ops;
    for (auto& r : sound->records()) ops.push_back(r.op + ":" + r.name);
    EXPECT_EQ(ops, (std::vector<std::string>{"play:butonchecklist", "stop:butonchecklist", "play:butonchecklist",
                                              "play:flipCardMp3"}));
    int traced = 0;
    for (auto& rec : Trace::get().history())
        if (rec["kind"] == "trace" && rec["text"] == "Play : butonchecklist") ++traced;
    EXPECT_EQ(traced, 2);
}

TEST_F(Sound, MusicIsNotDoubledByANewIntro) {
    auto plays = soundsPlayed("music");
    EXPECT_EQ(plays, std::vector<std::string>{"ingameSound"});
    tap("choseGameBtn");
    tap("pannel.playBtn");
    back();  // pre-game closes: a new intro
    EXPECT_EQ(soundsPlayed("music"), std::vector<std::string>{"ingameSound"});
    MusicSound::StopSound("ingameSound");
    MusicSound::PlaySound("ingameSound");
    // The explicit stop lets the next play count as a new start: one from the opening plus this
    // one makes 2.
    EXPECT_EQ(soundsPlayed("music").size(), 2u);
}

TEST_F(Sound, VolumeRangeAndPerSoundVolume) {
    EXPECT_FALSE(FxSound::SetVolume(1.5));
    EXPECT_FALSE(FxSound::SetVolume(-0.1));
    // A rejected value leaves the player's volume at 1 instead of clamping it.
    EXPECT_EQ(FxSound::player().volume(), 1);
    bool errorTraced = false;
    for (auto& rec : Trace::get().history())
        if (rec["kind"] == "trace" && rec["text"] == SoundPlayer::kVolumeError) errorTraced = true;
    EXPECT_TRUE(errorTraced);
    FxSound::PlaySound("shapesMp3", 1);
    FxSound::SetSoundVolume("shapesMp3", 0.25);
    const auto& last = sound->records().back();
    EXPECT_EQ(last.op, "volume");
    EXPECT_DOUBLE_EQ(last.volume, 0.25);
    EXPECT_EQ(FxSound::player().volume(), 1);
    FxSound::StopSound("neverPlayed");  // ignored
    // A volume set for one sound does not outlast a new play, so 0.25 goes back to 1.
    FxSound::PlaySound("shapesMp3", 1);
    EXPECT_DOUBLE_EQ(sound->records().back().volume, 1);
}

TEST_F(Sound, SwitchOffSilencesMusicAtOnceAndOnRestoresIt) {
    tap("soundBtn");
    EXPECT_EQ(Repository::FX_VOLUME, 0);
    auto& r = sound->records().back();
    EXPECT_EQ(r.op, "volume");
    EXPECT_EQ(r.name, "ingameSound");
    EXPECT_EQ(r.volume, 0);
    tap("soundBtn");
    EXPECT_EQ(sound->records().back().volume, 1);
    EXPECT_EQ(soundsPlayed("music").size(), 1u);  // continues, not restarted
}
