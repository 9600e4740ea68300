#pragma once
// The games of a round by name: their facts from the table of games and their class.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/miniGame.h"
#include "shared/gameTable.h"

struct GameEntry {
    std::string name;
    int textsFrame;
    std::string instruction;
    std::function<std::shared_ptr<miniGame>(miniGame::Callback, miniGame::ZanaAction, miniGame::Callback)> make;
};

struct gameRegistry {
    // In the order of the selection table.
    static const std::vector<std::string>& names() { return gameTable::names(); }
    // The entry of a game; null for a name that is not one of the games.
    static const GameEntry* find(const std::string& name);
};
