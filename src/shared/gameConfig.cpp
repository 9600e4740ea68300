/*
 * Holds the decks, which start empty; reset empties them together so that no level order carries
 * into a new run.
 */
#include "shared/gameConfig.h"

std::vector<int> gameConfig::numbersArray;
std::vector<std::string> gameConfig::lettersArray;
std::vector<int> gameConfig::differenceArray;
std::vector<int> gameConfig::puzzleArray;
std::vector<int> gameConfig::mathArray;

void gameConfig::reset() {
    numbersArray.clear();
    lettersArray.clear();
    differenceArray.clear();
    puzzleArray.clear();
    mathArray.clear();
}
