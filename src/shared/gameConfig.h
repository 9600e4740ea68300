#pragma once
// Fixed constants of the game and the level decks (shuffled lists kept in memory for the app's
// run, refilled and reshuffled when empty). What one game alone uses lives beside that game.
#include <string>
#include <vector>

struct gameConfig {
    static inline const std::string gameId = "glimmerdell";
    static constexpr int shapesLevels = 30;

    // The shapes columns and rows, shared by the games laid out on them (shapes, pairs, odd one
    // out, patterns); a drag past Y_LIMIT goes home.
    static constexpr double shapesPozX[4] = {162, 394, 625, 857};
    static constexpr double shapesPozY = 303;
    static constexpr double shadowPozY = 529;
    static constexpr double Y_LIMIT = 700;
    // The wait from a solved level to the next one.
    static constexpr double finishGameTime = 2000;

    // Decks, shared by every game of their kind during the app's run.
    static std::vector<int> numbersArray;
    static std::vector<std::string> lettersArray;
    static std::vector<int> differenceArray;
    static std::vector<int> puzzleArray;
    static std::vector<int> mathArray;

    // Every deck empty again (a new app run; tests).
    static void reset();
};
