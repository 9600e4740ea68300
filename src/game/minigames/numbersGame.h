#pragma once
// Connect the dots: the child taps the numbered dots of a picture outline in counting order,
// each right tap speaks the number and draws a line from the dot before; the last one also
// closes the outline back to dot 1. Then the finished picture fades in and is praised by name.
#include <memory>
#include <vector>

#include "game/minigames/miniGame.h"
#include "platform/core/Shape.h"

class numbersGame : public miniGame {
public:
    // Connecting lines, the hint, the wrong-tap lockout, the finishing steps.
    static constexpr double numbersLineThickness = 8;
    static constexpr unsigned numbersLineColor = 0x00CC99;
    static constexpr double numbersHintMs = 3000;
    static constexpr double numbersLockoutMs = 1000;
    static constexpr double numbersFadeDelayMs = 1000;
    static constexpr double numbersFadeSeconds = 2;

    numbersGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~numbersGame() override;

    glimmer::Clip* numbersScreen() const { return myNumbersScreen_.get(); }
    glimmer::Shape* lines() const { return myShape_.get(); }
    int currentNumber() const { return currentNumber_; }
    int dotCount() const { return int(dots_.size()); }

protected:
    void startGame() override;
    void closeClicked() override;

private:
    glimmer::Clip* dot(int number) const;
    void pressed(int number);
    void rightPress(int number);
    void wrongPress();
    void startHint(int number);
    void drawLine(int from, int to);
    void fadeIn();
    void faded();
    void disableDots();
    void cancelTimers();

    glimmer::ClipPtr myNumbersScreen_;
    std::shared_ptr<glimmer::Shape> myShape_;
    std::vector<glimmer::Clip*> dots_;  // dot k at index k - 1, children of the current frame
    int frame_ = 1;
    int currentNumber_ = 1;
    bool canPlaySound_ = true;
    uint64_t animTimer_ = 0, myTimer_ = 0, myTimer2_ = 0;
};
