/*
 * Puts an overlay and a loading clip on the pillar, waits on one timer, then takes both away and
 * runs the stored end function. A new start first clears what the last one left, and only finish
 * calls the end function.
 */
#include "more_games/FakeLoader.h"

#include "framework/Core.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

FakeLoader::FakeLoader(CrossPromotion* promo, std::shared_ptr<vessa::Core> p, vessa::ScreenManager* m)
    : crossPromo(promo), pillar(std::move(p)), manager(m) {}

FakeLoader::~FakeLoader() {
    // The timer is touched only while the Timekeeper is alive, since this object may be destroyed
    // after it.
    if (timer_ && vessa::Timekeeper::isAlive()) timer_->destroy();
    if (loader_class) loader_class->removeFromParent();
    if (overlay) overlay->destroy();
}

void FakeLoader::start(std::function<void()> end_function, double time) {
    if (timer_) timer_->destroy();
    timer_.reset();
    if (loader_class) loader_class->removeFromParent();
    if (overlay) overlay->destroy();
    overlay.reset();
    end_ = std::move(end_function);
    if (!pillar) {
        // With no pillar there is nothing to cover, so the end function runs before start returns.
        finish();
        return;
    }
    const double cx = pillar->gameWidth / 2.0, cy = pillar->gameHeight / 2.0;
    overlay = glimmer::make<vessa::Overlay>(pillar);
    overlay->show_time = overlay->hide_time = 100;
    overlay->init(pillar.get(), pillar->gameWidth, pillar->gameHeight);
    overlay->setPosition(cx, cy);
    overlay->show();
    if (glimmer::Runtime::exists()) {
        loader_class = glimmer::Runtime::get().library().create("loader_class");
        loader_class->setName("loader_class");
        loader_class->setPosition(cx, cy);
        loader_class->play();
        pillar->addChild(loader_class);
    }
    std::weak_ptr<int> life = life_;
    // Seconds become milliseconds: 4 gives 4000.
    timer_ = vessa::Timekeeper::add(time * 1000, 1, {{"onComplete", [this, life] {
                                                          if (life.lock()) finish();
                                                      }}});
}

void FakeLoader::finish() {
    timer_.reset();
    if (loader_class) loader_class->removeFromParent();
    loader_class.reset();
    // Gone at once: the interstitial takes its place without a fade between them.
    if (overlay) overlay->destroy();
    overlay.reset();
    // Emptied before the call, so an end function that calls start again does not have its new
    // end_ wiped.
    auto end = std::move(end_);
    end_ = nullptr;
    if (end) end();
}
