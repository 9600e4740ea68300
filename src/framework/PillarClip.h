#pragma once
// A clip that places and scales itself by its pillar's ratios. It records its design placement
// when it first reaches the display and redraws on every invalidation of the pillar while it is
// resizeable (only the first one with resizeOnce).
#include <memory>
#include <string>

#include "framework/Core.h"

namespace vessa {

class SoundObject;

class PillarClip : public CoreClip {
public:
    static inline const std::string EVENT_RESIZE = "event_resize";

    explicit PillarClip(const std::shared_ptr<Core>& pillar);
    ~PillarClip() override;

    void draw();
    void engrave();
    void clearBaseScaling();
    bool resizeable() const { return is_resizeable; }
    void setResizeable(bool on);
    void registerAndRefresh();
    void playSound(const std::string& sound);
    void stackSound(const std::string& sound);
    virtual void onRedraw() {}

    std::weak_ptr<Core> pillar;
    bool constantProportions = true;
    bool resizeOnce = false;
    double baseX = 0, baseY = 0, baseWidth = 0, baseHeight = 0, baseScaleX = 1, baseScaleY = 1;
    std::shared_ptr<SoundObject> sounds;

protected:
    // The resize step of a redraw; subclasses replace it.
    virtual void resize(const Core& pillar);
    bool is_resizeable = true;

private:
    glimmer::ListenerId added_ = 0;
    glimmer::ListenerId invalidate_ = 0;
    bool engraved_ = false;
    bool drawnOnce_ = false;
};

// The ratio cut to hundredths: a product a hair under a hundredth keeps it.
double hundredths(double v);

}  // namespace vessa
