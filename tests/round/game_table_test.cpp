// Every entry of the table of games has all its parts: a class the round can start, a caption
// frame of its own, its spoken instruction, a toggle and a label on the selection panel, and a
// selection flag in the player's store.
#include <set>

#include "RoundFixture.h"
#include "game/minigames/gameRegistry.h"
#include "game/minigames/miniGame.h"
#include "shared/gameTable.h"

namespace testing_round {
namespace {

class GameTable : public RoundTest {};

TEST_F(GameTable, EveryGameHasEachOfItsParts) {
    ASSERT_FALSE(gameTable::all().empty());
    auto chose = runtime->library().create("choseGameScreen");
    auto* pannel = chose->clip("pannel");
    ASSERT_NE(pannel, nullptr);
    auto frameClip = runtime->library().create("gameScreen");
    auto* texts = frameClip->clip("texts");
    ASSERT_NE(texts, nullptr);
    std::set<int> frames;
    std::set<std::string_view> keys;
    for (const GameInfo& g : gameTable::all()) {
        const std::string name(g.name);
        SCOPED_TRACE(name);
        for (const std::string& part : {name, name + "Txt"}) {
            auto* c = pannel->clip(part);
            ASSERT_NE(c, nullptr) << "no selection " << part;
            EXPECT_EQ(c->totalFrames(), 2) << part << " shows on and off";
        }
        EXPECT_TRUE(frames.insert(g.textsFrame).second) << "a caption frame of its own";
        EXPECT_GE(g.textsFrame, 1);
        EXPECT_LE(g.textsFrame, texts->totalFrames());
        if (!g.instruction.empty()) EXPECT_TRUE(runtime->library().soundPath(std::string(g.instruction))) << g.instruction;
        EXPECT_TRUE(keys.insert(g.key).second) << "a store key of its own";
        EXPECT_EQ(std::count(PlayerData::KEYS.begin(), PlayerData::KEYS.end(), std::string(g.key)), 1);
        ASSERT_NE(DocumentClass::myCookie->gameFlag(name), nullptr);

        // Started by the round, it shows its caption and says its instruction.
        restart();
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
    EXPECT_EQ(keys.size(), PlayerData::KEYS.size());
}

TEST_F(GameTable, ANameOutsideTheTableIsNoGame) {
    for (const char* n : {"", "all", "nextAchiv", "Matching", "kite"}) {
        EXPECT_EQ(gameTable::find(n), nullptr) << n;
        EXPECT_EQ(gameRegistry::find(n), nullptr) << n;
        EXPECT_EQ(DocumentClass::myCookie->gameFlag(n), nullptr) << n;
    }
}

}  // namespace
}  // namespace testing_round
