// Merging the symbol tables and reading picture references.
#include <gtest/gtest.h>

#include "BakeFixture.h"

namespace glimmer::bake {
namespace {

using testing::BakeTree;

::testing::AssertionResult failsWith(const std::function<void()>& f, const std::vector<std::string>& parts) {
    // A call passes only if it throws something derived from std::exception whose text holds each
    // of the parts, in any order. The first absent part is reported together with the whole
    // message. An exception of another type is not caught here and reaches gtest, which fails the
    // test.
    try {
        f();
    } catch (const std::exception& e) {
        const std::string msg = e.what();
        for (const auto& p : parts)
            if (msg.find(p) == std::string::npos)
                return ::testing::AssertionFailure() << "message lacks \"" << p << "\": " << msg;
        // An empty list of parts ends here too, so it would accept any std::exception.
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "did not fail";
}

// Each entry pairs a file name with its parsed JSON. The zoo table has no "sounds" key, so a file
// may leave a section out. symbolFile and soundFile lead from a merged name back to the file that
// defined it.
TEST(MergeTables, UnitesSymbolsAndSoundsOfEveryFile) {
    Library lib = mergeTables({
        {"symbols/ui.json", Json::parse(R"({"symbols": {"lockMc": {"picture": "twemoji:1f512"}}, "sounds": {"pop": "sounds/pop.ogg"}})")},
        {"symbols/zoo.json", Json::parse(R"({"symbols": {"frog": {"picture": "twemoji:1f438"}}})")},
    });
    EXPECT_EQ(lib.symbols.size(), 2u);
    EXPECT_EQ(lib.sounds.size(), 1u);
    EXPECT_EQ(lib.symbolFile.at("frog"), "symbols/zoo.json");
    EXPECT_EQ(lib.soundFile.at("pop"), "symbols/ui.json");
}

// Both clashes are gathered into one BakeError instead of stopping at the first. The later file
// takes the blame and the earlier one is named as the owner. The two closeBtns entries are
// identical, so equal definitions clash just as different ones do.
TEST(MergeTables, ANameDefinedTwiceNamesBothFiles) {
    const Json a = Json::parse(R"({"symbols": {"closeBtns": {}}, "sounds": {"pop": "sounds/a.ogg"}})");
    const Json b = Json::parse(R"({"symbols": {"closeBtns": {}}, "sounds": {"pop": "sounds/b.ogg"}})");
    try {
        mergeTables({{"symbols/ui.json", a}, {"symbols/dressup.json", b}});
        // Without this line a merge that throws nothing would leave the test green.
        FAIL() << "duplicates were accepted";
    } catch (const BakeError& e) {
        // An ASSERT, because the two lines below index into the list and must not run when it is
        // shorter.
        ASSERT_EQ(e.problems().size(), 2u);
        EXPECT_EQ(e.problems()[0], "symbols/dressup.json: sound \"pop\" is already defined in symbols/ui.json");
        EXPECT_EQ(e.problems()[1], "symbols/dressup.json: symbol \"closeBtns\" is already defined in symbols/ui.json");
    }
}

// The cases go inwards: the root, an unknown key, a section, then a text table. The last three
// break the table at different depths: an array in place of the rows, a string in place of a row,
// and a number in place of a text field.
TEST(MergeTables, RejectsTablesOfTheWrongShape) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({"symbol": {}})", "unknown key \"symbol\""},
        {R"({"symbols": []})", "\"symbols\" must be an object"},
        {R"({"tables": {"catalogue": []}})", "table \"catalogue\" must map rows to objects of text fields"},
        {R"({"tables": {"catalogue": {"1": "mirror"}}})", "table \"catalogue\" must map rows"},
        {R"({"tables": {"catalogue": {"1": {"sound": 7}}}})", "table \"catalogue\" must map rows"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(failsWith([&] { mergeTables({{"symbols/x.json", Json::parse(c.json)}}); }, {"symbols/x.json", c.says}))
            << c.json;
}

// The lookups go table, row, field. The second half merges the same JSON under two file names: the
// clash is on the table's name, and identical content does not excuse it.
TEST(MergeTables, TextTablesAreNamedOnceAcrossFiles) {
    const Json a = Json::parse(R"({"tables": {"catalogue": {"1": {"sound": "mirror", "praise": "wow"}}}})");
    Library lib = mergeTables({{"symbols/catalogue.json", a}});
    EXPECT_EQ(lib.tables["catalogue"]["1"]["praise"], "wow");
    EXPECT_EQ(lib.tableFile.at("catalogue"), "symbols/catalogue.json");
    EXPECT_TRUE(failsWith([&] { mergeTables({{"symbols/catalogue.json", a}, {"symbols/z.json", a}}); },
                          {"symbols/z.json: table \"catalogue\" is already defined in symbols/catalogue.json"}));
}

class LoadLibrary : public BakeTree {};

// notes.txt is not JSON, so the first load can succeed only if files of other kinds are passed
// over. The broken table is written after that load, because a single bad file makes the whole
// load fail.
TEST_F(LoadLibrary, ReadsEveryTableAndNamesABrokenOne) {
    write("symbols/a.json", R"({"symbols": {"one": {"picture": "art/a.svg"}}})");
    write("symbols/b.json", R"({"sounds": {"two": "sounds/two.ogg"}})");
    write("symbols/notes.txt", "not a table");
    Library lib = loadLibrary(assets);
    EXPECT_TRUE(lib.symbols.contains("one"));
    EXPECT_TRUE(lib.sounds.contains("two"));
    write("symbols/c.json", R"({"symbols": {"three": )");
    EXPECT_TRUE(failsWith([&] { loadLibrary(assets); }, {"symbols/c.json", "not valid JSON"}));
}

// Options may stand beside the reference or inside a picture object, and they are merged one by
// one. In b the inner w of 50 beats the outer 80, while h is absent inside and so the outer 90
// still counts.
TEST(PictureRequest, ReadsBothFormsAndTheObjectWins) {
    PictureRequest a = parsePicture(Json::parse(R"({"picture": "twemoji:1f451", "w": 120, "tint": "#6B5B95"})"));
    EXPECT_EQ(a.src, "twemoji:1f451");
    // The sizes are optional values, so w must be known to be set before it is dereferenced.
    ASSERT_TRUE(a.w);
    EXPECT_EQ(*a.w, 120);
    EXPECT_FALSE(a.h);
    EXPECT_EQ(a.tint, 0x6B5B95u);
    PictureRequest b = parsePicture(Json::parse(R"({"picture": {"src": "art/x.svg", "w": 50, "hue": 150, "trim": true}, "w": 80, "h": 90})"));
    EXPECT_EQ(*b.w, 50);
    EXPECT_EQ(*b.h, 90);
    EXPECT_EQ(b.hue, 150);
    EXPECT_TRUE(b.trim);
}

// The key is built from the meaning of a request, not its spelling. 120 and 120.0 are the same
// width, a hue of 510 is 510 - 360 = 150, and 360 is no turn at all. A black tint is still a tint,
// so the number 0 cannot double as "no tint".
TEST(PictureRequest, EqualRequestsShareOneKey) {
    auto key = [](const char* j) { return parsePicture(Json::parse(j)).key(); };
    EXPECT_EQ(key(R"({"picture": "twemoji:1f451", "w": 120})"), key(R"({"picture": {"src": "twemoji:1f451", "w": 120.0}})"));
    EXPECT_EQ(key(R"({"picture": "twemoji:1f451", "hue": 510})"), key(R"({"picture": "twemoji:1f451", "hue": 150})"));
    EXPECT_EQ(key(R"({"picture": "twemoji:1f451", "hue": 360})"), key(R"({"picture": "twemoji:1f451"})"));
    EXPECT_NE(key(R"({"picture": "twemoji:1f451", "w": 120})"), key(R"({"picture": "twemoji:1f451", "h": 120})"));
    EXPECT_NE(key(R"({"picture": "twemoji:1f451"})"), key(R"({"picture": "twemoji:1f451", "trim": true})"));
    EXPECT_NE(key(R"({"picture": "twemoji:1f451", "tint": "#000000"})"), key(R"({"picture": "twemoji:1f451"})"));
}

// Types are checked strictly: a hue in quotes and a trim of 1 are refused, not converted. A width
// must be above zero, a tint needs six hex digits ("#12345" has five), and an unknown option such
// as scale is an error.
TEST(PictureRequest, RejectsBadOptions) {
    const char* bad[] = {
        R"({"picture": 3})",
        R"({"picture": {"w": 3}})",
        R"({"picture": ""})",
        R"({"picture": "twemoji:1f451", "w": 0})",
        R"({"picture": "twemoji:1f451", "w": "big"})",
        R"({"picture": "twemoji:1f451", "tint": "purple"})",
        R"({"picture": "twemoji:1f451", "tint": "#12345"})",
        R"({"picture": "twemoji:1f451", "hue": "150"})",
        R"({"picture": "twemoji:1f451", "trim": 1})",
        R"({"picture": {"src": "twemoji:1f451", "scale": 2}})",
    };
    for (const char* j : bad) EXPECT_THROW(parsePicture(Json::parse(j)), std::invalid_argument) << j;
}

class ResolveSource : public BakeTree {};

TEST_F(ResolveSource, FindsOurArtAndTwemojiFiles) {
    write("art/items/a.svg", testing::svg(4, 4, ""));
    // The third argument picks the directory to write into; without it the file lands under
    // assets, where the first lookup below finds it.
    write("1f451.svg", testing::svg(4, 4, ""), twemoji);
    const Sources s{assets, twemoji};
    EXPECT_EQ(resolveSource("art/items/a.svg", s), assets / "art/items/a.svg");
    // The prefix is cut off and ".svg" is added to the rest, so the name maps to one file directly
    // in the twemoji directory.
    EXPECT_EQ(resolveSource("twemoji:1f451", s), twemoji / "1f451.svg");
    EXPECT_TRUE(failsWith([&] { resolveSource("art/items/b.svg", s); }, {"missing file art/items/b.svg"}));
    EXPECT_TRUE(failsWith([&] { resolveSource("twemoji:1f452", s); }, {"1f452.svg"}));
}

// References are judged by their spelling before any file is used. "art/../art/a.svg" and
// "./art/a.svg" both lead to the file written here, and are refused all the same. Upper-case hex
// digits in a twemoji name are refused too.
TEST_F(ResolveSource, RefusesReferencesThatLeaveTheTree) {
    write("art/a.svg", testing::svg(4, 4, ""));
    const Sources s{assets, twemoji};
    for (const char* ref : {"../assets/art/a.svg", "art/../art/a.svg", "/etc/a.svg", "art/a.png", "art\\a.svg",
                            "twemoji:../../etc/passwd", "twemoji:1F451", "twemoji:", "./art/a.svg"})
        EXPECT_THROW(resolveSource(ref, s), std::invalid_argument) << ref;
}

TEST_F(ResolveSource, RefusesALinkThatLeadsOutOfTheTree) {
    write("outside.svg", testing::svg(4, 4, ""), root);
    // create_symlink does not make parent directories, so art must exist first.
    std::filesystem::create_directories(assets / "art");
    std::filesystem::create_symlink(root / "outside.svg", assets / "art/inside.svg");
    // The spelling of this reference is fine and its target exists, so a check of the text alone
    // would let it through. The link has to be followed and its real location compared with the
    // tree.
    EXPECT_THROW(resolveSource("art/inside.svg", Sources{assets, twemoji}), std::invalid_argument);
}

// Nothing is written to this twemoji directory, so the lookup fails, and the message has to carry
// the install command and not just the absent file's name.
TEST_F(ResolveSource, MissingTwemojiSaysHowToInstallIt) {
    const Sources s{assets, root / "node_modules/@twemoji/svg"};
    EXPECT_TRUE(failsWith([&] { resolveSource("twemoji:1f451", s); }, {"run npm ci --prefix assets"}));
}

}  // namespace
}  // namespace glimmer::bake
