#pragma once
// The player's progress across launches: the game selection, the reward rotation and the
// tutorial flag. Every key is mirrored in a public field; a caller changes the field, then
// saves that key.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shared/gameTable.h"

namespace glimmer {
class Store;
}

class PlayerData {
public:
    PlayerData();
    ~PlayerData();

    int nextAchiv = 0;
    bool tutorialShow = false;
    int achievements = 0;

    // The keys in the order they are read: nextAchiv, tutorialShow, achievements, then each
    // game's selection flag in the order of the table of games.
    static const std::vector<std::string> KEYS;

    void setPlayerCookieData(const std::string& name = "defaultPlayer");
    void readPlayerData();
    // Writes the field of that name; any other name ("all" included) writes nothing.
    void saveData(const std::string& name = "all");

    // The selection flag of a game by its name (every game starts selected); null for a name
    // that is not a game.
    bool* gameFlag(const std::string& game);
    glimmer::Store* store() { return store_.get(); }

private:
    std::unique_ptr<glimmer::Store> store_;
    bool* flagOfKey(const std::string& key);
    std::array<bool, std::size(gameTable::GAMES)> selected_;  // in table order
};
