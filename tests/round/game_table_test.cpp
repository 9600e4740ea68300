// Every entry of the table of games has all its parts: a class the round can start, a caption
// frame of its own, its spoken instruction, a toggle and a label on the selection panel, and a
// selection flag in the player's store.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "RoundFixture.h"
#include "game/minigames/gameRegistry.h"
#include "game/minigames/miniGame.h"
#include "shared/gameTable.h"

namespace testing_round {
namespace {

class GameTable : public RoundTest {};

// Each entry is checked twice: first its parts in the library and the store, then live, in a
// restarted app whose round holds that game alone.
TEST_F(GameTable, EveryGameHasEachOfItsParts) {
    ASSERT_FALSE(gameTable::all().empty());
    // Loose copies of both screens, made straight from the library, show the parts without any
    // screen being opened.
    auto chose = runtime->library().create("choseGameScreen");
    auto* pannel = chose->clip("pannel");
    ASSERT_NE(pannel, nullptr);
    auto frameClip = runtime->library().create("gameScreen");
    auto* texts = frameClip->clip("texts");
    ASSERT_NE(texts, nullptr);
    // Both sets look for duplicates: insert().second is false when an earlier entry has already
    // used the same frame or key.
    std::set<int> frames;
    std::set<std::string_view> keys;
    for (const GameInfo& g : gameTable::all()) {
        const std::string name(g.name);
        SCOPED_TRACE(name);
        // For "matching" this asks for the clips "matching" and "matchingTxt".
        for (const std::string& part : {name, name + "Txt"}) {
            auto* c = pannel->clip(part);
            ASSERT_NE(c, nullptr) << "no selection " << part;
            EXPECT_EQ(c->totalFrames(), 2) << part << " shows on and off";
        }
        EXPECT_TRUE(frames.insert(g.textsFrame).second) << "a caption frame of its own";
        EXPECT_GE(g.textsFrame, 1);
        EXPECT_LE(g.textsFrame, texts->totalFrames());
        // An entry may have no spoken instruction; then neither the sound file here nor its
        // playing further down is asked for.
        if (!g.instruction.empty()) {
            EXPECT_TRUE(runtime->library().soundPath(std::string(g.instruction))) << g.instruction;
        }
        EXPECT_TRUE(keys.insert(g.key).second) << "a store key of its own";
        // Exactly one: a count of 0 would be a key the store lacks, 2 a key listed twice.
        EXPECT_EQ(std::count(PlayerData::KEYS.begin(), PlayerData::KEYS.end(), std::string(g.key)), 1);
        ASSERT_NE(DocumentClass::myCookie->gameFlag(name), nullptr);

        // Started by the round, it shows its caption and says its instruction.
        restart();
        // Only sounds recorded from here on are searched, so one played earlier cannot pass for
        // this game's instruction.
        size_t mark = sound->records().size();
        startRound({name});
        ASSERT_EQ(round()->currentGameName(), name);
        ASSERT_NE(round()->currentGame(), nullptr);
        auto* shown = round()->currentGame()->gameScreen()->clip("texts");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->currentFrame(), g.textsFrame);
        if (!g.instruction.empty()) {
            bool said = false;
            for (size_t i = mark; i < sound->records().size(); ++i)
                said = said || (sound->records()[i].op == "play" && sound->records()[i].name == g.instruction);
            EXPECT_TRUE(said) << "instruction " << g.instruction;
        }
    }
}

TEST_F(GameTable, ThePlayerStoreKeepsItsThirteenKeys) {
    const std::set<std::string> keys(PlayerData::KEYS.begin(), PlayerData::KEYS.end());
    EXPECT_EQ(keys, (std::set<std::string>{"nextAchiv", "tutorialShow", "matching", "shapes", "numbers", "difference",
                                           "puzzle", "letters", "memory", "logic", "achievements", "box", "math"}));
    // A set swallows duplicates, so equal sizes prove that no key is listed twice.
    EXPECT_EQ(keys.size(), PlayerData::KEYS.size());
}

TEST_F(GameTable, ANameOutsideTheTableIsNoGame) {
    // Near misses: "nextAchiv" is a key of the store but no game, and "Matching" shows that case
    // counts.
    for (const char* n : {"", "all", "nextAchiv", "Matching", "kite"}) {
        EXPECT_EQ(gameTable::find(n), nullptr) << n;
        EXPECT_EQ(gameRegistry::find(n), nullptr) << n;
        EXPECT_EQ(DocumentClass::myCookie->gameFlag(n), nullptr) << n;
    }
}

// A scenario that switches games off names the games it keeps ("# games on: box math"), so a new
// game, on by default, cannot slip into its round unnoticed.
TEST(GameTableScripts, EachScenarioKeepsExactlyTheGamesItNames) {
    const std::filesystem::path dir = std::filesystem::path(GLIMMER_TEST_SOURCE_DIR) / "tests" / "e2e";
    // Counts the scenarios that toggle a game, so that the test cannot pass by finding none to
    // check.
    int scenarios = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (file.path().extension() != ".script") continue;
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path());
        // Begins with every game on and replays the script's taps on it, while named collects what
        // the script declares.
        std::set<std::string> on(gameTable::names().begin(), gameTable::names().end()), named;
        bool toggled = false, declared = false, played = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# games on:", 0) == 0) {
                declared = true;
                // The prefix is 11 characters long; the rest of the line is split at blanks into
                // names.
                std::istringstream words(line.substr(11));
                for (std::string w; words >> w;) named.insert(w);
            }
            // After play is pressed the selection is settled, so later steps are passed over. The
            // declaration is looked for above this line and so may stand anywhere in the script.
            if (played) continue;
            // Without a '#' find() gives npos and substr() keeps the whole line; otherwise the
            // remark is cut off, and then the blanks before it.
            std::string step = line.substr(0, line.find('#'));
            while (!step.empty() && std::isspace(static_cast<unsigned char>(step.back()))) step.pop_back();
            if (step == "tap pannel.playBtn") played = true;
            const std::string toggle = "tap pannel.";
            // Other taps on the panel, such as the one on playBtn, share the prefix; the table
            // lookup leaves them out.
            if (step.rfind(toggle, 0) == 0 && gameTable::find(step.substr(toggle.size()))) {
                std::string g = step.substr(toggle.size());
                // A tap flips the game: erase() returns 0 when it was already off, and then it is
                // switched on again. Two taps on "box" leave it as it was.
                if (!on.erase(g)) on.insert(g);
                toggled = true;
            }
        }
        // A script that touches no toggle plays with the default selection and needs no
        // declaration.
        if (!toggled) continue;
        ++scenarios;
        EXPECT_TRUE(declared) << "switches games off without naming those it keeps";
        EXPECT_EQ(on, named);
    }
    EXPECT_GT(scenarios, 0);
}

}  // namespace
}  // namespace testing_round
