/*
 * Builds, on first use, one list that joins each game's facts from the game table with a function
 * that makes its class, and looks games up in it by name. The list is never changed after that, so
 * a returned entry pointer stays good for the rest of the run.
 */
#include "game/minigames/gameRegistry.h"

#include "game/gameHeaders.inc"

namespace {
template <class G>
std::shared_ptr<miniGame> makeGame(miniGame::Callback done, miniGame::ZanaAction zana, miniGame::Callback close) {
    return std::make_shared<G>(std::move(done), std::move(zana), std::move(close));
}

using Factory = std::shared_ptr<miniGame> (*)(miniGame::Callback, miniGame::ZanaAction, miniGame::Callback);
struct NamedFactory {
    const char* name;
    Factory make;
};
// Made from the same table, entry for entry.
constexpr NamedFactory kFactories[] = {
#include "game/gameFactories.inc"
};
// Compares only the counts; the names are matched up when the list is built.
static_assert(std::size(kFactories) == std::size(gameTable::GAMES));

const std::vector<GameEntry>& entries() {
    static const std::vector<GameEntry> table = [] {
        std::vector<GameEntry> t;
        for (const auto& f : kFactories) {
            const GameInfo* g = gameTable::find(f.name);
            t.push_back({f.name, g->textsFrame, std::string(g->instruction), f.make});
        }
        return t;
    }();
    return table;
}
}  // namespace

const GameEntry* gameRegistry::find(const std::string& name) {
    for (auto& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}
