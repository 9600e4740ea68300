#pragma once
// The ten games of a round by name: their class, caption frame and spoken instruction.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/miniGame.h"

struct GameEntry {
    std::string name;
    int textsFrame;
    std::string instruction;
    std::function<std::shared_ptr<miniGame>(miniGame::Callback, miniGame::ZanaAction, miniGame::Callback)> make;
};

struct gameRegistry {
    // In the order of the selection table: matching, shapes, numbers, difference, puzzle,
    // letters, memory, logic, box, math.
    static const std::vector<std::string>& names();
    // The entry of a game; null for a name that is not one of the ten or not built.
    static const GameEntry* find(const std::string& name);
};
