#include "platform/services/AppRegistry.h"

#include <gtest/gtest.h>

namespace glimmer {
namespace {

TEST(AppRegistry, TheDesktopIsNeverReadySoEveryCallerFallsBack) {
    DesktopAppRegistry apps;
    EXPECT_FALSE(apps.isReady());
    EXPECT_TRUE(apps.installed().empty());
    EXPECT_FALSE(apps.has("air.com.quillonmedia.wavelark"));
    EXPECT_FALSE(apps.launch("air.com.quillonmedia.wavelark"));
}

struct LaunchCase {
    const char* what;
    bool ready;
    bool failing;
    const char* id;
    bool has;
    bool started;
};

TEST(AppRegistry, OnlyAReadyRegistryLaunchesAnInstalledApp) {
    const LaunchCase cases[] = {
        {"installed", true, false, "com.quillonmedia.pony", true, true},
        {"not installed", true, false, "com.quillonmedia.other", false, false},
        {"empty id", true, false, "", false, false},
        {"prefix of an installed id", true, false, "com.quillonmedia", false, false},
        {"registry not ready", false, false, "com.quillonmedia.pony", false, false},
        {"launch fails", true, true, "com.quillonmedia.pony", true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingAppRegistry apps({"com.quillonmedia.pony", "com.quillonmedia.fairy"}, c.ready);
        apps.failLaunches(c.failing);
        EXPECT_EQ(apps.has(c.id), c.has);
        EXPECT_EQ(apps.launch(c.id), c.started);
        EXPECT_EQ(apps.launches(), std::vector<std::string>{c.id});
        EXPECT_EQ(apps.installed().size(), c.ready ? 2u : 0u);
    }
}

}  // namespace
}  // namespace glimmer
