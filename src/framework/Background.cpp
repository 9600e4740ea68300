#include "framework/Background.h"

namespace vessa {

void Background::resize(const Core& p) {
    if (constantProportions) {
        // The larger ratio cut to hundredths, so the clip covers the whole screen.
        const double r = hundredths(std::max(p.ratioX, p.ratioY));
        setScaleX(r * baseScaleX);
        setScaleY(r * baseScaleY);
        return;
    }
    setWidth(baseWidth * p.ratioX * baseScaleX);
    setHeight(baseHeight * p.ratioY * baseScaleY);
    SpecialEvent e(EVENT_RESIZE, Ratios{p.ratioX, p.ratioY});
    dispatch(e);
}

}  // namespace vessa
