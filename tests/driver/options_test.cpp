/*
 * Checks how the program's command line turns into an Options value and what runMain does with one
 * that asks for text or is wrong. The Options tests go through the parse helper, or call
 * parseScreenSize and findAssetPack directly; the Main tests call runMain in this process with a
 * hand-made argv and capture what it prints. Refusals are matched by a fragment of their message,
 * so the wording around it can change. Exit code 0 stands for help and version, 2 for a command
 * line or script that is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/Main.h"
#include "platform/sdl/Options.h"

using namespace glimmer;

namespace {

// Passes parseOptions a string of its own, so a caller that only wants the result can leave err
// out. When err is given it is overwritten on success as well as on failure.
std::optional<Options> parse(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::string e;
    auto o = parseOptions(args, &e);
    if (err) *err = e;
    return o;
}

TEST(Options, EveryOptionLandsInItsField) {
    // Both spellings of --set are mixed on purpose: the key=value pair as the next argument, and
    // joined to the option by an equals sign.
    auto o = parse({"--headless", "--script", "a.script", "--screen", "1920x1080", "--seed", "42", "--fps", "30",
                    "--data-dir", "/d", "--documents-dir", "/docs", "--trace", "t.jsonl", "--gallery", "g",
                    "--assets", "/pack", "--set", "frameRate=30", "--set=promo.configUrl=http://x/?a=b",
                    "--opened-from-notification", "7", "--demo"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->demo);
    EXPECT_FALSE(o->help);
    EXPECT_EQ(o->script, "a.script");
    EXPECT_EQ(o->screenW, 1920);
    EXPECT_EQ(o->screenH, 1080);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->fps, 30.0);
    EXPECT_EQ(o->dataDir, "/d");
    EXPECT_EQ(o->documentsDir, "/docs");
    EXPECT_EQ(o->traceFile, "t.jsonl");
    EXPECT_EQ(o->galleryDir, "g");
    EXPECT_EQ(o->assetsDir, "/pack");
    // Overrides keep their order; only the first '=' of --set=… splits the option from its value.
    EXPECT_EQ(o->sets, (std::vector<std::string>{"frameRate=30", "promo.configUrl=http://x/?a=b"}));
    EXPECT_EQ(o->openedFromNotification, "7");
}

TEST(Options, NothingGivenMeansTheDefaults) {
    auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->headless);
    EXPECT_FALSE(o->screenW);
    EXPECT_FALSE(o->seed);
    EXPECT_FALSE(o->openedFromNotification);
    EXPECT_TRUE(o->sets.empty());
}

// One refused command line, without the program name, and the words its error message has to
// contain.
struct Bad {
    std::vector<std::string> args;
    const char* says;
};

class BadCommandLines : public ::testing::TestWithParam<Bad> {};

TEST_P(BadCommandLines, AreRefusedWithAReason) {
    std::string err;
    EXPECT_FALSE(parse(GetParam().args, &err));
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
}

// Values just past a limit stand beside plain nonsense: 0 and 241 for frameRate, 0 and 500 for
// --fps. The nan case matters because a NaN compares false with both ends of a range, so a check
// for "below 1 or above 240" would let it through. The --set cases show that key, type and range
// are judged while parsing, before anything starts. An empty value, as in --trace=, counts as no
// value.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLines,
    ::testing::Values(Bad{{"--windowed"}, "unknown option --windowed"}, Bad{{"extra"}, "unknown option extra"},
                      Bad{{"--script"}, "--script needs a FILE"}, Bad{{"--screen", "1280"}, "WxH"},
                      Bad{{"--screen", "0x820"}, "WxH"}, Bad{{"--screen", "12a0x820"}, "WxH"},
                      Bad{{"--screen", "1280x820x2"}, "WxH"}, Bad{{"--seed", "-1"}, "whole number"},
                      Bad{{"--seed", "12seven"}, "whole number"}, Bad{{"--fps", "0"}, "1 to 240"},
                      Bad{{"--fps", "500"}, "1 to 240"}, Bad{{"--fps", "nan"}, "1 to 240"},
                      Bad{{"--set", "frameRate"}, "key=value"}, Bad{{"--set", "=3"}, "key=value"},
                      Bad{{"--set", "nosuchkey=1"}, "--set nosuchkey=1: unknown key nosuchkey"},
                      Bad{{"--set", "frameRate=abc"}, "frameRate has the wrong type"},
                      Bad{{"--set=frameRate=0"}, "frameRate out of range"},
                      Bad{{"--set", "frameRate=241"}, "frameRate out of range"},
                      Bad{{"--headless=yes"}, "takes no value"}, Bad{{"--trace="}, "needs a FILE"},
                      Bad{{"--opened-from-notification"}, "needs a value"}, Bad{{"--mute=1"}, "takes no value"},
                      Bad{{"--fullscreen=no"}, "takes no value"}, Bad{{"--deliver-reminders=now"}, "takes no value"}));

TEST(Options, DesktopFlagsChooseTheStartAndTheLastOfFullscreenAndWindowWins) {
    struct Case {
        std::vector<std::string> args;
        // Three states: nullopt when neither flag was given, false for --window, true for
        // --fullscreen. A plain bool could not tell a request for a window from no request.
        std::optional<bool> fullscreen;
        bool mute, deliver, version;
    };
    // The two orders of --window and --fullscreen give opposite answers, which pins that the later
    // flag decides. The other flags leave fullscreen unset.
    const Case cases[] = {
        {{}, std::nullopt, false, false, false},
        {{"--fullscreen"}, true, false, false, false},
        {{"--window"}, false, false, false, false},
        {{"--window", "--fullscreen"}, true, false, false, false},
        {{"--fullscreen", "--window", "--mute"}, false, true, false, false},
        {{"--deliver-reminders"}, std::nullopt, false, true, false},
        {{"--version"}, std::nullopt, false, false, true},
    };
    for (auto& c : cases) {
        auto o = parse(c.args);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->fullscreen, c.fullscreen);
        EXPECT_EQ(o->mute, c.mute);
        EXPECT_EQ(o->deliverReminders, c.deliver);
        EXPECT_EQ(o->version, c.version);
    }
}

// A capital X separates as well as a small one. A missing side, a negative side and a width of
// 99999 are refused.
TEST(Options, ScreenSizesParseOrNot) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x820", true, 1280, 820}, {"1X1", true, 1, 1}, {"2560x1600", true, 2560, 1600},
                 {"x820", false, 0, 0},      {"1280x", false, 0, 0}, {"-5x10", false, 0, 0},
                 {"99999x10", false, 0, 0},  {"", false, 0, 0}};
    for (auto& c : cases) {
        // Fresh zeros for each case keep a size from the previous one from passing as this one's.
        // After a refusal w and h are not looked at, so their content then is not promised here.
        int w = 0, h = 0;
        EXPECT_EQ(parseScreenSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        }
    }
}

TEST(Options, TheAssetPackIsFoundNextToTheExecutableFirst) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side out of each other's tree; the wipe
    // that follows clears what an earlier run with the same id left.
    fs::path root = fs::temp_directory_path() / ("glimmer-pack-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "glimmerdell" / "assets");
    // The temporary stream is flushed and closed at the semicolon, so the manifest is on disk
    // before the first search.
    std::ofstream(root / "share" / "glimmerdell" / "assets" / "manifest.json") << "{}";
    Options o;
    std::vector<std::string> tried;
    // Installed layout: <prefix>/bin/glimmerdell and <prefix>/share/glimmerdell/assets.
    EXPECT_EQ(findAssetPack(o, (root / "bin").string(), &tried), (root / "share" / "glimmerdell" / "assets").string());
    // The list tells which places were looked at, and there are two without --assets. The third
    // call below, with it, lists one.
    EXPECT_EQ(tried.size(), 2u);
    // A build tree: the pack beside the program wins.
    fs::create_directories(root / "bin" / "assets");
    std::ofstream(root / "bin" / "assets" / "manifest.json") << "{}";
    // The installed pack is still in place here, so this answer shows the order of the search and
    // not just which pack exists. The list of tried places may be left out.
    EXPECT_EQ(findAssetPack(o, (root / "bin").string()), (root / "bin" / "assets").string());
    // --assets is the only place looked at when given; a folder without a manifest is no pack.
    o.assetsDir = (root / "share").string();
    tried.clear();
    // The share folder has its manifest two levels further down, which does not count. Two good
    // packs exist at this moment, yet the answer is empty: a wrong --assets does not fall back to
    // them.
    EXPECT_EQ(findAssetPack(o, (root / "bin").string(), &tried), "");
    EXPECT_EQ(tried, std::vector<std::string>{o.assetsDir});
    fs::remove_all(root);
}

TEST(Main, HelpPrintsTheUsageAndSucceedsWithoutAWindow) {
    // The array has no closing null pointer, so runMain must go by the count it is given, and that
    // count has to match the array. The cast only fits the char** signature of main.
    const char* argv[] = {"glimmerdell", "--help"};
    ::testing::internal::CaptureStdout();
    int rc = runMain(2, const_cast<char**>(argv));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // An exact comparison, so a stray line on standard output fails the test too.
    EXPECT_EQ(out, usageText());
    // An option added to the program belongs in this list as well. "expect state VALUE" is a
    // script step, so the usage has to describe the script language besides the options.
    for (const char* opt : {"--headless", "--script FILE", "--screen WxH", "--seed N", "--data-dir DIR",
                            "--documents-dir DIR", "--trace FILE", "--gallery DIR", "--assets DIR", "--fps N",
                            "--set key=value", "--opened-from-notification EXTRA", "--demo", "expect state VALUE",
                            "--version", "--fullscreen", "--window", "--mute", "--deliver-reminders"})
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
}

TEST(Main, VersionPrintsTheBuildsVersionAndSucceedsWithoutAWindow) {
    const char* argv[] = {"glimmerdell", "--version"};
    ::testing::internal::CaptureStdout();
    int rc = runMain(2, const_cast<char**>(argv));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, std::string("glimmerdell ") + GLIMMER_VERSION + "\n");
}

// "big" is no WxH size. The complaint goes to standard error, with the program's name in front and
// a pointer to --help.
TEST(Main, ABadCommandLineExitsTwoAndPointsAtHelp) {
    const char* argv[] = {"glimmerdell", "--screen", "big"};
    ::testing::internal::CaptureStderr();
    int rc = runMain(3, const_cast<char**>(argv));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 2);
    EXPECT_NE(err.find("glimmerdell: --screen needs WxH"), std::string::npos) << err;
    EXPECT_NE(err.find("--help"), std::string::npos) << err;
}

TEST(Main, AMalformedScriptRunsNothing) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("glimmer-bad-" + std::to_string(::getpid()) + ".script");
    std::ofstream(file) << "wait 10\n\nteleport 3,4\n";
    // This string owns the characters argv points to, so it has to live until runMain returns.
    std::string f = file.string();
    const char* argv[] = {"glimmerdell", "--headless", "--script", f.c_str()};
    ::testing::internal::CaptureStderr();
    int rc = runMain(4, const_cast<char**>(argv));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 2);
    EXPECT_NE(err.find(f + ":3: unknown step 'teleport'"), std::string::npos) << err;
    fs::remove(file);
}

}  // namespace
