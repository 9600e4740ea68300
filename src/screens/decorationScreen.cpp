/*
 * Builds the scene when it first reaches the display and connects the slider's events to it. A
 * chosen item arrives through Repository::globalElementClick and is shown in the holder; a tap on
 * a locked one is sent on as a bubbling event.
 */
#include "screens/decorationScreen.h"

#include <any>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/decorationSlider.h"

using namespace glimmer;

decorationScreen::decorationScreen() {
    on(ev::AddedToStage, [this](Event&) { added(); });
}

decorationScreen::~decorationScreen() = default;

void decorationScreen::added() {
    // Built once: hidden and shown again under a round, the scene keeps the child's choices.
    if (built_) return;
    built_ = true;
    myCategories = Repository::DECORATION_CATEGORIES;
    decorationHolder = Runtime::get().library().create("decorationHolder");
    myHolder = decorationHolder;
    addChild(decorationHolder);

    customSlide = make<decorationSlider>();
    mySlider = customSlide;
    // The scene owns the slider, so the slider's listeners hold the scene weakly; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<DisplayObject> self = weak();
    mySlider->on(
        decorationSlider::CHANGE_ELEMENT,
        [self](Event&) {
            if (auto s = std::static_pointer_cast<decorationScreen>(self.lock()))
                s->makeElementVisible(Repository::globalElementClick);
        },
        false, 0, self);
    mySlider->on(
        decorationSlider::LOCKED_CLICKED,
        [self](Event&) {
            if (auto s = self.lock()) {
                Event e(LOCKED_CLICK_DECORATION, true);
                s->dispatch(e);
            }
        },
        false, 0, self);
    // Comes last because init hides and shows items through the holder and categories set above,
    // and adds the slider on top.
    init();
}
