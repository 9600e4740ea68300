#pragma once
// The app's shared state: every screen reads and writes these fields directly, except GAME_STATE,
// which only the controller writes. Nothing here is stored; every launch starts from these
// values (only the unlocked counts come back from the decoration store).
#include <string>
#include <vector>

#include "shared/GameState.h"

namespace glimmer {
class Stage;
}

struct DecorationCategory {
    std::string nume;
    bool special;
};

struct UnlockedCategory {
    std::string nume;
    int unloacked;
    int maxItems;
};

struct Repository {
    static glimmer::Stage* STAGE_REF;
    static constexpr double STAGE_WITH = 1280;
    static constexpr double STAGE_HEIGHT = 820;
    static double ration;
    static double FX_VOLUME;
    static double MUSIC_VOLUME;
    static GameState GAME_STATE;  // moved by the controller only
    static std::string globalElementClick;
    static constexpr int sliderTopLimit = 231;
    static constexpr double distanceElements = 20;
    static constexpr double elementWidth = 60;
    static const std::vector<DecorationCategory> DECORATION_CATEGORIES;
    static std::vector<UnlockedCategory> UNLOACKED_CATEGORIES;

    // Every value back to its launch value (tests start each app from here).
    static void reset();

private:
    friend class codeIgniter;
    // Sets GAME_STATE and records the change in the trace.
    static void setState(GameState value);
};
