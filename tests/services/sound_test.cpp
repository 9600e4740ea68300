/*
 * Checks sound playback against SDL_mixer on its dummy driver, against its disk driver, whose raw
 * output is read back and measured, and against RecordingSoundService. In all of them play hands
 * out a channel, and the end of a play reaches the onFinished listeners only through pump, so
 * tests pump before they look at what has finished. Requests are seen as trace records of kind
 * sound. SDL picks its driver from the environment, so the variables must be set before a
 * MixerSoundService is built.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/Trace.h"
#include "platform/services/SoundMixer.h"
#include "platform/services/SoundRecorder.h"

using namespace glimmer;
namespace fs = std::filesystem;

namespace {

const fs::path kSupport = fs::path(__FILE__).parent_path() / "support";
// tone.ogg: 0.25 s of a 440 Hz sine at half amplitude, 22050 Hz mono.
constexpr int kToneFrames = 44100 / 4;

// A private asset folder per test: the tone, a file that is no sound, nothing else.
struct Pack {
    fs::path dir;
    Pack() {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the packs of one process apart.
        static int n = 0;
        dir = fs::temp_directory_path() / ("glimmer-pack-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir / "sub");
        fs::copy_file(kSupport / "tone.ogg", dir / "tone.ogg");
        std::ofstream(dir / "not_ogg.txt") << "not a sound";
    }
    // The folder goes with the Pack, so a Pack has to outlive the service reading from it. In
    // MixerTest the service is a local of the test body and goes first; DiskAudioTest resets it in
    // TearDown.
    ~Pack() { fs::remove_all(dir); }
    // Goes down into sub and up again: the same folder as dir, but spelled so that comparing path
    // prefixes as plain text would not match.
    std::string folder() const { return (dir / "sub").string() + "/.."; }
    // tone and tone2 reach one file by two spellings. escape and absolute also point at the real
    // tone.ogg, so when they are refused it is for the form of the path, not for a missing file.
    std::map<std::string, std::string> library() const {
        return {{"tone", "tone.ogg"}, {"tone2", "./tone.ogg"}, {"broken", "not_ogg.txt"},
                {"escape", "../" + dir.filename().string() + "/tone.ogg"}, {"absolute", (dir / "tone.ogg").string()}};
    }
};

// Collects records for as long as it lives, with token holding the subscription. The listener
// captures this, so a copy would stay as it was while the first object went on filling. The
// vectors are declared before token so that they exist before the listener can run and outlive it
// at the end.
struct Records {
    std::vector<Trace::Json> sound;
    std::vector<std::string> lines;
    std::shared_ptr<void> token = Trace::get().listen([this](const Trace::Json& r) {
        if (r["kind"] == "sound") {
            // The field t is dropped so that whole records can be compared with the literals in
            // the tests, which do not have it.
            Trace::Json copy = r;
            copy.erase("t");
            sound.push_back(copy);
        } else if (r["kind"] == "trace") {
            lines.push_back(r["text"]);
        }
    });
};

// Pumps before asking done, since notices arrive only inside pump. 5000 rounds with a sleep of 1
// ms give a limit of five seconds or more, after which false makes the caller fail instead of
// hang.
template <class Done>
bool pumpUntil(SoundService& s, Done done) {
    for (int i = 0; i < 5000; ++i) {
        s.pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class MixerTest : public ::testing::Test {
protected:
    // Runs before the test body builds its service. The 1 replaces a value left by an earlier
    // test, such as disk.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    Pack pack;
};

TEST_F(MixerTest, PlaysOverlapOnTheirOwnChannelsAndAreRecorded) {
    MixerSoundService sound(pack.folder(), pack.library());
    ASSERT_TRUE(sound.audible());
    Records rec;
    auto a = sound.play("tone", 1, "fx", 1.0);
    auto b = sound.play("tone2", SoundService::kForever, "music", 0.5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, 0);
    EXPECT_EQ(*b, 1);
    EXPECT_TRUE(Mix_Playing(0) && Mix_Playing(1));
    // SDL_mixer volumes run to 128, so 0.5 becomes 64. Passing -1 asks for the volume without
    // changing it.
    EXPECT_EQ(Mix_Volume(1, -1), 64);
    sound.setVolume(*b, 0.0);
    EXPECT_EQ(Mix_Volume(1, -1), 0);
    sound.stop(*b);
    sound.stopAll("fx");
    using J = Trace::Json;
    // One record for each of the five calls made since rec was built. Whole records are compared,
    // so an added field fails the test. A stop carries the name and channel it ended, while
    // stopAll carries only the player.
    ASSERT_EQ(rec.sound.size(), 5u);
    EXPECT_EQ(rec.sound[0], (J{{"kind", "sound"}, {"player", "fx"}, {"op", "play"}, {"name", "tone"}, {"repeats", 1}, {"channel", 0}}));
    EXPECT_EQ(rec.sound[1], (J{{"kind", "sound"}, {"player", "music"}, {"op", "play"}, {"name", "tone2"},
                               {"repeats", 2147483647}, {"channel", 1}}));
    EXPECT_EQ(rec.sound[2], (J{{"kind", "sound"}, {"player", "music"}, {"op", "volume"}, {"name", "tone2"}, {"channel", 1}, {"volume", 0.0}}));
    EXPECT_EQ(rec.sound[3], (J{{"kind", "sound"}, {"player", "music"}, {"op", "stop"}, {"name", "tone2"}, {"channel", 1}}));
    EXPECT_EQ(rec.sound[4], (J{{"kind", "sound"}, {"player", "fx"}, {"op", "stopAll"}}));
}

TEST_F(MixerTest, NamesThatDoNotResolvePlayNothing) {
    MixerSoundService sound(pack.folder(), pack.library());
    struct Case { const char* name; bool has; };
    // broken is the odd one: its name leads to a file inside the folder, so has is true, but the
    // file does not decode and play still gives nothing.
    for (const Case& c : {Case{"nope", false}, Case{"broken", true}, Case{"escape", false}, Case{"absolute", false}}) {
        Records rec;
        EXPECT_EQ(sound.has(c.name), c.has) << c.name;
        EXPECT_FALSE(sound.play(c.name, 1, "fx", 1.0)) << c.name;
        EXPECT_TRUE(rec.sound.empty()) << c.name;
        // has and play together leave a single line, so asking first does not report the same
        // fault twice.
        EXPECT_EQ(rec.lines.size(), 1u) << c.name;
    }
    Records rec;
    sound.play("nope", 1, "fx", 1.0);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0], "Sound nope not found!");
    // The next good name still plays.
    EXPECT_TRUE(sound.play("tone", 1, "fx", 1.0));
}

TEST_F(MixerTest, ChannelIsHeldUntilItsFinishedNoticeIsDelivered) {
    MixerSoundService sound(pack.folder(), pack.library(), 2);
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    auto a = sound.play("tone", SoundService::kForever, "music", 1.0);
    auto b = sound.play("tone", SoundService::kForever, "music", 1.0);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(sound.play("tone2", 1, "fx", 1.0));  // no free channel
    sound.stop(*a);
    EXPECT_TRUE(finished.empty());  // only pump delivers
    // The channel stays taken until listeners have been told. If it were free at once, a new play
    // could get the same number, and the old play's notice would then look like the end of the new
    // one.
    EXPECT_TRUE(sound.busy(*a));
    EXPECT_FALSE(sound.play("tone2", 1, "fx", 1.0));
    sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*a});
    EXPECT_FALSE(sound.busy(*a));
    auto c = sound.play("tone2", 1, "fx", 1.0);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, *a);
    // A stop of a channel without a play does nothing.
    sound.pump();
    Records rec;
    // 7 lies outside the two channels, and -1 means every channel in SDL_mixer's own calls;
    // neither may leave a record.
    sound.stop(7);
    sound.stop(-1);
    EXPECT_TRUE(rec.sound.empty());
}

TEST_F(MixerTest, FinitePlayEndsByItselfAndNotifiesOnce) {
    MixerSoundService sound(pack.folder(), pack.library());
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    auto a = sound.play("tone", 1, "fx", 1.0);
    ASSERT_TRUE(a);
    ASSERT_TRUE(pumpUntil(sound, [&] { return !finished.empty(); }));
    // Further pumps show that a delivered notice is not repeated.
    for (int i = 0; i < 5; ++i) sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*a});
    token.reset();
    auto b = sound.play("tone", 1, "fx", 1.0);
    sound.stop(*b);
    sound.pump();
    EXPECT_EQ(finished.size(), 1u);  // unsubscribed
}

TEST_F(MixerTest, WithoutAnAudioDeviceItRunsSilentButKeepsChannels) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The driver name set above replaces the dummy from SetUp before the device is opened, so
    // opening fails and audible is false.
    MixerSoundService sound(pack.folder(), pack.library());
    EXPECT_FALSE(sound.audible());
    Records rec;
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    auto music = sound.play("tone", SoundService::kForever, "music", 1.0);
    auto fx = sound.play("tone2", 1, "fx", 1.0);
    ASSERT_TRUE(music && fx);
    EXPECT_NE(*music, *fx);
    EXPECT_FALSE(sound.play("nope", 1, "fx", 1.0));
    sound.pump();
    // With no device to time it, a finite play is over at the first pump, while an endless one
    // holds its channel until it is stopped.
    EXPECT_EQ(finished, std::vector<int>{*fx});
    for (int i = 0; i < 5; ++i) sound.pump();
    EXPECT_TRUE(sound.busy(*music));
    // The argument names the player that asks and does not limit what stops: the music ends too,
    // as the finished list below shows.
    sound.stopAll("fx");
    sound.pump();
    EXPECT_EQ(finished, (std::vector<int>{*fx, *music}));
    // Two plays and the stopAll; the refused play of nope leaves no record.
    EXPECT_EQ(rec.sound.size(), 3u);
}

TEST_F(MixerTest, OnVirtualTimeAPlayLastsItsLengthTimesItsRepeats) {
    MixerSoundService sound(pack.folder(), pack.library(), 4);
    ASSERT_TRUE(sound.audible());
    int64_t now = 1000;
    // From here on plays end by this clock and not by the device. now is captured by reference, so
    // assigning to it moves the service's time.
    sound.useClock([&] { return now; });
    EXPECT_EQ(sound.lengthMs("tone"), 250);
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    // A play ends at its start plus length times repeats. All three start at 1000, so once ends at
    // 1000 + 250 = 1250 and twice at 1000 + 2 * 250 = 1500. The checks below sit 1 ms before each
    // end and exactly on it.
    auto once = sound.play("tone", 1, "fx", 1.0);
    auto twice = sound.play("tone2", 2, "fx", 1.0);
    auto music = sound.play("tone", SoundService::kForever, "music", 1.0);
    ASSERT_TRUE(once && twice && music);
    // The device's own time is not the game's: half a second of it ends nothing.
    for (int i = 0; i < 50; ++i) {
        sound.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(finished.empty());
    now = 1249;
    sound.pump();
    EXPECT_TRUE(finished.empty());
    now = 1250;
    sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*once});
    now = 1499;
    sound.pump();
    EXPECT_EQ(finished.size(), 1u);
    now = 1500;
    sound.pump();
    EXPECT_EQ(finished, (std::vector<int>{*once, *twice}));
    // Music plays on until stopped; the stop's notice comes with the next pump, once.
    now = 100000;
    sound.pump();
    EXPECT_TRUE(sound.busy(*music));
    sound.stop(*music);
    sound.pump();
    sound.pump();
    EXPECT_EQ(finished, (std::vector<int>{*once, *twice, *music}));
    // Plays that end free their channels: a long session never runs out of them.
    for (int i = 0; i < 40; ++i) {
        // The clock moves on by the full 250 ms each round, so the play is over and its channel
        // free before the next. If channels stayed held, the fifth round would already fail, as
        // there are four.
        ASSERT_TRUE(sound.play("tone", 1, "fx", 1.0)) << i;
        now += 250;
        sound.pump();
    }
}

TEST_F(MixerTest, TheStreamedPlayerStreamsOneMusicAtATimeBesideTheChannels) {
    MixerSoundService sound(pack.folder(), pack.library(), 4);
    ASSERT_TRUE(sound.audible());
    // Plays by music now go through the mixer's single music stream, while other players still use
    // channels.
    sound.setStreamedPlayer("music");
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    Records rec;
    auto first = sound.play("tone", SoundService::kForever, "music", 0.5);
    ASSERT_TRUE(first);
    // The mixer's music plays it, from its file: no channel of the mixer holds its samples.
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_FALSE(Mix_Playing(*first));
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    sound.setVolume(*first, 0.0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    auto fx = sound.play("tone2", SoundService::kForever, "fx", 1.0);
    ASSERT_TRUE(fx);
    // The stream has a number of its own among those handed out, so busy, stop and setVolume take
    // it like any other channel.
    EXPECT_NE(*fx, *first);
    EXPECT_TRUE(Mix_Playing(*fx));

    // A second music ends the first: its notice comes with the next pump, once.
    auto second = sound.play("tone2", SoundService::kForever, "music", 1.0);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    sound.pump();
    sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*first});
    EXPECT_FALSE(sound.busy(*first));
    EXPECT_TRUE(sound.busy(*second));
    // The first music was muted to 0 above, so full volume here shows that muting does not carry
    // over.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "each play sets its own volume";
    sound.stop(*second);
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_TRUE(Mix_Playing(*fx)) << "the effects play on";
    sound.pump();
    EXPECT_EQ(finished, (std::vector<int>{*first, *second}));

    // A finite music ends by itself; stopping everything ends a music too.
    auto once = sound.play("tone", 1, "music", 1.0);
    ASSERT_TRUE(once);
    // Two notices came before, so a third can only be this play's own end. No clock is set, so it
    // takes about the real 250 ms.
    ASSERT_TRUE(pumpUntil(sound, [&] { return finished.size() == 3; }));
    EXPECT_EQ(finished.back(), *once);
    auto again = sound.play("tone", SoundService::kForever, "music", 1.0);
    sound.stopAll("music");
    EXPECT_FALSE(Mix_PlayingMusic());
    sound.pump();
    EXPECT_EQ(finished.back(), *again);
    EXPECT_EQ(rec.sound.front()["op"], "play");
    EXPECT_EQ(rec.sound.front()["player"], "music");
}

TEST_F(MixerTest, OnVirtualTimeAStreamedMusicLastsItsLengthTimesItsRepeats) {
    MixerSoundService sound(pack.folder(), pack.library(), 4);
    ASSERT_TRUE(sound.audible());
    sound.setStreamedPlayer("music");
    int64_t now = 1000;
    sound.useClock([&] { return now; });
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    // Two rounds of 250 ms from 1000 end at 1500, the same sum as for a play on a channel.
    auto twice = sound.play("tone", 2, "music", 1.0);
    ASSERT_TRUE(twice);
    EXPECT_EQ(sound.lengthMs("tone"), 250);
    now = 1499;
    sound.pump();
    EXPECT_TRUE(finished.empty());
    now = 1500;
    sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*twice});
    // Ending by the clock also halts the stream, however much of it the device has played.
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(SoundRepeats, RepeatCountBecomesTheMixersLoops) {
    struct Case { int64_t repeats; int loops; };
    // SDL_mixer counts the rounds after the first, and -1 means without end. So 1 repeat gives 0
    // loops and 1000 gives 999, while 0 and -3 still play once. 2147483647, the value of kForever,
    // and anything above it give -1; 2147483646 is still counted.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{0, 0}, Case{-3, 0}, Case{1000, 999},
                          Case{2147483646, 2147483645}, Case{2147483647, -1}, Case{4294967295, -1}})
        EXPECT_EQ(SoundService::loopsFor(c.repeats), c.loops) << c.repeats;
}

// The disk driver writes what the mixer outputs to a file: proof that samples reach the device.
class DiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = fs::temp_directory_path() / ("glimmer-sound-" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time
        sound = std::make_unique<MixerSoundService>(pack.folder(), pack.library());
        ASSERT_TRUE(sound->audible());
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        // The measurements rest on this format: two 16-bit samples make a frame of 4 bytes, and
        // kToneFrames assumes 44100 frames a second. A fatal failure here keeps the test body from
        // running.
        ASSERT_EQ(freq, 44100);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
    }
    void TearDown() override {
        // Closes the device before its file is removed. After output() the pointer is already
        // null, and the reset does nothing.
        sound.reset();
        fs::remove(out);
    }

    // Closes the device and reads back the left channel.
    std::vector<int16_t> output() {
        // Closing lets the last buffered samples reach the file. sound is null from here on, so a
        // test calls output() after everything that needs the service.
        sound.reset();
        std::ifstream in(out, std::ios::binary);
        std::vector<int16_t> all;
        int16_t frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) all.push_back(frame[0]);
        return all;
    }
    // Counts only what has reached the file, at 4 bytes a frame. The error code turns a file that
    // does not exist yet into 0 instead of an exception.
    size_t framesWritten() const {
        std::error_code ec;
        auto n = fs::file_size(out, ec);
        return ec ? 0 : n / 4;
    }
    // n is a total since the device was opened, so callers add to framesWritten() to wait for
    // more.
    bool waitFrames(size_t n) {
        return pumpUntil(*sound, [&] { return framesWritten() >= n; });
    }
    // Listens before playing, so the end cannot be missed. The listener refers to the local done,
    // and token ends the subscription on return. A notice from any channel sets done, so nothing
    // else may be about to finish.
    bool playOut(const std::string& name, int64_t repeats, double volume) {
        bool done = false;
        auto token = sound->onFinished([&](int) { done = true; });
        if (!sound->play(name, repeats, "fx", volume)) return false;
        return pumpUntil(*sound, [&] { return done; });
    }

    // The end of the range is cut to what was recorded, so a range past the data gives 0. A check
    // for silence therefore has to wait for its frames first.
    static int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
        int p = 0;
        for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
        return p;
    }
    // Counts by level and not by time, so silence around a play does not matter. With a peak near
    // 16384, about 4% of a sine lies below 1000, which is why the tests accept 85% to 100% of the
    // frames.
    static size_t sounding(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
        // A 440 Hz sine at half amplitude is above this level most of the time.
        size_t n = 0;
        for (size_t i = from; i < std::min(to, s.size()); ++i) n += std::abs(int(s[i])) > 1000;
        return n;
    }

    Pack pack;
    fs::path out;
    std::unique_ptr<MixerSoundService> sound;
};

TEST_F(DiskAudioTest, SamplesReachTheOutput) {
    ASSERT_TRUE(playOut("tone", 1, 1.0));
    // The notice can come before the last samples are in the file; 4096 more frames push them
    // through.
    ASSERT_TRUE(waitFrames(framesWritten() + 4096));
    std::vector<int16_t> s = output();
    // Half of the 16-bit range is about 16384, and the bounds leave some room on both sides.
    EXPECT_GT(peak(s, 0, s.size()), 14000);
    EXPECT_LT(peak(s, 0, s.size()), 18000);
    const size_t n = sounding(s);
    // kToneFrames is 44100 / 4 = 11025 frames at the output rate, so the count must lie between
    // about 9371 and 11025.
    EXPECT_GT(n, kToneFrames * 0.85);
    EXPECT_LT(n, kToneFrames * 1.0);
}

TEST_F(DiskAudioTest, RepeatCountPlaysThatManyTimesInARow) {
    ASSERT_TRUE(playOut("tone", 3, 1.0));
    ASSERT_TRUE(waitFrames(framesWritten() + 4096));
    const size_t n = sounding(output());
    // Three rounds are 33075 frames, with a lower bound of about 28114. Two rounds could give at
    // most 22050.
    EXPECT_GT(n, 3 * kToneFrames * 0.85);
    EXPECT_LT(n, 3 * kToneFrames * 1.0);
}

TEST_F(DiskAudioTest, EveryPlayStartsAtItsOwnVolume) {
    // Both plays use channel 0; the mixer would keep the first play's volume for the second.
    ASSERT_TRUE(playOut("tone", 1, 1.0));
    // The longer wait puts silence behind the first play, so that mark falls between the two.
    ASSERT_TRUE(waitFrames(framesWritten() + 8192));
    const size_t mark = framesWritten();
    ASSERT_TRUE(playOut("tone", 1, 0.25));
    ASSERT_TRUE(waitFrames(framesWritten() + 4096));
    std::vector<int16_t> s = output();
    const double loud = peak(s, 0, mark), quiet = peak(s, mark, s.size());
    ASSERT_GT(quiet, 0);
    // Full volume against a quarter gives a ratio of 4; a volume kept from the first play would
    // give 1.
    EXPECT_NEAR(loud / quiet, 4.0, 0.4);
}

TEST_F(DiskAudioTest, MutingAPlayingSoundSilencesItAtOnce) {
    auto ch = sound->play("tone", SoundService::kForever, "music", 1.0);
    ASSERT_TRUE(ch);
    // Still going after four lengths of the sound.
    ASSERT_TRUE(waitFrames(framesWritten() + 4 * kToneFrames));
    EXPECT_TRUE(Mix_Playing(*ch));
    sound->setVolume(*ch, 0);
    // What was mixed before the change can still be on its way: a device and a file buffer.
    const size_t mark = framesWritten() + 4096;
    // Waits until two tone lengths of output exist after mark, since peak would also give 0 for
    // frames that were never written.
    ASSERT_TRUE(waitFrames(mark + 2 * kToneFrames));
    sound->setVolume(*ch, 1);
    const size_t unmuted = framesWritten() + 4096;
    ASSERT_TRUE(waitFrames(unmuted + 2 * kToneFrames));
    std::vector<int16_t> s = output();
    // mark - 4096 is the count at the moment of muting. Four lengths were waited for and only
    // three are asked for, which allows for silence at the start.
    EXPECT_GT(sounding(s, 0, mark - 4096), 3 * kToneFrames * 0.85);
    EXPECT_EQ(peak(s, mark, mark + 2 * kToneFrames), 0);
    // The sound went on looping while muted, so raising the volume is enough to hear it again
    // without a new play.
    EXPECT_GT(sounding(s, unmuted, unmuted + 2 * kToneFrames), 2 * kToneFrames * 0.85);
}

TEST_F(DiskAudioTest, APlayFromInsideASoundPlaysOnlyItsTail) {
    bool done = false;
    auto token = sound->onFinished([&](int) { done = true; });
    // Starting 125 ms into 250 ms leaves half the tone, about 5512 frames; the lower bound is
    // about 4685.
    ASSERT_TRUE(sound->playFrom("tone", 125, "music", 1.0));
    ASSERT_TRUE(pumpUntil(*sound, [&] { return done; }));
    ASSERT_TRUE(waitFrames(framesWritten() + 4096));
    const size_t n = sounding(output());
    EXPECT_GT(n, kToneFrames / 2.0 * 0.85);
    EXPECT_LT(n, kToneFrames / 2.0 * 1.0);
}

TEST(RecordingSound, BehavesLikeTheMixerAndRecords) {
    RecordingSoundService sound({"a", "b"}, 2);
    Records rec;
    std::vector<int> finished;
    auto token = sound.onFinished([&](int c) { finished.push_back(c); });
    auto a = sound.play("a", 1, "fx", 1.0);
    auto b = sound.play("b", SoundService::kForever, "music", 2.0);
    // Refused because both channels are taken, and without a trace line; only the unknown name zzz
    // leaves one.
    EXPECT_FALSE(sound.play("a", 1, "fx", 1.0));
    EXPECT_FALSE(sound.play("zzz", 1, "fx", 1.0));
    ASSERT_TRUE(a && b);
    // The volume asked for was 2.0 and is cut to 1.0.
    EXPECT_EQ(sound.current(*b)->volume, 1.0);
    sound.setVolume(*b, 0);
    EXPECT_EQ(sound.current(*b)->volume, 0.0);
    // Ends the play as if it had run out. As with the mixer, the channel stays busy until pump has
    // told the listeners.
    sound.finish(*a);
    EXPECT_TRUE(sound.busy(*a));
    sound.pump();
    EXPECT_EQ(finished, std::vector<int>{*a});
    EXPECT_EQ(sound.play("a", 1, "fx", 1.0), a);
    sound.stopAll("fx");
    sound.pump();
    // One notice from finish and two from stopAll, which ended the new play of a and the endless
    // b.
    EXPECT_EQ(finished.size(), 3u);
    std::vector<std::string> ops;
    for (auto& r : sound.records()) ops.push_back(r.op);
    // Neither finish nor the two refused plays are in the list; it holds only requests that were
    // carried out.
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "play", "volume", "play", "stopAll"}));
    ASSERT_EQ(rec.sound.size(), 5u);
    EXPECT_EQ(rec.sound[1]["repeats"], 2147483647);
    EXPECT_EQ(rec.lines, std::vector<std::string>{"Sound zzz not found!"});
}

}  // namespace
