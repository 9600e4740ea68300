/*
 * Checks how settings are read from a JSON file, from memory and from command-line overrides, and
 * what happens to bad input. The file tests write a file into a temporary folder, build a
 * FileSettings on it, call load and read values back by key; a refused value leaves the default
 * from settingKeys in place. Reports are counted in the process-wide trace history, so a test
 * notes its size first and looks only at what came after.
 */
#include "platform/services/Settings.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::spit;

// The caller passes the size the history had earlier, and records from that index on are looked
// at. Each comparison adds 0 or 1, so records of other kinds do not count.
size_t traceLinesSince(size_t mark) {
    size_t n = 0;
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i) n += h[i]["kind"] == "trace";
    return n;
}

// Walks settingKeys() instead of a fixed list, so a key added there is covered without a change
// here. The type picks both the getter and the default to compare with.
void expectAllDefaults(const Settings& s) {
    for (auto& k : settingKeys()) {
        if (k.type == SettingType::Integer)
            EXPECT_EQ(s.getInt(k.key), k.intDefault) << k.key;
        else
            EXPECT_EQ(s.getText(k.key), k.textDefault) << k.key;
    }
}

TEST(Settings, WithoutAFileEveryKeyHasItsDefaultAndNothingIsTraced) {
    TempDir dir;
    size_t mark = Trace::get().history().size();
    FileSettings s(dir / "missing/settings.json");
    // A missing file gives false just as a bad one does; only the trace count at the end tells the
    // two apart.
    EXPECT_FALSE(s.load());
    expectAllDefaults(s);
    EXPECT_EQ(s.getInt("frameRate"), 60);
    EXPECT_EQ(s.getText("analytics.collectorUrl"), "");
    EXPECT_EQ(traceLinesSince(mark), 0u);
}

TEST(Settings, FileValuesFlatOrNestedReplaceTheDefaults) {
    TempDir dir;
    // Both spellings at once: the members of analytics are read as analytics.trackingId and
    // analytics.collectorUrl, while promo.configUrl is already dotted. The // line is part of the
    // file, so load has to accept comments in the JSON.
    spit(dir / "settings.json", R"({
        // deployment of the test kiosk
        "frameRate": 30,
        "analytics": {"trackingId": "UA-1-2", "collectorUrl": "https://collect.example/hit"},
        "promo.configUrl": "https://promo.example/config.xml"
    })");
    FileSettings s(dir / "settings.json");
    EXPECT_TRUE(s.load());
    EXPECT_EQ(s.getInt("frameRate"), 30);
    EXPECT_EQ(s.getText("analytics.trackingId"), "UA-1-2");
    EXPECT_EQ(s.getText("analytics.collectorUrl"), "https://collect.example/hit");
    EXPECT_EQ(s.getText("promo.configUrl"), "https://promo.example/config.xml");
    EXPECT_EQ(s.getText("documentsDir"), "");
}

// Two keys show how far a fault spreads. Text that does not parse costs both, while a bad value
// costs only its own key: "fast" for frameRate reads as 60, and promo.configUrl beside it still
// reads u.
struct BadFile {
    const char* what;
    const char* content;
    int64_t frameRate;      // what frameRate reads afterwards
    const char* promoUrl;   // what promo.configUrl reads afterwards
};

TEST(Settings, ABadFileOrBadValueIsATraceLineAndTheDefault) {
    // The number rows mark the range: 240 is taken, while 241, 0 and -30 fall back to 60. The
    // fraction 29.97 is refused, not rounded to 30. A misspelt key makes load return false
    // although the value next to it is used.
    const BadFile cases[] = {
        {"not JSON", "frameRate = 30", 60, ""},
        {"cut short", R"({"frameRate": 30, "promo.configUrl": "http)", 60, ""},
        {"empty", "", 60, ""},
        {"an array", "[30]", 60, ""},
        {"binary", "\x89PNG\r\n\x1a\n", 60, ""},
        {"text for a number", R"({"frameRate": "fast", "promo.configUrl": "u"})", 60, "u"},
        {"fraction", R"({"frameRate": 29.97, "promo.configUrl": "u"})", 60, "u"},
        {"zero", R"({"frameRate": 0, "promo.configUrl": "u"})", 60, "u"},
        {"negative", R"({"frameRate": -30, "promo.configUrl": "u"})", 60, "u"},
        {"too fast", R"({"frameRate": 241, "promo.configUrl": "u"})", 60, "u"},
        {"number for a text", R"({"frameRate": 240, "promo.configUrl": 7})", 240, ""},
        {"null", R"({"frameRate": null, "promo.configUrl": "u"})", 60, "u"},
        {"unknown key", R"({"frameRat": 30, "promo.configUrl": "u"})", 60, "u"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        spit(dir / "settings.json", c.content);
        size_t mark = Trace::get().history().size();
        FileSettings s(dir / "settings.json");
        EXPECT_FALSE(s.load());
        EXPECT_EQ(s.getInt("frameRate"), c.frameRate);
        EXPECT_EQ(s.getText("promo.configUrl"), c.promoUrl);
        EXPECT_GE(traceLinesSince(mark), 1u);
    }
}

TEST(Settings, AFileTooDeepOrTooLargeIsOneLineOnStderrAndInTheTraceAndTheDefaults) {
    // Nests objects under the key a around a single 1: deep(2) gives {"a":{"a":1}}. The closing
    // braces match the levels, so the text is well formed at any depth.
    auto deep = [](size_t levels) {
        std::string s;
        for (size_t i = 0; i < levels; ++i) s += "{\"a\":";
        return s + "1" + std::string(levels, '}');
    };
    // The last two rows hold a valid frameRate of 30, yet the defaults are expected: a file past a
    // bound is dropped as a whole. The padding alone is as long as the cap, so the 17 bytes of the
    // object push the file over it.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"30000 levels", deep(30000)},
        {"20000 levels", deep(20000)},
        {"one level past the bound", deep(kMaxSettingsDepth + 1)},
        {"arrays 30000 deep", "{\"frameRate\": 30, \"x\": " + std::string(30000, '[') + std::string(30000, ']') + "}"},
        {"larger than the cap", "{\"frameRate\": 30}" + std::string(kMaxSettingsBytes, ' ')},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        spit(dir / "settings.json", c.content);
        size_t mark = Trace::get().history().size();
        FileSettings s(dir / "settings.json");
        ::testing::internal::CaptureStderr();
        // Only load runs while stderr is captured, so nothing the checks print can add to the line
        // count.
        EXPECT_FALSE(s.load());
        std::string err = ::testing::internal::GetCapturedStderr();
        expectAllDefaults(s);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(dir / "settings.json"), std::string::npos) << err;
        EXPECT_EQ(traceLinesSince(mark), 1u);
    }
    // Within the bound, nesting is only a longer key.
    TempDir dir;
    // The result of load is not checked below; the point is that the nested object does not cost
    // analytics.trackingId its value.
    spit(dir / "settings.json", R"({"analytics": {"trackingId": "G-1"}, "deep": {"a": {"b": {"c": 1}}}})");
    FileSettings s(dir / "settings.json");
    s.load();
    EXPECT_EQ(s.getText("analytics.trackingId"), "G-1");
}

TEST(Settings, AnUnreadableSettingsPathIsATraceLine) {
    TempDir dir;
    size_t mark = Trace::get().history().size();
    FileSettings s(dir.path());  // a folder where the file should be
    EXPECT_FALSE(s.load());
    expectAllDefaults(s);
    // One line here against none for a missing file: a path that exists but cannot be read as a
    // file is reported.
    EXPECT_EQ(traceLinesSince(mark), 1u);
}

// A JSON value lets one column hold numbers and texts, and its type picks the getter in the loop.
struct OverrideCase {
    const char* arg;
    bool accepted;
    const char* key;
    nlohmann::json expected;  // the value read afterwards
};

TEST(Settings, CommandLineOverridesAreTypedByTheirKey) {
    // A number must fill the whole value and fit the range, so 30fps and the twenty-digit row are
    // refused. The text splits at its first =, which leaves a=b&c=d inside the address. Nothing
    // after the = is fine for a text key but not for a number, and the case of a key counts.
    const OverrideCase cases[] = {
        {"frameRate=30", true, "frameRate", 30},
        {"frameRate=240", true, "frameRate", 240},
        {"frameRate=fast", false, "frameRate", 60},
        {"frameRate=30fps", false, "frameRate", 60},
        {"frameRate=", false, "frameRate", 60},
        {"frameRate=0", false, "frameRate", 60},
        {"frameRate=99999999999999999999", false, "frameRate", 60},
        {"promo.configUrl=https://p.example/c.xml?a=b&c=d", true, "promo.configUrl", "https://p.example/c.xml?a=b&c=d"},
        {"documentsDir=", true, "documentsDir", ""},
        {"documentsDir=/srv/pictures", true, "documentsDir", "/srv/pictures"},
        {"=30", false, "frameRate", 60},
        {"frameRate", false, "frameRate", 60},
        {"framerate=30", false, "frameRate", 60},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arg);
        // A new object for each row, so an accepted override cannot show up where a refused one
        // must leave the default.
        MemorySettings s;
        EXPECT_EQ(s.applyOverride(c.arg), c.accepted);
        if (c.expected.is_string())
            EXPECT_EQ(s.getText(c.key), c.expected.get<std::string>());
        else
            EXPECT_EQ(s.getInt(c.key), c.expected.get<int64_t>());
    }
}

TEST(Settings, OverridesWinOverTheFile) {
    TempDir dir;
    spit(dir / "settings.json", R"({"frameRate": 30, "reachability.url": "http://file"})");
    FileSettings s(dir / "settings.json");
    s.load();
    s.applyOverride("frameRate=50");
    s.applyOverride("frameRate=nonsense");  // refused: the good override stays
    EXPECT_EQ(s.getInt("frameRate"), 50);
    EXPECT_EQ(s.getText("reachability.url"), "http://file");
}

TEST(Settings, ReadsWithTheCallersFallbackWhenNotSet) {
    MemorySettings s(nlohmann::json{{"analytics", {{"trackingId", "UA-9"}}}});
    EXPECT_EQ(s.getText("analytics.trackingId", "x"), "UA-9");
    EXPECT_EQ(s.getText("promo.trackingId", "x"), "x");
    // A text asked for as a number gives the caller's fallback, not a conversion or an error.
    EXPECT_EQ(s.getInt("analytics.trackingId", 5), 5);
    EXPECT_EQ(s.getText("no.such.key"), "");
}

// The optionals keep a variable that is not set apart from one set to an empty text.
struct PathCase {
    std::optional<std::string> xdg, home;
    const char* expected;
};

TEST(Settings, TheFileLivesInTheXdgConfigFolder) {
    // XDG_CONFIG_HOME counts only as an absolute path; relative or empty, it is passed over like
    // one not set, and .config under HOME is used. With neither variable the path starts at the
    // current folder.
    const PathCase cases[] = {
        {"/cfg", "/home/ana", "/cfg/glimmerdell/settings.json"},
        {"relative/cfg", "/home/ana", "/home/ana/.config/glimmerdell/settings.json"},
        {"", "/home/ana", "/home/ana/.config/glimmerdell/settings.json"},
        {std::nullopt, "/home/ana", "/home/ana/.config/glimmerdell/settings.json"},
        {std::nullopt, std::nullopt, "./.config/glimmerdell/settings.json"},
    };
    for (auto& c : cases) {
        auto env = [&](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "XDG_CONFIG_HOME") return c.xdg;
            if (std::string(name) == "HOME") return c.home;
            return std::nullopt;
        };
        EXPECT_EQ(settingsPath(env), c.expected);
    }
}

}  // namespace
}  // namespace glimmer
