// Whole bakes of small asset trees: manifest shape, options on real files, errors, incremental runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BakeFixture.h"

namespace glimmer::bake {
namespace {

using testing::BakeTree;
using testing::svg;

// Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Bake : public BakeTree {
protected:
    void SetUp() override {
        // The base setup comes first because it fills in the paths that write() uses.
        BakeTree::SetUp();
        // 20 x 10: red left half, transparent right half.
        write("art/half.svg", svg(20, 10, R"(<rect width="10" height="10" fill="#FF0000"/>)"));
        // A 10 x 20 blue bar inside a 40 x 40 canvas, for trimming.
        write("art/bar.svg", svg(40, 40, R"(<rect x="5" y="10" width="10" height="20" fill="#0000FF"/>)"));
        // This drawing goes to the separate twemoji directory and has only a viewBox, no width or
        // height, so its natural size comes from the 36 x 36 box.
        write("1f451.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><circle cx="18" cy="18" r="18" fill="#FFCC4D"/></svg>)", twemoji);
        write("sounds/pop.ogg", "OggS-fake");
        // The font lies outside assets and is named by its absolute path, so the bake has to copy
        // it into the pack under its key: letters becomes fonts/letters.ttf.
        write("fonts/Kid.ttf", "fake font bytes", root);
        write("fonts.json", Json{{"letters", (root / "fonts/Kid.ttf").string()}}.dump());
    }
    Report run(unsigned threads = 4) { return bake(options(threads)); }
};

TEST_F(Bake, ManifestSpellsOutFramesAndNamesTheBakedFiles) {
    // One table mixes the accepted ways to describe content: a picture directly on the symbol,
    // full frames, a nested group, text, a use of another symbol, and a plain rect with an unknown
    // key beside it.
    table("a.json", Json::parse(R"({
      "symbols": {
        "lockMc": { "picture": "twemoji:1f451", "w": 40, "mouseChildren": false },
        "card": { "mouseChildren": false, "loopFrom": 2, "frames": [
          { "children": [ { "name": "elem", "picture": "art/half.svg", "w": 40 },
                          { "name": "hit", "picture": {"src": "art/half.svg", "w": 40}, "alpha": 0 } ] },
          { "label": "selected", "stop": true, "children": [
              { "name": "box", "group": [ { "name": "in", "picture": "art/half.svg", "h": 5, "x": 3 } ] },
              { "name": "caption", "text": { "string": "Hi", "font": "letters", "size": 20 } },
              { "symbol": "lockMc", "scale": 0.5 } ] } ] },
        "plain": { "note": "kept", "children": [ { "rect": { "w": 10, "h": 10, "fill": "#FFFFFF" } } ] }
      },
      "sounds": { "pop": "sounds/pop.ogg" },
      "tables": { "catalogue": { "1": { "sound": "pop", "praise": "wow" } } }
    })"));
    const Report r = run();
    EXPECT_EQ(r.symbols, 3u);
    // Pictures are counted per distinct request, not per use: four uses give three.
    EXPECT_EQ(r.pictures, 3u);  // half at w 40 (used twice), half at h 5, the crown
    const Json m = manifest();
    EXPECT_EQ(m["format"], 1);
    EXPECT_EQ(m["sounds"], Json::parse(R"({"pop": "sounds/pop.ogg"})"));
    EXPECT_EQ(m["fonts"], Json::parse(R"({"letters": "fonts/letters.ttf"})"));
    EXPECT_EQ(m["tables"], Json::parse(R"({"catalogue": {"1": {"sound": "pop", "praise": "wow"}}})"));
    EXPECT_EQ(slurp(out / "sounds/pop.ogg"), "OggS-fake");
    EXPECT_EQ(slurp(out / "fonts/letters.ttf"), "fake font bytes");

    // The shorthand became one frame holding one child; symbol keys stayed on the symbol.
    const Json& lock = m["symbols"]["lockMc"];
    EXPECT_EQ(lock["mouseChildren"], false);
    ASSERT_EQ(lock["frames"].size(), 1u);
    const Json& crown = lock["frames"][0]["children"][0];
    // The width moved from the symbol into the picture entry, where the height joined it: a 36 x
    // 36 drawing at width 40 is also 40 high.
    EXPECT_FALSE(crown.contains("w"));
    EXPECT_FALSE(crown.contains("mouseChildren"));
    EXPECT_EQ(crown["picture"]["w"], 40);
    EXPECT_EQ(crown["picture"]["h"], 40);

    const Json& card = m["symbols"]["card"];
    EXPECT_EQ(card["loopFrom"], 2);
    // Child 0 gives the width beside the picture and child 1 gives it inside the picture object.
    // Both ask for the same thing, so their entries must be equal.
    const Json elem = picture(m, "card", 0);
    EXPECT_EQ(elem, picture(m, "card", 1)) << "equal requests share one file";
    EXPECT_EQ(card["frames"][0]["children"][1]["alpha"], 0);
    EXPECT_EQ(elem["w"], 40);
    // The source is 20 x 10, so width 40 gives height 40 * 10 / 20 = 20.
    EXPECT_EQ(elem["h"], 20) << "a lone w keeps the aspect ratio";
    const std::string file = elem["png"];
    EXPECT_EQ(file.rfind("img/", 0), 0u);
    EXPECT_EQ(elem["png2x"], file.substr(0, file.size() - 5) + "@2x.webp");
    EXPECT_EQ(card["frames"][1]["label"], "selected");
    EXPECT_EQ(card["frames"][1]["stop"], true);
    const Json& in = card["frames"][1]["children"][0]["group"][0];
    // Position stays on the child, while size goes into the picture: height 5 of a 20 x 10 source
    // gives width 10.
    EXPECT_EQ(in["x"], 3);
    EXPECT_EQ(in["picture"]["w"], 10);
    EXPECT_EQ(in["picture"]["h"], 5);
    EXPECT_EQ(card["frames"][1]["children"][1]["text"]["string"], "Hi");
    EXPECT_EQ(card["frames"][1]["children"][2]["symbol"], "lockMc");
    EXPECT_EQ(m["symbols"]["plain"]["frames"][0]["children"][0]["rect"]["w"], 10);
    EXPECT_EQ(m["symbols"]["plain"]["note"], "kept") << "keys the baker does not know pass through";

    // 1x and 2x at the logical size.
    const Image one = png(elem), two = png(elem, true);
    EXPECT_EQ(one.width, 40);
    EXPECT_EQ(one.height, 20);
    EXPECT_EQ(two.width, 80);
    EXPECT_EQ(two.height, 40);
    // At 40 x 20 the red half covers x from 0 to 19, so (5, 5) is well inside it and fully opaque.
    EXPECT_EQ(one.at(5, 5)[0], 255);
    EXPECT_EQ(one.at(5, 5)[3], 255);
    // The transparent half carries the red of its edge next to it, so a rotated sprite has no
    // dark fringe; farther out it stays empty.
    int edge = 0;
    while (edge < one.width && one.at(edge, 10)[3] > 0) ++edge;
    ASSERT_LT(edge, one.width - 4);
    const uint8_t* clear = one.at(edge, 10);
    EXPECT_EQ(clear[3], 0);
    EXPECT_EQ(clear[0], 255);
    EXPECT_EQ(clear[1], 0);
    EXPECT_EQ(clear[2], 0);
    // Column 35 is about 15 pixels past the edge, beyond the reach of the colour spread, so its
    // red is still 0.
    EXPECT_EQ(one.at(35, 10)[0], 0);
}

TEST_F(Bake, OptionsChangeTheBakedPixels) {
    table("a.json", Json::parse(R"({"symbols": {
      "shadow": { "picture": "art/half.svg", "tint": "#6B5B95" },
      "turned": { "picture": "art/half.svg", "hue": 120 },
      "trimmed": { "picture": "art/bar.svg", "trim": true },
      "whole": { "picture": "art/bar.svg" } }})"));
    run();
    const Json m = manifest();
    const Image shadow = png(picture(m, "shadow"));
    // Tint replaces the red with the given colour, byte for byte. Because the comparison is exact,
    // the image must be stored without loss here.
    EXPECT_EQ(shadow.at(2, 2)[0], 0x6B);
    EXPECT_EQ(shadow.at(2, 2)[1], 0x5B);
    EXPECT_EQ(shadow.at(2, 2)[2], 0x95);
    EXPECT_EQ(shadow.at(2, 2)[3], 255);
    EXPECT_EQ(shadow.at(15, 2)[3], 0) << "tint keeps alpha";
    const Image turned = png(picture(m, "turned"), true);
    // A hue turn of 120 degrees takes pure red to pure green. This reads the 2x image, where the
    // coloured half is 20 pixels wide.
    EXPECT_EQ(turned.at(4, 4)[0], 0);
    EXPECT_EQ(turned.at(4, 4)[1], 255);

    const Json trimmed = picture(m, "trimmed");
    // Trimming cuts the 40 x 40 canvas down to the 10 x 20 bar, and the logical size in the
    // manifest follows the cut, so the 2x image is 20 x 40.
    EXPECT_EQ(trimmed["w"], 10);
    EXPECT_EQ(trimmed["h"], 20);
    const Image t1 = png(trimmed), t2 = png(trimmed, true);
    EXPECT_EQ(t1.width, 10);
    EXPECT_EQ(t1.height, 20);
    EXPECT_EQ(t2.width, 20);
    EXPECT_EQ(t2.height, 40);
    // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4. One pixel that
    // is not opaque would mean that some empty canvas survived.
    for (size_t i = 3; i < t2.rgba.size(); i += 4) ASSERT_EQ(t2.rgba[i], 255) << "only the bar is left";
    EXPECT_EQ(picture(m, "whole")["w"], 40);
    // The same source with different options must get different file names, or one picture would
    // overwrite the other.
    EXPECT_NE(picture(m, "whole")["png"], trimmed["png"]);
}

TEST_F(Bake, ProblemsNameTheirFileAndWriteNoManifest) {
    // Pairs a faulty table with the fragments its error message must contain. Matching fragments
    // instead of whole messages leaves room for other wording around them.
    struct Case {
        const char* table;
        std::vector<std::string> says;
    } cases[] = {
        {R"({"symbols": {"gone": {"picture": "art/nope.svg"}}})",
         {"symbols/bad.json: symbol \"gone\", child 1: missing file art/nope.svg"}},
        {R"({"symbols": {"x": {"frames": [{"children": [{"name": "elem", "picture": "art/half.svg", "tint": "red"}]}]}}})",
         {"symbols/bad.json: symbol \"x\", frame 1, child 1 \"elem\": tint must be"}},
        {R"({"symbols": {"x": {"children": [{"name": "a"}]}}})", {"needs exactly one of picture, symbol"}},
        {R"({"symbols": {"x": {"picture": "art/half.svg", "children": []}}})", {"symbol \"x\": needs exactly one of"}},
        {R"({"symbols": {"x": {"loopFrom": 3, "frames": [{"children": []}]}}})", {"loopFrom must be a frame number from 1 to 1"}},
        {R"({"symbols": {"a": {"symbol": "b"}, "b": {"symbol": "a"}}})", {"contains itself: a -> b -> a"}},
        {R"({"sounds": {"pop": "sounds/missing.ogg"}})", {"symbols/bad.json: sound \"pop\": missing file sounds/missing.ogg"}},
        {R"({"sounds": {"pop": "../pop.ogg"}})", {"must be an .ogg path inside assets/"}},
        {R"({"sounds": {"po p": "sounds/pop.ogg"}})", {"a sound name is letters, digits and _"}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so problems from earlier cases can't leak into the
        // next message.
        table("bad.json", Json::parse(c.table));
        try {
            run();
            // ADD_FAILURE records the failure and goes on, whereas FAIL would return from the test
            // and skip the remaining cases.
            ADD_FAILURE() << "baked: " << c.table;
        } catch (const BakeError& e) {
            const std::string msg = e.what();
            for (const auto& s : c.says) EXPECT_NE(msg.find(s), std::string::npos) << msg;
        }
        // The pack starts out empty and a case that passes leaves no manifest, so this holds for
        // the case at hand.
        EXPECT_FALSE(std::filesystem::exists(out / "manifest.json")) << c.table;
    }
}

TEST_F(Bake, EveryProblemIsReportedAtOnce) {
    table("a.json", Json::parse(R"({"symbols": {"one": {"picture": "art/no1.svg"}}})"));
    table("b.json", Json::parse(R"({"symbols": {"two": {"picture": "art/no2.svg"}, "one": {"picture": "art/half.svg"}}})"));
    try {
        run();
        FAIL() << "baked";
    } catch (const BakeError& e) {
        // Both pictures in these tables are missing as well, yet just the duplicate name is
        // reported, because definitions are checked before sources.
        EXPECT_EQ(e.problems().size(), 1u) << "a duplicate stops before pictures: " << e.what();
        EXPECT_NE(std::string(e.what()).find("symbols/b.json: symbol \"one\" is already defined in symbols/a.json"), std::string::npos);
    }
    table("b.json", Json::parse(R"({"symbols": {"two": {"picture": "art/no2.svg"}}})"));
    try {
        run();
        FAIL() << "baked";
    } catch (const BakeError& e) {
        // With the duplicate gone, both missing pictures arrive in one error, ordered by table
        // file: a.json, then b.json.
        ASSERT_EQ(e.problems().size(), 2u) << e.what();
        EXPECT_NE(e.problems()[0].find("symbols/a.json"), std::string::npos);
        EXPECT_NE(e.problems()[1].find("symbols/b.json"), std::string::npos);
    }
}

TEST_F(Bake, DanglingSymbolUseAndUnknownFontAreWarnings) {
    table("a.json", Json::parse(R"({"symbols": {"x": {"children": [{"symbol": "nobody"}, {"text": {"string": "a", "font": "fancy"}}]}}})"));
    const Report r = run();
    // The font warning comes first although the text is the second child, so the order of warnings
    // does not follow the order of children.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("font \"fancy\" is not in fonts.json"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("uses \"nobody\""), std::string::npos) << r.warnings[1];
    EXPECT_TRUE(std::filesystem::exists(out / "manifest.json"));
}

TEST_F(Bake, SecondBakeReusesAndAChangedSourceRedrawsOnlyItsPictures) {
    table("a.json", Json::parse(R"({"symbols": {
      "a": {"picture": "art/half.svg"}, "b": {"picture": "art/half.svg", "tint": "#000000"},
      "c": {"picture": "art/bar.svg"}, "d": {"picture": "twemoji:1f451"}}})"));
    Report first = run();
    // Four requests, four pictures: half.svg plain and tinted, the bar and the crown.
    EXPECT_EQ(first.pictures, 4u);
    EXPECT_EQ(first.rendered, 4u);
    const std::string manifest1 = slurp(out / "manifest.json");
    const std::string barFile = picture(manifest(), "c")["png"];

    Report again = run();
    // With unchanged sources nothing is drawn, all four are reused and the manifest keeps its
    // exact bytes.
    EXPECT_EQ(again.rendered, 0u);
    EXPECT_EQ(again.reused, 4u);
    EXPECT_EQ(slurp(out / "manifest.json"), manifest1);

    write("art/half.svg", svg(20, 10, R"(<rect width="10" height="10" fill="#00FF00"/>)"));
    Report changed = run();
    // half.svg feeds symbols a and b, so two pictures are redrawn; the bar and the crown are
    // untouched.
    EXPECT_EQ(changed.rendered, 2u);
    EXPECT_EQ(changed.removed, 4u) << "the old half.svg pictures at 1x and 2x, plain and tinted";
    EXPECT_EQ(picture(manifest(), "c")["png"], barFile);
    EXPECT_EQ(png(picture(manifest(), "a")).at(1, 1)[1], 255);

    // A picture whose file vanished from the pack is drawn again.
    std::filesystem::remove(out / barFile);
    // Deleting just the 1x file is enough to have the picture drawn again, and it comes back under
    // the same name.
    EXPECT_EQ(run().rendered, 1u);
    EXPECT_TRUE(std::filesystem::exists(out / barFile));
}

TEST_F(Bake, SameSourcesGiveTheSameBytesWhateverTheThreads) {
    Json symbols = Json::object();
    // Odd numbers use half.svg and even ones the crown, with widths 11 to 34 and hues 15 to 360,
    // so no two requests are equal and no work is shared.
    for (int i = 1; i <= 24; ++i)
        symbols["s" + std::to_string(i)] = Json{{"picture", i % 2 ? "art/half.svg" : "twemoji:1f451"}, {"w", 10 + i}, {"hue", i * 15}};
    table("a.json", Json{{"symbols", symbols}});
    run(1);
    // Copies the path before out is pointed at a second directory. The second bake needs an empty
    // pack; in the first one it would reuse the pictures instead of drawing them on 8 threads.
    const auto packOne = out;
    const std::string m1 = slurp(packOne / "manifest.json");
    std::map<std::string, std::string> files1;
    for (const auto& e : std::filesystem::directory_iterator(packOne / "img")) files1[e.path().filename()] = slurp(e.path());
    out = root / "pack-threads";
    run(8);
    EXPECT_EQ(slurp(out / "manifest.json"), m1);
    std::map<std::string, std::string> files8;
    for (const auto& e : std::filesystem::directory_iterator(out / "img")) files8[e.path().filename()] = slurp(e.path());
    // 24 pictures, each at 1x and 2x, make 48 files; comparing the maps checks names as well as
    // contents.
    EXPECT_EQ(files8.size(), 48u);
    EXPECT_TRUE(files8 == files1);
}

TEST_F(Bake, MissingFontFileIsAnError) {
    // Replaces the fonts.json from setup. The table has no symbols, so a listed font is checked
    // even when no text uses it.
    write("fonts.json", R"({"display": "/nowhere/Round.ttf"})");
    table("a.json", Json::parse(R"({"symbols": {}})"));
    try {
        run();
        FAIL() << "baked";
    } catch (const BakeError& e) {
        EXPECT_NE(std::string(e.what()).find("fonts.json: \"display\": missing file /nowhere/Round.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace glimmer::bake

namespace glimmer::bake {
namespace {

TEST_F(Bake, NamedTwemojiArtIsPutInAtBakeTimeWithItsColoursSwapped) {
    Sources src{assets, twemoji};
    // The recolour rule spells the colour in lower case while the drawing has #FFCC4D, so the
    // match must ignore case.
    std::string ours = R"x(<svg><g transform="scale(2)"><g data-twemoji="1f451" data-recolor="#ffcc4d=>#123456"/></g></svg>)x";
    std::string baked = expandTwemoji(ours, src);
    EXPECT_NE(baked.find(R"x(<circle cx="18" cy="18" r="18" fill="#123456"/>)x"), std::string::npos) << baked;
    EXPECT_EQ(baked.find("data-twemoji"), std::string::npos);
    // Input without a placeholder comes back unchanged, whereas a placeholder naming a drawing
    // that isn't there throws.
    EXPECT_EQ(expandTwemoji("<svg/>", src), "<svg/>");
    EXPECT_THROW(expandTwemoji(R"x(<g data-twemoji="9999"/>)x", src), std::runtime_error);
}

}  // namespace
}  // namespace glimmer::bake
