// The item catalogue as the mini-games use it: names, the seven forms, and what the baked
// pictures look like (a shadow is one colour, an odd-one-out picture visibly differs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "lib/Bake.h"
#include "lib/Raster.h"

namespace glimmer::bake {
namespace {

// The environment variable takes precedence over the path compiled in, so the test can run against
// a source tree in another place.
fs::path sourceDir() {
    const char* env = std::getenv("GLIMMER_SOURCE_DIR");
    return env ? fs::path(env) : fs::path(GLIMMER_BAKE_SOURCE_DIR);
}

// The environment variable names the build directory, so assets is appended; the compiled-in path
// already points at the pack itself.
fs::path packDir() {
    const char* env = std::getenv("GLIMMER_BUILD_DIR");
    return env ? fs::path(env) / "assets" : fs::path(GLIMMER_BAKE_PACK_DIR);
}

// Throws with the path when the file can't be opened, which is clearer than the parse error an
// empty stream would give.
Json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return Json::parse(in);
}

// Names the games play and show; spelled as the games spell them.
struct ItemNames {
    int item;
    const char* sound;
    const char* praise;
};
// The spellings are compared exactly with the catalogue, so unusual ones such as "greatapudel"
// must stay as they are unless the catalogue changes with them.
constexpr ItemNames kItems[] = {
    {1, "mirror", "wowamagicalmirror"}, {2, "gown", "fabulousagown"}, {3, "shoe", "wowbeautifylshoes"},
    {4, "tiara", "wowatiara"}, {5, "castle", "greatacastle"}, {6, "ring", "greataring"},
    {7, "purse", "wowapurse"}, {8, "jewelry_box", "greatajewelrybox"}, {9, "diary", "perfectadiary"},
    {10, "lipstick", "greatalipstick"}, {11, "perfumebottle", "perfumebottle"}, {12, "frog", "fantasticafrog"},
    {13, "cariage", "greatcacaridge"}, {14, "umbrella", "fabulousanumbrella"}, {15, "fan", "astonishingafan"},
    {16, "hourglass", "wowanhourglass"}, {17, "throne", "wowathrone"}, {18, "gloves", "fabulousapairofgloves"},
    {19, "closet", "greatacloset"}, {20, "mask", "fantasticamask"}, {21, "hairbrush", "greatahairbrush"},
    {22, "puddle", "greatapudel"}, {23, "dress", "greatadress"}, {24, "quiver", "greataquiver"},
    {25, "cake", "greatacake"}, {26, "tea_pot", "greatatea_pot"}, {27, "pony", "greatapony"},
    {28, "bow", "greatabow"}, {29, "butterfly", "greatabutterfly"}, {30, "skirt", "greataskirt"},
};

class Catalogue : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share one parsed copy of both files and must not
    // modify it.
    static void SetUpTestSuite() {
        catalogue = readJson(sourceDir() / "assets/catalogue.json");
        symbols = readJson(sourceDir() / "assets/symbols/catalogue.json").at("symbols");
    }
    static Json catalogue, symbols;

    // A child without a name gives an empty string, so it still takes its place in the order that
    // is compared.
    static std::vector<std::string> childNames(const Json& frame) {
        std::vector<std::string> names;
        for (const auto& c : frame.at("children")) names.push_back(c.value("name", ""));
        return names;
    }
    // Returns the first match as a reference into the given frame, so the frame must outlive the
    // result. It also accepts a symbol that holds its children directly, as the shadow and
    // difference symbols do. A missing name throws, which fails the test.
    static const Json& child(const Json& frame, const std::string& name) {
        for (const auto& c : frame.at("children"))
            if (c.value("name", "") == name) return c;
        throw std::runtime_error("no child " + name);
    }
};
Json Catalogue::catalogue, Catalogue::symbols;

TEST_F(Catalogue, ThirtyItemsWithTheirSoundsAndAnExistingPicture) {
    ASSERT_EQ(catalogue.size(), 30u);
    const Sources sources{sourceDir() / "assets", sourceDir() / "assets/node_modules/@twemoji/svg"};
    for (const auto& n : kItems) {
        const Json& item = catalogue.at(std::to_string(n.item));
        EXPECT_EQ(item.at("sound"), n.sound) << "item " << n.item;
        EXPECT_EQ(item.at("praise"), n.praise) << "item " << n.item;
        const std::string src = item.at("source");
        // Items drawn from twemoji are skipped if that package is not installed; the names have
        // been checked by then.
        if (src.rfind("twemoji:", 0) == 0 && !fs::is_directory(sources.twemoji)) continue;
        EXPECT_NO_THROW(resolveSource(src, sources)) << "item " << n.item << ": " << src;
    }
}

TEST_F(Catalogue, EveryItemHasItsFiveFormsBuiltAlike) {
    std::set<std::string> backs;
    for (const auto& n : kItems) {
        const std::string k = std::to_string(n.item);
        const Json& item = catalogue.at(k);
        SCOPED_TRACE("item " + k);

        // These are the source tables, not the baked manifest, so a symbol with a single frame may
        // list its children without a frames array.
        const Json& elem = symbols.at("shapesElem" + k);
        EXPECT_EQ(elem.at("mouseChildren"), false);
        ASSERT_EQ(elem.at("frames").size(), 2u) << "frame 1 normal, frame 2 selected";
        for (const auto& f : elem["frames"]) {
            EXPECT_EQ(childNames(f), (std::vector<std::string>{"elemBg", "elem", "hit"}));
            EXPECT_EQ(child(f, "elem").at("picture").at("src"), item.at("source"));
            // Copies the visible picture's request and adds the solid flag, so the drop area must
            // match it in source, size and all other options.
            Json solid = child(f, "elem").at("picture");
            solid["solid"] = true;
            EXPECT_EQ(child(f, "hit").at("picture"), solid) << "the drop area is the picture's own outline, filled";
            EXPECT_EQ(child(f, "hit").at("alpha"), 0);
        }
        EXPECT_NE(child(elem["frames"][0], "elemBg")["picture"], child(elem["frames"][1], "elemBg")["picture"])
            << "a selected card looks selected";

        const Json& shadow = symbols.at("shapesShadow" + k);
        EXPECT_EQ(shadow.at("mouseChildren"), false);
        const Json& hit = child(shadow, "hit");
        EXPECT_EQ(hit.at("alpha"), 0);
        EXPECT_EQ(hit.at("picture").at("tint"), "#6B5B95");
        EXPECT_EQ(hit.at("picture").at("src"), item.at("source"));
        EXPECT_EQ(hit.at("picture").value("solid", false), true);

        const Json& diff = symbols.at("differenceElem" + k);
        EXPECT_EQ(diff.at("mouseChildren"), false);
        // There are two ways to be different: another request for the main picture, or at least a
        // third child laid on top. The second leaves the main picture free to be identical.
        const bool redrawn = child(diff, "elem").at("picture") != child(elem["frames"][0], "elem").at("picture");
        const bool sticker = diff.at("children").size() > 2;
        EXPECT_TRUE(redrawn || sticker) << "the odd picture must differ from the equal ones";
        EXPECT_EQ(child(diff, "elem").at("picture").at("w"), child(elem["frames"][0], "elem").at("picture").at("w"))
            << "the odd picture stands among equal ones at the same size";

        const Json& card = symbols.at("memoryCard" + k);
        ASSERT_EQ(card.at("frames").size(), 2u);
        EXPECT_EQ(child(card["frames"][0], "elem").at("picture").at("src"), item.at("source"));
        // Collects the second frame of each card as text. A set drops repeats, so thirty identical
        // backs leave one entry.
        backs.insert(card["frames"][1].dump());
    }
    EXPECT_EQ(backs.size(), 1u) << "all card backs are the same, or the child could tell cards apart";
}

TEST_F(Catalogue, LetterPicturesAreTheFirstTwentyItemsAndTheQuiver) {
    for (int k = 1; k <= 21; ++k) {
        // Positions 1 to 20 map to the items with the same number, and position 21 jumps to item
        // 24, the quiver.
        const int item = k <= 20 ? k : 24;
        const Json& sym = symbols.at("lettersElem" + std::to_string(k));
        EXPECT_EQ(sym.at("mouseChildren"), false);
        EXPECT_EQ(child(sym, "elem").at("picture").at("src"), catalogue.at(std::to_string(item)).at("source")) << k;
    }
    EXPECT_FALSE(symbols.contains("lettersElem22"));
}

TEST(ArtPackage, TwemojiIsPinnedAndTheLockRecordsNoDownloadAddress) {
    const Json pkg = readJson(sourceDir() / "assets/package.json");
    EXPECT_EQ(pkg.at("dependencies").at("@twemoji/svg"), "15.0.0") << "an exact version, no range";
    const Json lock = readJson(sourceDir() / "assets/package-lock.json");
    EXPECT_EQ(lock.at("packages").at("node_modules/@twemoji/svg").at("version"), "15.0.0");
    std::ifstream in(sourceDir() / "assets/package-lock.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both the key that npm uses for a download location and the general mark of an address must
    // be absent from the raw text.
    EXPECT_EQ(text.find("resolved"), std::string::npos);
    EXPECT_EQ(text.find("://"), std::string::npos);
}

// The pack the build baked from these sources.
class BakedCatalogue : public Catalogue {
protected:
    // This hides the base function of the same name, so the base must be called explicitly or the
    // source tables would stay null. Without a manifest file, the manifest stays null and each
    // test is skipped.
    static void SetUpTestSuite() {
        Catalogue::SetUpTestSuite();
        if (fs::exists(packDir() / "manifest.json")) manifest = readJson(packDir() / "manifest.json");
    }
    void SetUp() override {
        if (manifest.is_null()) GTEST_SKIP() << "no baked pack at " << packDir();
    }
    static Image picture(const Json& child) { return readWebp(packDir() / child.at("picture").at("png").get<std::string>()); }
    static Json manifest;
};
Json BakedCatalogue::manifest;

TEST_F(BakedCatalogue, ShadowsAreOneColour) {
    // Baked symbols have their frames spelled out, hence the step through frame 0 that the source
    // tables don't need.
    for (const auto& n : kItems) {
        const Json& sym = manifest.at("symbols").at("shapesShadow" + std::to_string(n.item));
        const Image img = picture(child(sym["frames"][0], "shadow"));
        size_t visible = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            // Fully transparent pixels may carry any colour without being seen, so they take no
            // part in the colour check.
            if (img.rgba[i + 3] == 0) continue;
            ++visible;
            ASSERT_EQ(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2], 0x6B5B95) << "item " << n.item;
        }
        // The shape must cover more than an eighth of the image: at 80 x 80 that is over 800
        // pixels.
        EXPECT_GT(visible, size_t(img.width * img.height / 8)) << "item " << n.item << " has a shape to drop on";
    }
}

TEST_F(BakedCatalogue, OddOneOutDiffersInAPartAChildCanSee) {
    for (const auto& n : kItems) {
        const std::string k = std::to_string(n.item);
        const Json& diff = manifest.at("symbols").at("differenceElem" + k).at("frames").at(0);
        if (diff.at("children").size() > 2) continue;  // a sticker is added on top: a difference by itself
        const Image same = picture(child(manifest.at("symbols").at("shapesElem" + k).at("frames").at(0), "elem"));
        const Image odd = picture(child(diff, "elem"));
        // One index walks both images, so pixels line up only if the widths agree.
        ASSERT_EQ(same.width, odd.width);
        size_t visible = 0, changed = 0;
        for (size_t i = 0; i < same.rgba.size(); i += 4) {
            // Pixels empty in both images are left out; otherwise a large empty margin would
            // shrink the share that changed.
            if (same.rgba[i + 3] == 0 && odd.rgba[i + 3] == 0) continue;
            ++visible;
            // Alpha is weighted by three to match the sum over three colour channels. With equal
            // colours, an alpha difference of 30 gives 90 and does not count, while 31 gives 93
            // and does.
            int d = std::abs(int(same.rgba[i + 3]) - int(odd.rgba[i + 3])) * 3;
            for (int c = 0; c < 3; ++c) d += std::abs(int(same.rgba[i + c]) - int(odd.rgba[i + c]));
            if (d > 90) ++changed;
        }
        // Whole-number form of "more than 8 percent": of 1000 visible pixels, 80 changed is not
        // enough and 81 is.
        EXPECT_GT(changed * 100, visible * 8) << "item " << k << ": only " << changed << " of " << visible << " pixels differ";
    }
}

}  // namespace
}  // namespace glimmer::bake
