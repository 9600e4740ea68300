/*
 * Exercises APKManager against real desktop entries and recording fakes: which apps count as
 * installed, and when a launch goes through. Queries are answered from what was found when the
 * manager was built, while launches pass through the gate held in the global PromoServices.
 * runAfterGate reports at once whether a request was accepted, and the launch and its callback
 * follow when the gate is answered. Tests that touch the gate therefore set PromoServices before
 * making a request.
 */
#include "more_games/APKManager.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "more_games/PromoServices.h"
#include "more_games/support/RecordingGate.h"
#include "platform/services/AppRegistry.h"
#include "services/tools/TempDir.h"

namespace {

using glimmer::testing_support::TempDir;

// The temporary stream closes at the end of its statement, so the entry is fully on disk before a
// registry reads the folder. An existing folder is fine, which lets a test install a second app
// later.
void install(const std::string& folder, const std::string& id) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + id + ".desktop") << "[Desktop Entry]\nType=Application\nName=" << id
                                                  << "\nExec=/bin/true\n";
}

// The gate's default initializer runs before the constructor body, so the shared pointer is
// already set when it is copied into the services. The destructor puts back empty services so that
// this gate doesn't leak into later tests.
struct WithGate : ::testing::Test {
    WithGate() {
        PromoServices s;
        s.gate = gate;
        PromoServices::set(std::move(s));
    }
    ~WithGate() override { PromoServices::set({}); }
    std::shared_ptr<RecordingGate> gate = std::make_shared<RecordingGate>();
};

TEST(APKManagerDesktop, ReadsTheInstalledAppsOnceFromTheDesktopEntries) {
    TempDir xdg;
    const std::string apps = xdg / "share/applications";
    install(apps, "com.quillonmedia.wavelark");
    glimmer::DesktopAppRegistry desktop({apps});
    APKManager registry(&desktop);
    ASSERT_TRUE(registry.isReady());
    EXPECT_TRUE(registry.hasApp("com.quillonmedia.wavelark"));
    EXPECT_FALSE(registry.hasApp("com.quillonmedia.pony"));
    EXPECT_FALSE(registry.hasApp(""));
    // Installed while the game runs: still the install button until the next start.
    install(apps, "com.quillonmedia.pony");
    EXPECT_FALSE(registry.hasApp("com.quillonmedia.pony"));
    EXPECT_FALSE(registry.run("com.quillonmedia.pony"));
    // A new manager over the same desktop object sees the second app, so the frozen list belongs
    // to the manager and not to the registry beneath it.
    EXPECT_TRUE(APKManager(&desktop).hasApp("com.quillonmedia.pony"));
}

TEST(APKManagerDesktop, WithoutAWorkingQueryNothingIsInstalledOrLaunched) {
    // The fake lists the app yet reports not ready, so the false answers below come from
    // readiness, not from a missing id.
    glimmer::RecordingAppRegistry broken({"com.quillonmedia.pony"}, /*ready=*/false);
    // The casts give both list elements one type, without which the loop's initializer list can't
    // be deduced.
    for (glimmer::AppRegistry* query : {static_cast<glimmer::AppRegistry*>(&broken), static_cast<glimmer::AppRegistry*>(nullptr)}) {
        APKManager registry(query);
        EXPECT_FALSE(registry.isReady());
        EXPECT_FALSE(registry.hasApp("com.quillonmedia.pony"));
        EXPECT_FALSE(registry.run("com.quillonmedia.pony"));
    }
    EXPECT_TRUE(broken.launches().empty());
}

TEST_F(WithGate, ALaunchWaitsForTheAdultAndAFailedGateLaunchesNothing) {
    glimmer::RecordingAppRegistry device({"com.quillonmedia.pony"});
    APKManager registry(&device);
    std::vector<bool> done;
    auto record = [&](bool started) { done.push_back(started); };

    EXPECT_FALSE(registry.runAfterGate("com.quillonmedia.other", record)) << "not installed: the store page instead";
    EXPECT_TRUE(gate->asked.empty());

    ASSERT_TRUE(registry.runAfterGate("com.quillonmedia.pony", record));
    EXPECT_EQ(gate->asked, std::vector<std::string>{"launch com.quillonmedia.pony"});
    EXPECT_TRUE(device.launches().empty()) << "nothing before the answer";
    // A refusal leaves the callback uncalled, unlike a failed launch, which calls it with false.
    gate->answer(false);
    EXPECT_TRUE(device.launches().empty());
    EXPECT_TRUE(done.empty());

    // An earlier refusal doesn't stick: the same app can be asked for again.
    ASSERT_TRUE(registry.runAfterGate("com.quillonmedia.pony", record));
    gate->answer(true);
    EXPECT_EQ(device.launches(), std::vector<std::string>{"com.quillonmedia.pony"});
    EXPECT_EQ(done, std::vector<bool>{true});

    device.failLaunches(true);
    ASSERT_TRUE(registry.runAfterGate("com.quillonmedia.pony", record));
    gate->answer(true);
    EXPECT_EQ(done, (std::vector<bool>{true, false})) << "a failed launch is told, so the store page can follow";
}

TEST_F(WithGate, AGateAnsweredAfterTheRegistryIsGoneLaunchesNothing) {
    glimmer::RecordingAppRegistry device({"com.quillonmedia.pony"});
    bool called = false;
    {
        APKManager registry(&device);
        ASSERT_TRUE(registry.runAfterGate("com.quillonmedia.pony", [&](bool) { called = true; }));
    }
    // The gate outlives the manager and still gets a yes, so the pending request must not reach
    // the destroyed manager or the callback.
    gate->answer(true);
    EXPECT_TRUE(device.launches().empty());
    EXPECT_FALSE(called);
}

TEST(APKManagerGate, WithoutAGateNoAppIsLaunched) {
    PromoServices::set({});
    glimmer::RecordingAppRegistry device({"com.quillonmedia.pony"});
    APKManager registry(&device);
    // The result is ignored because the test is about the launch list, which must stay empty even
    // with an installed app and a null callback.
    registry.runAfterGate("com.quillonmedia.pony", nullptr);
    EXPECT_TRUE(device.launches().empty());
}

}  // namespace
