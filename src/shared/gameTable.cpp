/*
 * Searches the games table by name and lists its names, built once on first use.
 */
#include "shared/gameTable.h"

const GameInfo* gameTable::find(std::string_view name) {
    // By reference, so the returned pointer is into the table itself.
    for (const auto& g : GAMES)
        if (g.name == name) return &g;
    return nullptr;
}

const std::vector<std::string>& gameTable::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const auto& g : GAMES) v.emplace_back(g.name);
        return v;
    }();
    return n;
}
