// Every picture, clip and sound the game names, asked of the baked library as the game asks:
// each resolves, with the children and frames the screens and games rely on.
#include <fstream>
#include <set>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "AppFixture.h"
#include "shared/Catalogue.h"
#include "shared/gameConfig.h"
#include "shared/gameTable.h"

using namespace testing_app;

namespace {

// These stems build both the item names, such as hair1, and the chooser's button names, such as
// hairBtn.
const std::vector<std::string> kCategories = {"hair", "dress", "shoe",   "pet",  "ponie", "magic",
                                              "wand", "castle", "ground", "skie", "tiara"};
const std::vector<std::string>& kGames = gameTable::names();

// Both ends are included: ("piece", 1, 5) gives piece1 to piece5. A start above the end gives an
// empty list.
std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(stem + std::to_string(i));
    return v;
}

// Works on a bare Runtime holding the baked library, with no app launched, so each symbol is
// examined as the library creates it. The runtime is renewed for each test, and a clip moved to
// another frame in one test does not affect the next.
class Inventory : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<Runtime>();
        runtime->setLibrary(bakedLibrary());
    }
    Library& lib() { return runtime->library(); }
    ClipPtr make(const std::string& name) {
        // A missing name is reported without ending the test. The library then hands back an empty
        // clip, as AMissingNameIsHarmless checks, so callers can use the result without a null
        // test.
        EXPECT_TRUE(lib().has(name)) << name;
        return lib().create(name);
    }
    // A named descendant on the clip's current frame ("pannel.playBtn" walks down by names).
    static DisplayObject* at(Clip& c, const std::string& path) {
        // Walks one name per turn. For "pannel.playBtn" the dot is at 6, so the first part is
        // "pannel" and the next search starts at 7; there is no further dot, so "playBtn" is the
        // last part.
        DisplayObject* o = &c;
        size_t s = 0;
        while (o && s <= path.size()) {
            size_t d = path.find('.', s);
            std::string part = path.substr(s, d == std::string::npos ? std::string::npos : d - s);
            auto* k = dynamic_cast<Container*>(o);
            // A step that is missing, or that is no Container while names are still left, turns
            // the result to null, which ends the loop and is returned.
            o = k ? k->find(part) : nullptr;
            // Must come before the next start is worked out: npos + 1 wraps to 0 and the walk
            // would begin the path again.
            if (d == std::string::npos) break;
            s = d + 1;
        }
        return o;
    }
    void expectChildren(const std::string& symbol, const std::vector<std::string>& paths) {
        // Held for the whole loop, because at() returns bare pointers into this clip.
        auto c = make(symbol);
        for (auto& p : paths) EXPECT_NE(at(*c, p), nullptr) << symbol << " lacks " << p;
    }
    void expectFrames(Clip* c, int frames, const std::string& what) {
        // Callers pass the result of a lookup or cast straight in. A null is reported here with
        // its name and never dereferenced, though the calling test goes on.
        ASSERT_NE(c, nullptr) << what;
        EXPECT_EQ(c->totalFrames(), frames) << what;
    }
    std::unique_ptr<Runtime> runtime;
};

TEST_F(Inventory, CatalogueFormsOfTheThirtyItems) {
    for (int n = 1; n <= 30; ++n) {
        auto elem = make("shapesElem" + std::to_string(n));
        EXPECT_EQ(elem->totalFrames(), 2) << n;
        for (auto* part : {"elem", "elemBg", "hit"}) EXPECT_NE(elem->child(part), nullptr) << n << " " << part;
        // The temporary clip lives until the end of the full statement, so its child can still be
        // tested here.
        EXPECT_NE(make("shapesShadow" + std::to_string(n))->child("hit"), nullptr) << n;
        EXPECT_GT(make("differenceElem" + std::to_string(n))->numChildren(), 0) << n;
        EXPECT_EQ(make("memoryCard" + std::to_string(n))->totalFrames(), 2) << n;
    }
    for (auto& name : numbered("lettersElem", 1, 21)) EXPECT_GT(make(name)->numChildren(), 0) << name;
}

TEST_F(Inventory, DotPicturesAndPuzzlesOfEveryItem) {
    auto dots = make("numbersScreen");
    auto puzzle = make("puzzleGameScreen");
    // Both clips must have exactly one frame for each of the thirty items, because the loop below
    // moves them together by item number.
    ASSERT_EQ(dots->totalFrames(), 30);
    ASSERT_EQ(puzzle->totalFrames(), 30);
    for (int f = 1; f <= 30; ++f) {
        dots->gotoAndStop(f);
        EXPECT_NE(dots->child("elem"), nullptr) << f;
        int k = 0;
        while (dots->child("number" + std::to_string(k + 1))) ++k;
        // Only "_1" to "_14" are spoken, and a picture needs some dots.
        EXPECT_GE(k, 3) << f;
        EXPECT_LE(k, 14) << f;
        // Looked up again on every frame, since each picture has its own dots.
        auto* dot = dots->clip("number1");
        ASSERT_NE(dot, nullptr) << f;
        EXPECT_EQ(dot->totalFrames(), 2) << f;
        EXPECT_NE(dot->child("anim"), nullptr) << f;
        puzzle->gotoAndStop(f);
        for (auto& p : numbered("piece", 1, 5)) EXPECT_NE(puzzle->child(p), nullptr) << f << " " << p;
        EXPECT_NE(puzzle->child("elem"), nullptr) << f;
    }
}

TEST_F(Inventory, GameFrameCaptionsAndLetters) {
    auto screen = make("gameScreen");
    EXPECT_NE(screen->child("closeBtn"), nullptr);
    auto* texts = screen->clip("texts");
    expectFrames(texts, 10, "gameScreen.texts");
    for (int k = 1; k <= 10; ++k) {
        texts->gotoAndStop(k);
        if (k != 7) {
            EXPECT_EQ(texts->child("letters"), nullptr) << "the letter tile shows on frame " << k;
        }
    }
    // The loop has left the clip on frame 10, so it must go back to 7 before the tile is fetched;
    // on the other frames the lookup gives null.
    texts->gotoAndStop(7);
    auto* letters = texts->clip("letters");
    expectFrames(letters, 14, "texts.letters on frame 7");
    int frame = 0;
    // The order of this list is the expected frame order: m must be on frame 1, g on 2, and q on
    // 14.
    for (auto* l : {"m", "g", "s", "t", "c", "r", "p", "j", "d", "l", "f", "u", "h", "q"})
        EXPECT_EQ(letters->frameOfLabel(l), ++frame) << l;
    auto math = make("mathSymbol");
    expectFrames(math.get(), 14, "mathSymbol");
    for (int n = 1; n <= math->totalFrames(); ++n) {
        math->gotoAndStop(n);
        std::vector<std::string> shown;
        for (auto& c : math->children())
            if (auto* t = dynamic_cast<TextField*>(c.get())) shown.push_back(t->text());
        // Comparing the whole list demands exactly one text field among the direct children,
        // showing the frame's own number: frame 12 must give just "12". A second field fails as
        // surely as a wrong digit.
        EXPECT_EQ(shown, std::vector<std::string>{std::to_string(n)}) << "mathSymbol frame " << n;
    }
    auto box = make("boxObject");
    expectFrames(box.get(), 2, "boxObject");
    EXPECT_EQ(box->frameOfLabel("open"), 1);
    EXPECT_EQ(box->frameOfLabel("close"), 2);
    for (auto* s : {"plusSymbol", "equalSymbol", "closeBtns"}) EXPECT_GT(make(s)->numChildren(), 0) << s;
    for (auto& p : numbered("bubbleParticle", 1, 4)) {
        auto particle = make(p);
        EXPECT_GT(particle->numChildren(), 0) << p;
        EXPECT_EQ(particle->totalFrames(), 1) << p;
    }
}

TEST_F(Inventory, FairyAndReward) {
    auto zana = make("zana");
    auto* anim = zana->clip("anim");
    ASSERT_NE(anim, nullptr);
    expectFrames(anim->clip("maini"), 5, "zana.anim.maini");
    auto* gura = anim->clip("gura");
    ASSERT_NE(gura, nullptr);
    // Three frames or more leave at least two open mouths to alternate between once frame 1 is
    // skipped.
    ASSERT_GE(gura->totalFrames(), 3);
    // Talking loops over the open mouths: past the last frame comes frame 2, never the closed one.
    gura->gotoAndPlay(gura->totalFrames());
    // Steps this clip alone by one frame from its last, so the result depends on its own looping
    // and not on the runtime's clock.
    gura->advanceFrame();
    EXPECT_EQ(gura->currentFrame(), 2);
    expectChildren("achievementsScreen", {"achiv", "closeBtn", "greatTxt", "botTxt"});
    // The child is called closeBtn but must be an instance of the symbol closeBtns. The screen
    // made here lives until the statement ends, which keeps the returned pointer valid.
    EXPECT_EQ(dynamic_cast<Clip*>(at(*make("achievementsScreen"), "closeBtn"))->symbolName(), "closeBtns");
}

TEST_F(Inventory, MenusAndScreens) {
    expectChildren("introScreenArt", {"choseGameBtn", "soundBtn", "raze"});
    expectFrames(make("introScreenArt")->clip("soundBtn"), 2, "intro soundBtn");
    std::vector<std::string> panel = {"pannel.playBtn", "pannel.homeBtn"};
    for (auto& g : kGames) {
        // Every game needs two entries on the panel: its picture under the game's own name and a
        // caption with "Txt" added.
        panel.push_back("pannel." + g);
        panel.push_back("pannel." + g + "Txt");
    }
    expectChildren("choseGameScreen", panel);
    auto chose = make("choseGameScreen");
    for (auto& g : kGames) {
        // Both the picture and its caption need two frames, as the panel shows a game's chosen
        // state by frame. A path that leads nowhere casts to null, which expectFrames reports.
        expectFrames(dynamic_cast<Clip*>(at(*chose, "pannel." + g)), 2, g);
        expectFrames(dynamic_cast<Clip*>(at(*chose, "pannel." + g + "Txt")), 2, g + "Txt");
    }
    expectChildren("preGameScreenArt", {"playBtn", "closeBtn", "soundBtn", "saveBtn", "moreGamesBtn", "iconBtn",
                                        "myTutorialScreen", "tutorialPannel", "tutorialPannel.closeBtnTut"});
    auto pre = make("preGameScreenArt");
    expectFrames(pre->clip("soundBtn"), 2, "pre-game soundBtn");
    // Pairs the name a child has on the screen with the symbol it must be made from; the two
    // differ here. The first pair spells out its type so that the second can be given in plain
    // braces.
    for (auto [path, symbol] : {std::pair{"moreGamesBtn", "moreGamesBtnnnn"}, {"myTutorialScreen", "myTutorial"}}) {
        auto* c = dynamic_cast<Clip*>(at(*pre, path));
        ASSERT_NE(c, nullptr) << path;
        EXPECT_EQ(c->symbolName(), symbol) << path;
    }
    expectChildren("quitConfirmScreen", {"yesBtn", "noBtn"});
    for (auto* s : {"moreGamesBtnnnn", "myTutorial", "savingPannel", "gotoMarketSymbol_315"})
        EXPECT_GT(make(s)->numChildren(), 0) << s;
}

TEST_F(Inventory, DressUpItemsSceneAndChooser) {
    auto holder = make("decorationHolder");
    for (auto& cat : kCategories) {
        // Pets run to 16 while the other categories stop at 15. An item added to the art needs its
        // count raised here as well.
        int count = cat == "pet" ? 16 : 15;
        for (auto& item : numbered(cat, 1, count)) {
            EXPECT_GT(make(item)->numChildren(), 0) << item;
            // All items are direct children of the one scene clip on its first frame, so the same
            // name serves for the library symbol and for its place in the scene.
            EXPECT_NE(holder->child(item), nullptr) << "decorationHolder lacks " << item;
        }
        // The number just past the end must be absent, hair16 or pet17 for instance, so the counts
        // above are exact and not mere minimums.
        EXPECT_FALSE(lib().has(cat + std::to_string(count + 1))) << cat;
    }
    std::vector<std::string> chooser = {"categoriesSlider", "subCategorySlider", "subCategorySliderPannel", "mainSlider",
                                        "sliderBtn"};
    for (auto& cat : kCategories) chooser.push_back("categoriesSlider." + cat + "Btn");
    expectChildren("decorationSliderArt", chooser);
    for (auto* s : {"clearCategory", "lockMc", "sliderFill"}) EXPECT_GT(make(s)->numChildren(), 0) << s;
}

TEST_F(Inventory, CrossPromotionPictures) {
    for (auto* s : {"precache_button_background", "precache_playbutton_background", "default_img", "default_banner",
                    "close_button", "new_ribbon", "loader_class"})
        EXPECT_GT(make(s)->numChildren(), 0) << s;
    // The panel lays its pictures out at these sizes.
    for (auto [name, w, h] : {std::tuple{"default_img", 140.0, 140.0}, {"default_banner", 903.0, 192.0}}) {
        Rect b = make(name)->bounds();
        // Half a unit of tolerance either way: a width from 139.5 to 140.5 passes for default_img.
        EXPECT_NEAR(b.w, w, 0.5) << name;
        EXPECT_NEAR(b.h, h, 0.5) << name;
    }
}

TEST_F(Inventory, EverySoundTheGameNames) {
    std::vector<std::string> sounds = {"ingameSound", "butonchecklist", "butoninterfata", "flipCardMp3", "puzzleGoodMp3",
                                       "aplauzeMp3", "choosethegamesyoulike", "differenceMp3", "shapesMp3",
                                       "matchingMp3", "numbersMp3", "memoryMp3", "logicMp3", "puzzleMp3",
                                       "attentionGame", "mathGameMp3", "wrongMp31", "wrongMp32"};
    // The letter goes between stem and ending, so m gives "lettersmMp3".
    for (auto* l : {"m", "g", "s", "t", "c", "r", "p", "j", "d", "l", "f", "u", "h", "q"})
        sounds.push_back(std::string("letters") + l + "Mp3");
    for (auto& c : numbered("congratz", 1, 12)) sounds.push_back(c);
    for (auto& n : numbered("_", 1, 14)) sounds.push_back(n);
    for (auto* w : {"mirror", "gown", "shoe", "tiara", "castle", "ring", "purse", "jewelry_box", "diary", "lipstick",
                    "perfumebottle", "frog", "cariage", "umbrella", "fan", "hourglass", "throne", "gloves", "closet",
                    "mask", "hairbrush", "puddle", "dress", "quiver", "cake", "tea_pot", "pony", "bow", "butterfly",
                    "skirt"})
        sounds.push_back(w);
    for (auto* w : {"wowamagicalmirror", "fabulousagown", "wowbeautifylshoes", "wowatiara", "greatacastle",
                    "greataring", "wowapurse", "greatajewelrybox", "perfectadiary", "greatalipstick", "fantasticafrog",
                    "greatcacaridge", "fabulousanumbrella", "astonishingafan", "wowanhourglass", "wowathrone",
                    "fabulousapairofgloves", "greatacloset", "fantasticamask", "greatahairbrush", "greatapudel",
                    "greatadress", "greataquiver", "greatacake", "greatatea_pot", "greatapony", "greatabow",
                    "greatabutterfly", "greataskirt"})
        sounds.push_back(w);
    std::set<std::string> unique(sounds.begin(), sounds.end());
    // The groups above add up to 18 + 14 + 12 + 14 + 30 + 29 = 117. A name listed twice would
    // collapse in the set and lower the figure, so this also guards the list itself.
    EXPECT_EQ(unique.size(), 117u);
    for (auto& s : unique) {
        auto path = lib().soundPath(s);
        // Has to be fatal, because the next line dereferences the optional. The first name without
        // a path therefore ends the test.
        ASSERT_TRUE(path.has_value()) << s;
        EXPECT_TRUE(std::filesystem::exists(*path)) << *path;
    }
}

TEST_F(Inventory, AMissingNameIsHarmless) {
    // Empties the history first, so that the count at the end covers only what this test does.
    Trace::get().clearHistory();
    auto none = lib().create("hair99");
    EXPECT_EQ(none->numChildren(), 0);
    EXPECT_FALSE(lib().soundPath("noSuchSound").has_value());
    none->gotoAndStop(3);
    none->play();
    runtime->advanceFrames(2);
    // Creating the clip, asking for the sound, playing and two frames together may leave just one
    // entry, so a missing name does not flood the trace.
    EXPECT_EQ(Trace::get().history().size(), 1u);
}

}  // namespace

namespace {

// The games hear each item's name and praise as the catalogue the pack is baked from says them.
TEST_F(Inventory, TheGamesReadTheBakedCatalogue) {
    for (int k = 1; k <= gameConfig::shapesLevels; ++k) {
        // Checked before the comparisons, because two empty strings would also compare equal.
        EXPECT_FALSE(catalogueSays(k, "sound").empty()) << k;
        EXPECT_EQ(Catalogue::sound(k), catalogueSays(k, "sound")) << k;
        EXPECT_EQ(Catalogue::praise(k), catalogueSays(k, "praise")) << k;
        EXPECT_TRUE(lib().soundPath(Catalogue::praise(k)).has_value()) << k;
    }
    // The neighbours on both sides of the valid range 1 to shapesLevels must give empty strings,
    // not another item's words.
    for (int k : {0, gameConfig::shapesLevels + 1}) {
        EXPECT_EQ(Catalogue::sound(k), "") << k;
        EXPECT_EQ(Catalogue::praise(k), "") << k;
    }
}

}  // namespace
