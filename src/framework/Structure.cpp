/*
 * Assembles a pillar, its screen manager and its sound manager, and makes clips through the
 * pillar's own factories, falling back to the plain classes when a factory is unset or returns
 * null.
 */
#include "framework/Structure.h"

namespace vessa {

const Structure::PillarClass Structure::NORMAL_PILLAR = [](int w, int h) { return std::make_shared<Pillar>(w, h); };

Structure::Structure(int width, int height, const PillarClass& pillar_class) {
    pillar = pillar_class ? pillar_class(width, height) : nullptr;
    // Covers both an empty pillar_class and one that returns null.
    if (!pillar) pillar = NORMAL_PILLAR(width, height);
    // The pillar must already be set: the ScreenManager constructor copies it from this structure
    // and calls createCoreClip().
    screenManager = std::make_unique<ScreenManager>(*this);
    soundManager = std::make_shared<SoundManager>();
    pillar->soundManager = soundManager;
    addChild(pillar);
}

CoreClipPtr Structure::createCoreClip() {
    CoreClipPtr c = pillar && pillar->coreclip ? pillar->coreclip() : nullptr;
    return c ? c : std::make_shared<CoreClip>();
}

std::shared_ptr<PillarClip> Structure::createGameClip() {
    std::shared_ptr<PillarClip> c = pillar && pillar->baseclip ? pillar->baseclip(pillar) : nullptr;
    return c ? c : std::make_shared<PillarClip>(pillar);
}

void Structure::addCross(glimmer::Container& parent, double x, double y, uint32_t colour) {
    auto cross = std::make_shared<glimmer::Shape>();
    cross->lineStyle(2, glimmer::Color::rgb(colour));
    cross->moveTo(x - 25, y).lineTo(x + 25, y);
    cross->moveTo(x, y - 25).lineTo(x, y + 25);
    parent.addChild(cross);
}

}  // namespace vessa
