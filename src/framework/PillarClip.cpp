/*
 * Stores a clip's placement and size as base values, then recomputes position and scale from them
 * on each draw, so repeated redraws do not compound. The first arrival on the stage triggers
 * engrave() and then setResizeable(), which subscribes draw() to the pillar's render event. The
 * clip holds the pillar weakly, and drawing has no effect once the pillar is gone.
 */
#include "framework/PillarClip.h"

#include <cmath>

#include "framework/SoundManager.h"

namespace vessa {

// The small addend saves products such as 0.29 * 100, which floating point puts just under 29: the
// result is 0.29, not 0.28.
double hundredths(double v) { return std::trunc(v * 100 + 1e-9) / 100; }

namespace {
// Truncating after adding one turns 0.754 into 0.76, and an exact 0.75 into 0.76 as well.
double pillarScale(double minRatio) { return std::trunc(minRatio * 100 + 1 + 1e-9) / 100; }
}  // namespace

PillarClip::PillarClip(const std::shared_ptr<Core>& p) : pillar(p), sounds(std::make_shared<SoundObject>()) {
    added_ = addEventListener(
        glimmer::ev::AddedToStage,
        [this](glimmer::Event& e) {
            if (e.targetObject() != this || engraved_) return;
            engraved_ = true;
            removeEventListener(glimmer::ev::AddedToStage, added_);
            engrave();
            setResizeable(is_resizeable);
        },
        false, 3);
}

PillarClip::~PillarClip() = default;

void PillarClip::engrave() {
    baseX = x();
    baseY = y();
    baseWidth = width();
    baseHeight = height();
    baseScaleX = scaleX();
    baseScaleY = scaleY();
}

void PillarClip::clearBaseScaling() { baseScaleX = baseScaleY = 1; }

void PillarClip::setResizeable(bool on) {
    is_resizeable = on;
    auto p = pillar.lock();
    if (on && !invalidate_ && p) {
        invalidate_ = listenTo(p, Core::EVENT_RENDER, [this](glimmer::Event&) { draw(); }, false, 2);
    } else if (!on && invalidate_) {
        if (p) p->off(invalidate_);
        std::erase_if(eventList, [this](const EventBase& r) { return r.listener == invalidate_; });
        invalidate_ = 0;
    }
}

void PillarClip::registerAndRefresh() {
    setResizeable(true);
    engrave();
    draw();
}

void PillarClip::draw() {
    auto p = pillar.lock();
    if (!p || !is_resizeable || (resizeOnce && drawnOnce_)) return;
    setX(baseX * p->ratioX);
    setY(baseY * p->ratioY);
    resize(*p);
    onRedraw();
    drawnOnce_ = true;
}

void PillarClip::resize(const Core& p) {
    if (constantProportions) {
        // The ratio cut to hundredths, plus one hundredth.
        const double s = pillarScale(p.minRatio);
        setScaleX(s * baseScaleX);
        setScaleY(s * baseScaleY);
    } else {
        setScaleX(p.ratioX * baseScaleX);
        setScaleY(p.ratioY * baseScaleY);
    }
}

void PillarClip::playSound(const std::string& sound) {
    if (!onStage()) return;
    auto p = pillar.lock();
    auto manager = p ? p->soundManager.lock() : nullptr;
    if (!manager) return;
    sounds->rebirth(manager, sound);
}

// The sound is queued even without a manager; a queue already playing is not restarted and reaches
// it in turn.
void PillarClip::stackSound(const std::string& sound) {
    auto p = pillar.lock();
    auto manager = p ? p->soundManager.lock() : nullptr;
    sounds->addSound(sound);
    if (manager) manager->play(sounds);
}

}  // namespace vessa
