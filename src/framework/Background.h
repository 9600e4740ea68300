#pragma once
// A pillar clip that covers the screen when the pillar's ratios change: with constant
// proportions it scales by the larger ratio, otherwise it stretches to the screen and reports
// the ratios in an "event_resize".
#include "framework/PillarClip.h"

namespace vessa {

// What "event_resize" carries.
struct Ratios {
    double ratioX = 1, ratioY = 1;
};

class Background : public PillarClip {
public:
    using PillarClip::PillarClip;

protected:
    void resize(const Core& pillar) override;
};

}  // namespace vessa
