/*
 * Defines the shared values and their launch state. The launch values are written both here and in
 * reset, so a change to one must be made in the other.
 */
#include "shared/Repository.h"

#include "platform/base/Trace.h"

glimmer::Stage* Repository::STAGE_REF = nullptr;
double Repository::ration = 1;
double Repository::FX_VOLUME = 1;
double Repository::MUSIC_VOLUME = 1;
GameState Repository::GAME_STATE = GameState::intro;
std::string Repository::globalElementClick;

const std::vector<DecorationCategory> Repository::DECORATION_CATEGORIES = {
    {"hair", true},  {"dress", true},  {"shoe", false},   {"pet", false},  {"ponie", false}, {"magic", false},
    {"wand", false}, {"castle", false}, {"ground", true}, {"skie", true},   {"tiara", true},
};

namespace {
std::vector<UnlockedCategory> launchUnlocks() {
    std::vector<UnlockedCategory> t;
    t.reserve(Repository::DECORATION_CATEGORIES.size());
    // Each category starts with 2 unlocked items of 15, or of 16 for "pet": "hair" gives {"hair",
    // 2, 15}.
    for (auto& c : Repository::DECORATION_CATEGORIES) t.push_back({c.nume, 2, c.nume == "pet" ? 16 : 15});
    return t;
}
}  // namespace

// Must stay below DECORATION_CATEGORIES: these are initialised in the order they are defined, and
// launchUnlocks reads that list.
std::vector<UnlockedCategory> Repository::UNLOACKED_CATEGORIES = launchUnlocks();

void Repository::reset() {
    STAGE_REF = nullptr;
    ration = 1;
    FX_VOLUME = 1;
    MUSIC_VOLUME = 1;
    GAME_STATE = GameState::intro;
    globalElementClick.clear();
    UNLOACKED_CATEGORIES = launchUnlocks();
}

void Repository::setState(GameState value) {
    GAME_STATE = value;
    glimmer::Trace::get().record("state", {{"value", std::string(stateName(value))}});
}
