#pragma once
// The screen-flow controller: creates and removes the intro, the pre-game screen and the game
// round, decides what BACK does from GAME_STATE, asks before quitting, and silences the app
// while it is in the background.
#include <memory>

#include "platform/core/Display.h"
#include "shared/GameState.h"

class MoreGames;
class introScreen;
class preGameScreen;
class gameGenerator;

class codeIgniter : public glimmer::Clip, public ScreenFlow {
public:

    codeIgniter();
    ~codeIgniter() override;

    introScreen* intro() const { return intro_.get(); }
    preGameScreen* preGame() const { return preGame_.get(); }
    gameGenerator* round() const { return round_.get(); }
    glimmer::Clip* quitConfirm() const { return quit_.get(); }
    bool soundWasOn() const { return soundWasOn_; }

    // Callbacks handed to the screens.
    void destroyIntro();
    void addPreGameScreen();
    void destroyPreGameFinished();
    void addGameScreen();
    void addIntro();
    void finishGame();

    void backPressed();

    // The screens' transitions.
    void enterIntro() override;
    void enterSelection() override;
    void enterPreGame() override;
    void enterRound() override;
    void enterMoreGamesOverPreGame() override;
    void leaveMoreGamesOverPreGame(GameState back) override;

private:
    ScreenFlowRef flow();
    void started();
    void showQuitConfirm();
    void showMoreGamesFromIntro();
    // The cross-promotion module's panel, when the module is there.
    static MoreGames* panel();
    void deactivated();
    void activated();

    std::shared_ptr<introScreen> intro_;
    std::shared_ptr<preGameScreen> preGame_;
    std::shared_ptr<gameGenerator> round_;
    glimmer::ClipPtr quit_;
    bool soundWasOn_ = true;
    bool inBackground_ = false;
    bool started_ = false;
    // The stage may go first when the app shuts down.
    std::weak_ptr<glimmer::DisplayObject> stage_;
    std::vector<glimmer::ListenerId> stageListeners_;
};
