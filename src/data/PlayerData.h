#pragma once
// The player's progress across launches: the game selection, the reward rotation and the
// tutorial flag. Every key is mirrored in a public field; a caller changes the field, then
// saves that key.
#include <array>
#include <memory>
#include <string>

namespace glimmer {
class Store;
}

class PlayerData {
public:
    PlayerData();
    ~PlayerData();

    int nextAchiv = 0;
    bool tutorialShow = false;
    bool matching = true;
    bool shapes = true;
    bool numbers = true;
    bool difference = true;
    bool puzzle = true;
    bool letters = true;
    bool memory = true;
    bool logic = true;
    int achievements = 0;
    bool box = true;
    bool math = true;

    // The thirteen keys in the order they are read.
    static const std::array<std::string, 13> KEYS;

    void setPlayerCookieData(const std::string& name = "defaultPlayer");
    void readPlayerData();
    // Writes the field of that name; any other name ("all" included) writes nothing.
    void saveData(const std::string& name = "all");

    // The selection flag of a game by its name; null for a name that is not a game.
    bool* gameFlag(const std::string& game);
    glimmer::Store* store() { return store_.get(); }

private:
    std::unique_ptr<glimmer::Store> store_;
};
