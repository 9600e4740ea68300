#pragma once
// A pillar with its screen manager and sound manager: what an owner adds to the display to
// use the framework. The structure lives as long as its owner; nothing in it is torn down.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Core.h"
#include "framework/DataManager.h"
#include "framework/PillarClip.h"
#include "framework/ScreenManager.h"
#include "framework/SoundManager.h"

namespace vessa {

class Structure : public CoreClip {
public:
    using PillarClass = std::function<std::shared_ptr<Core>(int width, int height)>;
    static const PillarClass NORMAL_PILLAR;

    Structure(int width, int height, const PillarClass& pillar_class = NORMAL_PILLAR);

    CoreClipPtr createCoreClip();
    std::shared_ptr<PillarClip> createGameClip();
    // A debugging marker: a cross of two 50-unit lines centred at (x, y).
    static void addCross(glimmer::Container& parent, double x, double y, uint32_t colour = 0xFF00FF);

    std::shared_ptr<Core> pillar;
    std::unique_ptr<ScreenManager> screenManager;
    std::shared_ptr<SoundManager> soundManager;
    std::shared_ptr<DataManager> dataManager;
    std::any extra;
};

}  // namespace vessa
