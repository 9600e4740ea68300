#pragma once
// The dress-up scene of the pre-game screen: the princess and her landscape in the holder art,
// with the category slider above it. It starts from the default scene every time it is made
// and stores nothing.
//
// A locked item tapped in the slider makes the scene dispatch a bubbling event
// "lockedClickDecoration" (LOCKED_CLICK_DECORATION) from itself; its parent listens on
// itself, in either phase, and shows its hint panel.
#include <memory>
#include <string>

#include "screens/decorationEngine.h"

class decorationScreen : public decorationEngine {
public:
    static inline const std::string LOCKED_CLICK_DECORATION = "lockedClickDecoration";

    decorationScreen();
    ~decorationScreen() override;

    glimmer::ClipPtr decorationHolder;
    std::shared_ptr<decorationSlider> customSlide;

private:
    void added();
    bool built_ = false;
};
