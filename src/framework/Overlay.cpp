/*
 * Fades a coloured rectangle in and out and swallows touches while it is shown. init must come
 * first, as it builds the rectangle and sets available, without which show, hide and beginVisible
 * do nothing. show registers the touch listeners and starts a fade whose end fires SHOW_FINISHED;
 * hide reverses this and fires HIDE_FINISED.
 */
#include "framework/Overlay.h"

namespace vessa {

Overlay::Overlay(const std::shared_ptr<Core>& pillar) : Background(pillar) {
    is_resizeable = false;
    constantProportions = false;
}

void Overlay::init(glimmer::Container* parent, double w, double h, double a, uint32_t c) {
    theOverlay = glimmer::make<glimmer::Clip>();
    auto rect = glimmer::make<glimmer::Shape>();
    // Drawn around the origin: 800 by 600 spans -400 to 400 across and -300 to 300 down.
    rect->beginFill(glimmer::Color::rgb(c)).drawRect(-w / 2, -h / 2, w, h).endFill();
    theOverlay->addChild(rect);
    theOverlay->setAlpha(0);
    overlay_alpha = a;
    addChild(theOverlay);
    setVisible(false);
    available = true;
    if (parent) parent->addChild(self());
}

void Overlay::fade(double to, int64_t ms, EaseFn ease, bool showing) {
    // A new fade replaces one still running: a late fade-out must not hide a shown overlay.
    if (fade_ && fade_->active) fade_->kill();
    // The tween's callback holds only a weak pointer, so a running fade does not keep the overlay
    // alive.
    std::weak_ptr<Overlay> weak = self<Overlay>();
    fade_ = Animator::main()->add(theOverlay, ms, {{"alpha", to}},
                                  {{"ease", ease}, {"endFunction", [weak, showing] {
                                        auto o = weak.lock();
                                        if (!o) return;
                                        if (!showing) o->setVisible(false);
                                        o->fireEvent(showing ? SHOW_FINISHED : HIDE_FINISED);
                                    }}});
}

void Overlay::show() {
    if (!available) return;
    setVisible(true);
    registerEvents();
    fade(overlay_alpha, show_time, Easing::normal, true);
}

void Overlay::hide() {
    if (!available) return;
    // Touches stop being swallowed as the fade-out starts, while the clip stays visible until it
    // ends.
    unregisterEvents();
    fade(0, hide_time, Easing::easeIn, false);
}

// Skips the fade, so no finished event is sent and no touch listeners are registered.
void Overlay::beginVisible() {
    if (!available) return;
    if (fade_ && fade_->active) fade_->kill();
    setVisible(true);
    theOverlay->setAlpha(1);
}

void Overlay::registerEvents() {
    // A second show while the listeners are in place must not register them twice.
    if (down_) return;
    down_ = addEventListener(
        glimmer::ev::TouchDown,
        [this](glimmer::Event& e) {
            // Capture phase and high priority stop the touch before it reaches the children.
            // CLICKED is sent on touch down, not on the click.
            e.stopImmediatePropagation();
            if (clickable) fireEvent(CLICKED);
        },
        true, 1000);
    click_ = addEventListener(
        glimmer::ev::Click,
        [](glimmer::Event& e) {
            e.stopImmediatePropagation();
            e.preventDefault();
        },
        true, 1000);
}

void Overlay::unregisterEvents() {
    // The phase must be true as at registration, or the record would stay in eventList.
    if (down_) removeEventListener(glimmer::ev::TouchDown, down_, true);
    if (click_) removeEventListener(glimmer::ev::Click, click_, true);
    down_ = click_ = 0;
}

void Overlay::destroy() {
    // Stops the fade so that its end callback cannot fire events on a destroyed overlay. The base
    // method removes the listeners, so the ids are only reset here.
    if (fade_ && fade_->active) fade_->kill();
    down_ = click_ = 0;
    CoreClip::destroy();
}

}  // namespace vessa
