#pragma once
// The first screen: title art, play and sound switch, the background music, and the
// game-selection panel in which the child picks the games of a round.
#include <functional>

#include "platform/core/Display.h"
#include "shared/GameState.h"
#include "shared/gameTable.h"

class introScreen : public glimmer::Clip {
public:
    introScreen(ScreenFlowRef flow, std::function<void()> onComplete, std::function<void()> nextScreen);

    // Closes the selection panel as its home button does.
    void homeClicked();
    glimmer::Clip* panel() const { return panel_.get(); }
    int selectedCount() const { return selected_; }

    // The ten toggles, named as the games.
    static inline const std::vector<std::string>& GAMES = gameTable::names();

private:
    void added();
    void tapped(glimmer::Event& e);
    void openPanel();
    void panelTapped(glimmer::Event& e);
    void toggle(const std::string& game);
    void closePanel();
    void play();

    ScreenFlowRef flow_;
    std::function<void()> onComplete_;
    std::function<void()> nextScreen_;
    glimmer::ClipPtr art_;
    glimmer::ClipPtr panel_;
    glimmer::ListenerId tapListener_ = 0;
    glimmer::ListenerId panelListener_ = 0;
    int selected_ = 0;
    bool started_ = false;
};

// The sound switch of the intro and pre-game screens: both volumes together, and the button's
// frame (1 on, 2 off).
void switchSound(glimmer::Clip* soundBtn);
void showSoundState(glimmer::Clip* soundBtn);
