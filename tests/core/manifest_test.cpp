// Asset manifests from a broken build: the library refuses what it cannot build from, leaves
// out symbols with a bad field, and never throws or allocates without bound.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Manifest.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
using Json = nlohmann::json;

namespace {

// One symbol with a single 50 by 50 rectangle. It stands beside the bad symbol as the one that
// must survive, and ends the chains below as their leaf.
const char* kGood = R"({"children":[{"name":"dot","rect":{"w":50,"h":50,"fill":"#FF00FF"}}]})";

// Every clip a symbol can show, its later frames made too.
void buildWhole(Library& lib, const std::string& name) {
    // Asked for names the library has left out too, and the clip is used without a null check, so
    // create must hand back a clip even then.
    ClipPtr c = lib.create(name);
    // Frames count from 1, so a clip of three frames is stopped at 1, 2 and 3, and trouble in
    // making a later frame shows up here as well.
    for (int f = 1; f <= c->totalFrames(); ++f) c->gotoAndStop(f);
}

TEST(Manifest, OneThatDoesNotCheckLeavesTheLibraryEmptyWithItsReason) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"just a number", "0"},
        {"a list", "[]"},
        {"symbols a number", R"({"symbols": 5})"},
        {"sounds a list", R"({"sounds": ["a.ogg"]})"},
        {"fonts a text", R"({"fonts": "display.otf"})"},
        {"tables a list", R"({"tables": [{"1": {"sound": "mirror"}}]})"},
        {"not JSON", "{\"symbols\": {"},
        {"nested 100000 deep", "{\"symbols\": {\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}}"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManifestCheck m = readManifest(c.text);
        EXPECT_FALSE(m.error.empty());
        Library lib;
        // The deep one never reaches the library as JSON: its reading refuses it.
        auto parsed = c.text.size() < 1000 ? Json::parse(c.text, nullptr, false) : Json(nullptr);
        // With exceptions off, the cut-off text parses to a discarded value, and the deep one was
        // swapped for null. Those two stop here; the other six are valid JSON of the wrong shape
        // and must be refused by the library as well.
        if (!parsed.is_discarded() && !parsed.is_null()) {
            EXPECT_FALSE(lib.loadManifest(parsed, "/pack"));
            EXPECT_FALSE(lib.lastError().empty());
            EXPECT_TRUE(lib.symbolNames().empty());
        }
    }
}

TEST(Manifest, ATableTextIsReadByTableRowAndFieldAndAMissingOneIsEmpty) {
    Library lib;
    // Row 2 holds a number where text belongs and row 3 is a text where a row belongs. Neither
    // spoils the load; they only read as empty later.
    ASSERT_TRUE(lib.loadManifest(Json::parse(R"({"tables": {"catalogue": {
        "1": {"sound": "mirror", "praise": "wowamagicalmirror"}, "2": {"sound": 7}, "3": "gown"}}})"),
                                 "/pack"));
    EXPECT_EQ(lib.tableText("catalogue", "1", "sound"), "mirror");
    EXPECT_EQ(lib.tableText("catalogue", "1", "praise"), "wowamagicalmirror");
    // Cleared after the reads that succeed, so the size checked at the end counts the failed
    // lookups alone.
    Trace::get().clearHistory();
    const struct {
        const char *table, *row, *field;
    } missing[] = {{"catalogue", "1", "name"}, {"catalogue", "2", "sound"}, {"catalogue", "3", "sound"},
                   {"catalogue", "31", "sound"}, {"words", "1", "sound"}};
    // Five ways to miss: an absent field, a field that is not text, a row that is not an object,
    // an absent row and an absent table.
    for (auto& m : missing) EXPECT_EQ(lib.tableText(m.table, m.row, m.field), "") << m.row << "." << m.field;
    EXPECT_EQ(Trace::get().history().size(), std::size(missing)) << "one trace line each";
}

TEST(Manifest, ASymbolWithABadFieldIsLeftOutAndTheRestBuild) {
    const struct {
        const char* what;
        const char* symbol;
    } cases[] = {
        {"a frame label that is a number", R"({"frames":[{"label":3}]})"},
        {"a stop that is text", R"({"frames":[{"stop":"yes"}]})"},
        {"frames that are not a list", R"({"frames":7})"},
        {"a frame that is not an object", R"({"frames":[1]})"},
        {"children that are not a list", R"({"children":{"a":1}})"},
        {"a child that is not an object", R"({"children":[5]})"},
        {"a colour #GGGGGG", R"({"children":[{"rect":{"w":5,"h":5,"fill":"#GGGGGG"}}]})"},
        {"a colour of seven digits", R"({"children":[{"text":{"string":"a","color":"#1234567"}}]})"},
        {"loopFrom 1e10", R"({"loopFrom":1e10,"frames":[{},{}]})"},
        {"loopFrom a text", R"({"loopFrom":"2","frames":[{},{}]})"},
        {"a rectangle 1e10 wide", R"({"children":[{"rect":{"w":1e10,"h":5}}]})"},
        {"a rectangle 20000 by 20000", R"({"children":[{"rect":{"w":20000,"h":20000}}]})"},
        {"a text field 1e10 wide", R"({"children":[{"text":{"string":"a","width":1e10}}]})"},
        {"a text size of 0", R"({"children":[{"text":{"string":"a","size":0}}]})"},
        {"a picture 1e10 wide", R"({"children":[{"picture":{"png":"a.png","w":1e10,"h":5}}]})"},
        {"a picture without a file", R"({"children":[{"picture":{"w":5,"h":5}}]})"},
        {"a picture file that is a number", R"({"picture":{"png":5}})"},
        {"a symbol name that is a number", R"({"children":[{"symbol":12}]})"},
        {"an x of 1e300", R"({"children":[{"symbol":"good","x":1e300}]})"},
        {"a scale of a million", R"({"children":[{"symbol":"good","scale":1e6}]})"},
        {"a name that is a list", R"({"children":[{"symbol":"good","name":[]}]})"},
        {"visible that is a number", R"({"children":[{"symbol":"good","visible":1}]})"},
        {"mouseChildren that is text", R"({"mouseChildren":"no","children":[]})"},
        {"a group that is an object", R"({"children":[{"group":{}}]})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json m = {{"symbols", {{"good", Json::parse(kGood)}, {"bad", Json::parse(c.symbol)}}}};
        // The history still holds the lines of earlier cases, which name a symbol bad too.
        // Searching from this mark on keeps them from passing this case.
        size_t mark = Trace::get().history().size();
        Library lib;
        EXPECT_TRUE(lib.loadManifest(m, "/pack"));
        EXPECT_TRUE(lib.has("good"));
        EXPECT_FALSE(lib.has("bad"));
        bool traced = false;
        auto& h = Trace::get().history();
        for (size_t i = mark; i < h.size(); ++i)
            if (h[i]["kind"] == "trace" && h[i]["text"].get<std::string>().find("symbol bad:") != std::string::npos)
                traced = true;
        EXPECT_TRUE(traced);
        // Building a name that was left out must give a clip, not throw, since other symbols may
        // still refer to it.
        EXPECT_NO_THROW(buildWhole(lib, "bad"));
        EXPECT_EQ(lib.create("good")->numChildren(), 1);
    }
}

// Symbols that name each other build without end or without bound.
Json chain(int links, int fanOut, bool closeTheLoop) {
    // Makes s0, s1 and so on, each holding fanOut children that name the next symbol. The last
    // names leaf, or s0 again when the loop is closed: chain(3, 2, true) runs s0, s1, s2, s0.
    Json symbols = Json::object();
    for (int i = 0; i < links; ++i) {
        Json kids = Json::array();
        std::string next = i + 1 < links ? "s" + std::to_string(i + 1) : closeTheLoop ? "s0" : "leaf";
        for (int k = 0; k < fanOut; ++k) kids.push_back({{"symbol", next}});
        symbols["s" + std::to_string(i)] = {{"children", kids}};
    }
    symbols["leaf"] = Json::parse(kGood);
    return {{"symbols", symbols}};
}

TEST(Manifest, SymbolsThatNameEachOtherAreBoundedInDepthAndSize) {
    // Ten to the sixteenth objects from sixteen small symbols.
    // Each symbol that would build too much goes; those above it build an empty clip in its place.
    ManifestCheck wide = checkManifest(chain(16, 10, false));
    // Too much size costs single symbols, not the manifest, so error stays empty and skipped
    // fills. s15 makes 10 leaves, s14 would make 100, s13 1000, until s0 reaches ten to the
    // sixteenth.
    EXPECT_TRUE(wide.error.empty());
    EXPECT_FALSE(wide.skipped.empty());
    EXPECT_TRUE(wide.manifest["symbols"].contains("s15")) << "ten objects are fine";
    Library bounded;
    bounded.loadManifest(chain(16, 10, false), "/pack");
    EXPECT_NO_THROW(buildWhole(bounded, "s0"));
    // A loop: one of its symbols goes, and the rest build a finite tree.
    ManifestCheck loop = checkManifest(chain(3, 2, true));
    // Dropping one symbol of the three is enough to break the circle; which one goes is left open.
    EXPECT_EQ(loop.skipped.size(), 1u);
    Library lib;
    lib.loadManifest(chain(3, 2, true), "/pack");
    for (auto& n : lib.symbolNames()) EXPECT_NO_THROW(buildWhole(lib, n));
    // Groups inside groups.
    Json g = {{"rect", {{"w", 1}, {"h", 1}}}};
    // Each turn wraps the last value in one more group, so the rectangle ends up under 40 of them.
    // Json::array spells the list out, where bare braces could be taken for something else.
    for (int i = 0; i < 40; ++i) g = {{"group", Json::array({g})}};
    ManifestCheck deep = checkManifest({{"symbols", {{"deep", {{"children", Json::array({g})}}}}}});
    EXPECT_FALSE(deep.manifest["symbols"].contains("deep"));
}

// The # is optional but may come once only, and what follows must be hex digits with no space or
// sign. Six digits give alpha 255; the last pair of eight is the alpha, so ff00ff80 reads as 255,
// 0, 255, 128.
TEST(Manifest, ColoursAreSixOrEightHexDigits) {
    const struct {
        const char* text;
        bool ok;
        uint8_t r = 0, g = 0, b = 0, a = 0;
    } cases[] = {
        {"#FF00FF", true, 255, 0, 255, 255}, {"ff00ff80", true, 255, 0, 255, 128}, {"#12345678", true, 0x12, 0x34, 0x56, 0x78},
        {"#GGGGGG", false},                  {"#FFF", false},                      {"", false},
        {"#FF 0FF", false},                  {"#-FFFFF", false},                   {"##FFFFFF", false},
    };
    for (auto& c : cases) {
        // Odd starting values, so a channel the parser fails to write shows up in the comparison.
        // After a refusal the array is not looked at.
        uint8_t rgba[4] = {1, 2, 3, 4};
        EXPECT_EQ(parseHexColor(c.text, rgba), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{c.r, c.g, c.b, c.a}))
                << c.text;
        }
    }
}

TEST(Manifest, TheBakedManifestChecksWhole) {
    std::ifstream in(std::string(GLIMMER_TEST_BUILD_DIR) + "/assets/manifest.json", std::ios::binary);
    if (!in) GTEST_SKIP() << "the asset pack is not built";
    std::stringstream text;
    text << in.rdbuf();
    ManifestCheck m = readManifest(text.str());
    EXPECT_EQ(m.error, "");
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is not called on an empty one.
    EXPECT_TRUE(m.skipped.empty()) << m.skipped.front();
}

}  // namespace
