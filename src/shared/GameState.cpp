/*
 * Gives each state its printed word, for the trace and for streams.
 */
#include "shared/GameState.h"

#include <ostream>

std::string_view stateName(GameState s) {
    switch (s) {
        case GameState::intro: return "intro";
        case GameState::choseGame: return "choseGame";
        case GameState::pregame: return "pregame";
        case GameState::ingame: return "ingame";
        case GameState::moreGames: return "moreGames";
        case GameState::moreGamesIngame: return "moreGamesIngame";
        case GameState::none: return "none";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "none";
}

std::ostream& operator<<(std::ostream& out, GameState s) { return out << stateName(s); }
