/*
 * Writes real .desktop files into temporary user and system folders, reads them back through the
 * desktop registry, and checks what is listed, which ids are refused and how a program is started.
 * The user's folder is given first, so its entries decide over the system's. The folder search is
 * tested apart from the disk, with an environment made of a map. The last test swaps in the
 * recording registry, which starts nothing and keeps the ids it was asked to launch.
 */
#include "platform/services/AppRegistry.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// The extra text lands after the Exec line in the same group, so it must bring its own newline, as
// "Hidden=true\n" does.
std::string entry(const std::string& exec, const std::string& extra = "") {
    return "[Desktop Entry]\nType=Application\nName=Promoted\nExec=" + exec + "\n" + extra;
}

// Two XDG data folders as a desktop has them: the user's, then the system's.
struct Desktop {
    TempDir dir;
    std::string user() const { return dir / "home/applications"; }
    std::string system() const { return dir / "usr/applications"; }
    DesktopAppRegistry registry() const { return DesktopAppRegistry({user(), system()}); }
};

TEST(AppRegistry, DesktopEntriesOfTheApplicationFoldersAreTheInstalledApps) {
    Desktop d;
    writeFile(d.system() + "/com.quillonmedia.wavelark.desktop", entry("/bin/true"));
    writeFile(d.user() + "/com.quillonmedia.pony.desktop", entry("/bin/true"));
    // The user's hidden entry takes the system's away, as it does from the desktop's menus.
    writeFile(d.system() + "/com.quillonmedia.fairy.desktop", entry("/bin/true"));
    writeFile(d.user() + "/com.quillonmedia.fairy.desktop", entry("/bin/true", "Hidden=true\n"));
    // These three must be left out for different reasons: no entry group in the file, another
    // extension, and a place below the folder instead of directly in it.
    writeFile(d.user() + "/com.quillonmedia.broken.desktop", "not a desktop entry");
    writeFile(d.user() + "/com.quillonmedia.readme.txt", "");
    writeFile(d.user() + "/sub/com.quillonmedia.nested.desktop", entry("/bin/true"));
    DesktopAppRegistry apps = d.registry();
    EXPECT_TRUE(apps.isReady());
    // Order counts in this comparison: pony comes before wavelark although it was written later.
    EXPECT_EQ(apps.installed(), (std::vector<std::string>{"com.quillonmedia.pony", "com.quillonmedia.wavelark"}));
    struct Case {
        const char* id;
        bool has;
    };
    // "com.quillonmedia" is only a prefix of installed ids, so it shows that the whole id must
    // match.
    const Case cases[] = {
        {"com.quillonmedia.wavelark", true}, {"com.quillonmedia.pony", true},
        {"com.quillonmedia.fairy", false},   {"com.quillonmedia.broken", false},
        {"com.quillonmedia", false},         {"", false},
        {"sub/com.quillonmedia.nested", false},
    };
    for (const Case& c : cases) EXPECT_EQ(apps.has(c.id), c.has) << c.id;
}

TEST(AppRegistry, AnIdThatCouldNameAnotherPathIsNeverLookedUp) {
    Desktop d;
    // This file lies one level above the user's folder, so joining "../evil" to that folder would
    // find a real entry. The refusal has to come from the form of the id, not from a missing file.
    writeFile(d.dir / "home/evil.desktop", entry("/bin/true"));
    writeFile(d.user() + "/.hidden.desktop", entry("/bin/true"));
    DesktopAppRegistry apps = d.registry();
    // The same ids go through the check, the lookup and the launch, so neither of the latter two
    // can skip the rule.
    for (const char* id : {"../evil", ".hidden", "/tmp/evil", "com.a b", "com.a\n", "com.a;b"}) {
        EXPECT_FALSE(isDesktopAppId(id)) << id;
        EXPECT_EQ(apps.entryFor(id), "") << id;
        EXPECT_FALSE(apps.launch(id)) << id;
    }
    // Dots, hyphens, underscores and digits are all allowed inside an id.
    EXPECT_TRUE(isDesktopAppId("air.com.quillonmedia.wave-lark_2"));
}

TEST(AppRegistry, ALaunchRunsTheEntrysProgramWithoutAShell) {
    Desktop d;
    const std::string mark = d.dir / "launched";
    // A shell would expand "$HOME" and end the command at the semicolon.
    writeFile(d.user() + "/com.quillonmedia.pony.desktop", entry("/usr/bin/touch " + mark + "-$HOME;b " + mark + "-c"));
    DesktopAppRegistry apps = d.registry();
    // Stops here on failure, or the loop below would wait its full time for files that cannot
    // appear.
    ASSERT_TRUE(apps.launch("com.quillonmedia.pony"));
    bool made = false;
    // The started program runs on its own time, so the files are polled for: at most 500 rounds of
    // 10 ms, about five seconds.
    for (int i = 0; i < 500 && !made; ++i) {
        // Both names must exist, the first with "$HOME;b" spelled out. That proves the arguments
        // were split at the space and otherwise passed on unchanged.
        made = std::filesystem::exists(mark + "-$HOME;b") && std::filesystem::exists(mark + "-c");
        if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_FALSE(apps.launch("com.quillonmedia.absent"));
}

TEST(AppRegistry, ApplicationFoldersFollowTheXdgRulesThenFlatpak) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::vector<std::string> folders;
    };
    // In the second case the relative and the empty entry drop out and trailing slashes go. The
    // system's flatpak folder keeps the place the variable gave it and is not repeated, so the
    // user's flatpak folder ends up last. Without a home, both folders under it are missing.
    const Case cases[] = {
        {"defaults",
         {{"HOME", "/home/ana"}},
         {"/home/ana/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications",
          "/home/ana/.local/share/flatpak/exports/share/applications", "/var/lib/flatpak/exports/share/applications"}},
        {"set, with repeats, trailing slashes and a relative entry",
         {{"HOME", "/home/ana"},
          {"XDG_DATA_HOME", "/data/ana/"},
          {"XDG_DATA_DIRS", "/opt/share:relative:/usr/share::/var/lib/flatpak/exports/share/"}},
         {"/data/ana/applications", "/opt/share/applications", "/usr/share/applications",
          "/var/lib/flatpak/exports/share/applications", "/home/ana/.local/share/flatpak/exports/share/applications"}},
        {"relative data home, no home",
         {{"XDG_DATA_HOME", "rel"}},
         {"/usr/local/share/applications", "/usr/share/applications", "/var/lib/flatpak/exports/share/applications"}},
    };
    for (const Case& c : cases) {
        EnvLookup env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(desktopApplicationFolders(env), c.folders) << c.what;
    }
}

// A failing launch differs from an absent app: has stays true and only started is false.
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
        // A refused launch is recorded too, even for an empty id or a registry that is not ready,
        // while asking has() leaves no record.
        EXPECT_EQ(apps.launches(), std::vector<std::string>{c.id});
        // Until it is ready the registry lists nothing, although it was given two ids.
        EXPECT_EQ(apps.installed().size(), c.ready ? 2u : 0u);
    }
}

}  // namespace
}  // namespace glimmer
