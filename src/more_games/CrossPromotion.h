#pragma once
// The maker's cross-promotion module as the app sees it: a more-games panel that may or may
// not be ready. Until its configuration has loaded, the panel is not ready and every caller
// takes its fallback (the quit question on BACK, the store search on the pre-game button).
#include <functional>
#include <string>

#include "platform/core/Display.h"

class CrossPromotion {
public:
    static inline const std::string xml_brindle2 = "promo.configUrl";

    CrossPromotion(glimmer::Stage* stage, std::string gameId, std::string configAddress);
    virtual ~CrossPromotion() = default;

    virtual bool isReady() const { return ready_; }
    // Shows the panel inside `container`; `onClose` runs once when it closes ("event_close").
    virtual void showMoreGames(glimmer::Container* container, std::function<void()> onClose);
    virtual void closeMoreGames();
    virtual void preloadInterstitial(double w, double h) {}
    virtual void preloadMoreGames(double w, double h) {}
    // Panels and interstitial move left by this many units so they cover the visible area.
    void setShift(double dx) { shift_ = dx; }
    double shift() const { return shift_; }

protected:
    bool ready_ = false;
    std::function<void()> onClose_;
    std::string gameId_;
    std::string address_;
    double shift_ = 0;
};
