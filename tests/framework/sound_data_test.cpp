/*
 * Tests sound playback and saved data against stand-alone services put into the global
 * FrameworkServices. Sounds go to a recording service that notes each call and lets a test end a
 * playback by hand; saved data goes to real files in a temporary folder. Each fixture sets the
 * services before use and clears them in TearDown, because the global holds plain pointers to
 * objects the fixture owns. The sound tests depend on frames as well as time, since the end of a
 * playback reaches the manager only when a frame pumps the service.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "framework/DataManager.h"
#include "framework/FrameworkServices.h"
#include "framework/Structure.h"
#include "platform/core/Runtime.h"
#include "platform/services/SoundRecorder.h"
#include "platform/services/Store.h"

using namespace glimmer;
using namespace vessa;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound.setAcceptAnyName(true);
        FrameworkServices::set({&sound, nullptr});
        // After sound.finish() a test must therefore run one frame before it looks at the
        // manager's reaction.
        rt.onFrameHook({}, [this] { sound.pump(); });
        manager = std::make_shared<SoundManager>();
    }
    void TearDown() override { FrameworkServices::set({}); }
    // The playback now on a channel, or null.
    const RecordingSoundService::Record* on(std::optional<int> ch) { return ch ? sound.current(*ch) : nullptr; }
    // Counts the plays started since the test began, including those that have since stopped or
    // been muted.
    int plays(const std::string& name) {
        int n = 0;
        for (auto& r : sound.records())
            if (r.op == "play" && r.name == name) ++n;
        return n;
    }

    Runtime rt;
    RecordingSoundService sound;
    std::shared_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, MuteStopsTheMusicAndUnmuteResumesItWhereItStopped) {
    manager->addMusic("theme");
    ASSERT_TRUE(manager->musicChannel);
    EXPECT_EQ(on(manager->musicChannel)->startMs, 0);
    rt.advance(2500);
    manager->setMute(true);
    EXPECT_FALSE(manager->musicChannel);
    EXPECT_NEAR(manager->musicChannel_pos, 2500, 20);
    const double stoppedAt = manager->musicChannel_pos;
    manager->play("pop");
    EXPECT_EQ(plays("pop"), 0) << "effects asked for while muted are not played";
    rt.advance(1000);
    manager->setMute(false);
    ASSERT_TRUE(manager->musicChannel);
    EXPECT_EQ(on(manager->musicChannel)->startMs, stoppedAt);
    EXPECT_EQ(manager->musicChannel_pos, 0);

    // When it plays out, it starts again from its beginning.
    sound.finish(*manager->musicChannel);
    rt.advanceFrames(1);
    ASSERT_TRUE(manager->musicChannel);
    EXPECT_EQ(on(manager->musicChannel)->startMs, 0);
    // The three are the first start, the resume at the saved position and the restart after it
    // played out.
    EXPECT_EQ(plays("theme"), 3);
}

TEST_F(SoundManagerTest, MutingSavesTheEffectVolumeAndUnmutingRestoresIt) {
    manager->setVolume(0.6);
    manager->play("pop");
    auto ch = manager->playingSounds.begin()->second.channel;
    manager->setMute(true);
    EXPECT_EQ(sound.current(ch)->volume, 0);
    // A second mute must not save the volume again: it would store the muted 0, and unmuting would
    // restore 0 instead of 0.6.
    manager->setMute(true);
    manager->setMute(false);
    EXPECT_DOUBLE_EQ(manager->volume(), 0.6);
    EXPECT_DOUBLE_EQ(sound.current(ch)->volume, 0.6);
}

TEST_F(SoundManagerTest, ASoundAlreadyPlayingIsNotRepeatedUnlessOverwritten) {
    manager->play("pop");
    manager->play("pop");
    EXPECT_EQ(plays("pop"), 1);
    const int first = manager->playingSounds.at(SoundManager::Key(std::string("pop"))).channel;
    manager->play("pop", true);
    EXPECT_EQ(plays("pop"), 2);
    const int second = manager->playingSounds.at(SoundManager::Key(std::string("pop"))).channel;
    EXPECT_NE(first, second);
    // Both playbacks share the key "pop", so the end of the older one may remove the entry only if
    // the channel matches.
    sound.finish(first);
    rt.advanceFrames(1);
    EXPECT_TRUE(manager->isPlaying("pop")) << "the older one ending leaves the newer tracked";
    sound.finish(second);
    rt.advanceFrames(1);
    EXPECT_FALSE(manager->isPlaying("pop"));
}

TEST_F(SoundManagerTest, StopGivesThePositionOrNaN) {
    EXPECT_TRUE(std::isnan(manager->stop("pop")));
    manager->play("pop");
    rt.advance(300);
    EXPECT_NEAR(manager->stop("pop"), 300, 20);
    EXPECT_FALSE(manager->isPlaying("pop"));
}

TEST_F(SoundManagerTest, AQueuePlaysItsSoundsInTurnAsOneItem) {
    auto queue = std::make_shared<SoundObject>();
    queue->addSound("one");
    queue->addSound("two");
    manager->play(queue);
    EXPECT_TRUE(manager->isPlaying(queue.get()));
    // The queue object itself is the key, so asking again while it plays starts nothing.
    manager->play(queue);
    EXPECT_EQ(plays("one"), 1);
    sound.finish(manager->playingSounds.begin()->second.channel);
    rt.advanceFrames(1);
    EXPECT_EQ(plays("two"), 1);
    // Moving on to the second sound keeps the queue's single entry and gives it a new playback.
    EXPECT_EQ(manager->playingSounds.size(), 1u);
    queue->clear();
    EXPECT_FALSE(manager->isPlaying(queue.get()));
    rt.advanceFrames(1);
    EXPECT_EQ(plays("one") + plays("two"), 2) << "a stopped queue does not go on";
}

TEST_F(SoundManagerTest, StopAllForgetsEveryEffectAndVolumesReachWhatPlays) {
    manager->addMusic("theme");
    manager->play("a");
    manager->play("b");
    manager->setMusicVolume(0.3);
    EXPECT_DOUBLE_EQ(on(manager->musicChannel)->volume, 0.3);
    manager->stopAllSFX();
    EXPECT_TRUE(manager->playingSounds.empty());
    EXPECT_TRUE(manager->musicChannel) << "the music is no effect";
}

TEST_F(SoundManagerTest, APillarClipPlaysThroughItsStructuresManagerWhenOnTheDisplay) {
    auto s = make<Structure>(800, 600);
    auto clip = s->createGameClip();
    s->pillar->addChild(clip);
    // The pillar has the clip, but the structure is not on the stage yet. The request is dropped,
    // not kept: the total is still 1 after the later call.
    clip->playSound("chime");
    EXPECT_EQ(plays("chime"), 0) << "off the display";
    rt.stage().addChild(s);
    clip->playSound("chime");
    EXPECT_EQ(plays("chime"), 1);
    EXPECT_TRUE(s->soundManager->isPlaying(clip->sounds.get()));
}

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folders.
        // Removing the folder first clears what an aborted run with the same id left behind.
        dir = std::filesystem::temp_directory_path() / ("vessa-data-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        restart();
    }
    void TearDown() override {
        FrameworkServices::set({});
        std::filesystem::remove_all(dir);
    }
    // A new process: a fresh factory over the same folder.
    void restart() {
        stores = std::make_unique<FileStoreFactory>(dir.string());
        FrameworkServices::set({nullptr, stores.get()});
    }

    std::filesystem::path dir;
    std::unique_ptr<FileStoreFactory> stores;
};

TEST_F(DataManagerTest, InitDataStoresTheDefaultOnceAndKeepsItAcrossARestart) {
    DataManager data("vessaTest");
    EXPECT_EQ(std::get<int64_t>(data.initData("level", int64_t(3))), 3);
    data.saveData("level", int64_t(5));
    // The default is used only when nothing is stored, so the saved 5 wins over the 3 passed here.
    EXPECT_EQ(std::get<int64_t>(data.initData("level", int64_t(3))), 5);
    restart();
    DataManager again("vessaTest");
    EXPECT_EQ(std::get<int64_t>(again.initData("level", int64_t(3))), 5);
    EXPECT_EQ(std::get<std::string>(again.initData("name", std::string("Ada"))), "Ada");
    restart();
    // loadData takes no default, so finding the name proves that initData wrote its default to
    // disk rather than just returning it.
    EXPECT_EQ(std::get<std::string>(*DataManager("vessaTest").loadData("name")), "Ada");
}

TEST_F(DataManagerTest, EmptyTextCountsAsAbsent) {
    DataManager data("vessaTest");
    EXPECT_FALSE(data.loadData("missing"));
    // The stored empty text must read as missing, and initData below then falls back to its own
    // default.
    data.saveAndRefresh("title", nullptr, std::string());
    EXPECT_FALSE(data.loadData("title"));
    EXPECT_EQ(std::get<std::string>(data.initData("title", std::string("Castle"))), "Castle");
    EXPECT_TRUE(std::get<bool>(data.initData("sound", true)));
}
