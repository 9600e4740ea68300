#pragma once
// The games of a round, one entry each, in the order of the selection panel. The entries come
// from assets/games.json, which the art scripts read as well: a new game is one entry there plus
// its own files and art. The selection toggle is named as the game, its label name + "Txt".
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GameInfo {
    std::string_view name;
    int textsFrame;               // the frame of `gameScreen.texts` that shows its caption
    std::string_view instruction;  // the spoken instruction at its start; empty when composed per level
    std::string_view key;         // its selection flag in the player's store
};

struct gameTable {
    static constexpr GameInfo GAMES[] = {
#include "shared/gameTable.inc"
    };
    static constexpr std::span<const GameInfo> all() { return GAMES; }
    // Null for a name that is not a game.
    static const GameInfo* find(std::string_view name);
    // The names in selection order.
    static const std::vector<std::string>& names();
};
