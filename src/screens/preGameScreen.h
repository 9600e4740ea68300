#pragma once
// The screen between rounds: the dress-up scene with play, close, the sound switch, picture
// saving, the more-games button and the store icon; the first-run tutorial and the hint panel
// for locked items. A round runs over it with the controls hidden.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Display.h"
#include "shared/GameState.h"

class decorationScreen;

class preGameScreen : public glimmer::Clip {
public:
    // Sent (bubbling or not) from inside the screen when a locked item is touched.
    static inline const std::string LOCKED_CLICK = "lockedClickDecoration";
    static constexpr double SAVING_NOTICE_MS = 3000;

    preGameScreen(ScreenFlowRef flow, std::function<void()> onComplete, std::function<void()> nextScreen,
                  std::function<void()> backScreen);
    ~preGameScreen() override;

    // Close, as the close button does: back to a new intro.
    void backTaped();
    // A round ended: the controls show again.
    void addAchievements();
    // Relists the dress-up slider after a round (nothing to do without the scene).
    void updateSlider();
    // A round starts: the controls and the slider hide.
    void makeElementsInvisible();

    glimmer::Clip* art() const { return art_.get(); }
    // The dress-up scene beneath the controls, made when the screen first shows.
    std::shared_ptr<decorationScreen> myDecorationScreen;
    // Saving notices still on the screen, oldest first.
    std::vector<glimmer::DisplayObject*> savingNotices() const;

private:
    void added();
    void tapped(glimmer::Event& e);
    void startRound();
    void showHint();
    void hideHint();
    void savePicture();
    void setControlsVisible(bool v);
    void stopListening(glimmer::DisplayObject* on, glimmer::ListenerId& id);

    ScreenFlowRef flow_;
    std::function<void()> onComplete_;
    std::function<void()> nextScreen_;
    std::function<void()> backScreen_;
    glimmer::ClipPtr art_;
    glimmer::ListenerId tapListener_ = 0;
    glimmer::ListenerId playListener_ = 0;
    glimmer::ListenerId tutorialListener_ = 0;
    glimmer::ListenerId hintListener_ = 0;
    glimmer::ListenerId hintCloseListener_ = 0;
    std::vector<std::weak_ptr<glimmer::DisplayObject>> notices_;
    bool started_ = false;
    bool closed_ = false;
};
