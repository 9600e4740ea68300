#pragma once
// Fixed constants of the game and the level decks (shuffled lists kept in memory for the app's
// run, refilled and reshuffled when empty). Each mini-game adds its own constants here.
#include <string>
#include <vector>

struct gameConfig {
    static inline const std::string gameId = "glimmerdell";
    static constexpr int shapesLevels = 30;
    static constexpr int congratzSounds = 12;

    // Decks, shared by every game of their kind during the app's run.
    static std::vector<int> numbersArray;
    static std::vector<std::string> lettersArray;
    static std::vector<int> differenceArray;
    static std::vector<int> puzzleArray;

    // Every deck empty again (a new app run; tests).
    static void reset();
};
