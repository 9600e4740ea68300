#pragma once
// A dimming layer: it fades in and out on the framework's tween engine, swallows every touch
// while shown (capture phase, priority 1000: nothing behind or inside it receives one) and
// reports touches as "clicked" when clickable. It never follows the pillar's invalidations.
//
//   auto overlay = glimmer::make<Overlay>(pillar);
//   overlay->init(pillar.get(), pillar->gameWidth, pillar->gameHeight);   // black, 0.8
//   overlay->setPosition(w / 2, h / 2);
//   overlay->show();
#include <string>

#include "framework/Animator.h"
#include "framework/Background.h"

namespace vessa {

class Overlay : public Background {
public:
    static inline const std::string CLICKED = "clicked";
    static inline const std::string HIDE_FINISED = "hide_finished";
    static inline const std::string SHOW_FINISHED = "show_finished";

    explicit Overlay(const std::shared_ptr<Core>& pillar);

    void init(glimmer::Container* parent, double w, double h, double a = 0.8, uint32_t c = 0);
    void show();
    void hide();
    void beginVisible();
    void registerEvents();
    void unregisterEvents();
    void destroy() override;

    int64_t show_time = 500;
    int64_t hide_time = 500;
    glimmer::ClipPtr theOverlay;
    double overlay_alpha = 1;
    bool available = false;
    bool clickable = true;

private:
    void fade(double to, int64_t ms, EaseFn ease, bool showing);
    AnimationObject::Ptr fade_;
    glimmer::ListenerId down_ = 0, click_ = 0;
};

}  // namespace vessa
