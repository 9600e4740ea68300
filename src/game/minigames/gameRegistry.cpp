#include "game/minigames/gameRegistry.h"

#include "game/minigames/puzzleGame.h"
#include "game/minigames/memoryGame.h"
#include "game/minigames/numbersGame.h"
#include "game/minigames/boxGame.h"
#include "game/minigames/differenceGame.h"
#include "game/minigames/lettersGame.h"
#include "game/minigames/logicGame.h"
#include "game/minigames/mathGame.h"
#include "game/minigames/shapesGame.h"
#include "game/minigames/matchingGame.h"

// One include and one line per game.

namespace {
template <class G>
std::shared_ptr<miniGame> makeGame(miniGame::Callback done, miniGame::ZanaAction zana, miniGame::Callback close) {
    return std::make_shared<G>(std::move(done), std::move(zana), std::move(close));
}

const std::vector<GameEntry>& entries() {
    static const std::vector<GameEntry> table = {
        {"memory", 5, "memoryMp3", makeGame<memoryGame>},
        {"puzzle", 8, "puzzleMp3", makeGame<puzzleGame>},
        {"numbers", 4, "numbersMp3", makeGame<numbersGame>},
        {"shapes", 2, "shapesMp3", makeGame<shapesGame>},
        {"matching", 3, "matchingMp3", makeGame<matchingGame>},
        {"difference", 1, "differenceMp3", makeGame<differenceGame>},
        {"letters", 7, "", makeGame<lettersGame>},  // prompt: "letters" + letter + "Mp3"
        {"logic", 6, "logicMp3", makeGame<logicGame>},
        {"box", 9, "attentionGame", makeGame<boxGame>},
        {"math", 10, "mathGameMp3", makeGame<mathGame>},
    };
    return table;
}
}  // namespace

const std::vector<std::string>& gameRegistry::names() {
    static const std::vector<std::string> n = {"matching", "shapes", "numbers", "difference", "puzzle",
                                               "letters",  "memory", "logic",   "box",        "math"};
    return n;
}

const GameEntry* gameRegistry::find(const std::string& name) {
    for (auto& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}
