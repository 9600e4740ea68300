#pragma once
// Where the child is, as BACK and the trace see it. The printed names are the trace's and the
// script driver's `expect state` words. Only the controller moves the state; a screen tells it
// what happened through the named transitions of ScreenFlow.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

enum class GameState {
    intro,            // the title screen
    choseGame,        // the selection panel over it
    pregame,          // the dress-up scene before a round
    ingame,           // a round is on
    moreGames,        // the more-games panel from the title screen, or its quit question answered no
    moreGamesIngame,  // the more-games panel over the pre-game screen
    none,             // the quit question is up
};

std::string_view stateName(GameState s);
std::ostream& operator<<(std::ostream& out, GameState s);

class ScreenFlow {
public:
    virtual void enterIntro() = 0;
    virtual void enterSelection() = 0;
    virtual void enterPreGame() = 0;
    virtual void enterRound() = 0;
    // The more-games panel opened over the pre-game screen, and closed back to `back`.
    virtual void enterMoreGamesOverPreGame() = 0;
    virtual void leaveMoreGamesOverPreGame(GameState back) = 0;

protected:
    ~ScreenFlow() = default;
};
using ScreenFlowRef = std::weak_ptr<ScreenFlow>;
