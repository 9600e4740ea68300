#pragma once
// The screen between rounds: the dress-up scene with play, close, the sound switch, picture
// saving and the more-games button; the first-run tutorial and the hint panel.
#include <functional>

#include "platform/core/Display.h"

class preGameScreen : public glimmer::Clip {
public:
    preGameScreen(std::function<void()> onComplete, std::function<void()> nextScreen,
                  std::function<void()> backScreen);
    ~preGameScreen() override;

    // Close, as the close button does: back to a new intro.
    void backTaped();
    // A round ended: the controls show again.
    void addAchievements();
    // Relists the dress-up slider after a round.
    void updateSlider();
    // Play pressed: the controls hide while a round runs.
    void makeElementsInvisible();

    glimmer::Clip* art() const { return art_.get(); }

private:
    void added();
    void tapped(glimmer::Event& e);
    void setControlsVisible(bool v);

    std::function<void()> onComplete_;
    std::function<void()> nextScreen_;
    std::function<void()> backScreen_;
    glimmer::ClipPtr art_;
    bool started_ = false;
    bool closed_ = false;
};
