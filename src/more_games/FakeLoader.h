#pragma once
// The timed loading screen in front of an interstitial: the framework's dimming overlay over
// the facade's pillar with a loading animation in its middle, for a given time on the
// framework's timer service, then the caller's end function.
//
//   loader.start([w] { ... }, 4);   // 4 seconds of "loading", then the call
#include <functional>
#include <memory>

#include "framework/Overlay.h"
#include "framework/Timekeeper.h"

namespace vessa {
class Core;
class ScreenManager;
}  // namespace vessa
class CrossPromotion;

class FakeLoader {
public:
    FakeLoader(CrossPromotion* crossPromo, std::shared_ptr<vessa::Core> pillar, vessa::ScreenManager* manager);
    ~FakeLoader();
    FakeLoader(const FakeLoader&) = delete;
    FakeLoader& operator=(const FakeLoader&) = delete;

    // A second start replaces the screen of the first, whose end function is then never called.
    void start(std::function<void()> end_function, double time = 4);
    bool isShowing() const { return timer_ != nullptr; }

    CrossPromotion* crossPromo = nullptr;
    std::shared_ptr<vessa::Core> pillar;
    vessa::ScreenManager* manager = nullptr;  // kept, not used
    std::shared_ptr<vessa::Overlay> overlay;
    glimmer::ClipPtr loader_class;

private:
    void finish();
    vessa::TimerPtr timer_;
    std::function<void()> end_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
