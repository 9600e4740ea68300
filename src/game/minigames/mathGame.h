#pragma once
// A sum told with pictures: shape with a number + shape with a number = the shape's shadow.
// The child drags the copy with the right sum onto the shadow; it is judged as soon as it
// comes within the catch square, and a wrong one bounces home at once.
#include <memory>
#include <vector>

#include "game/minigames/FingerFollow.h"
#include "game/minigames/miniGame.h"

class mathGame : public miniGame {
public:
    // Shape + shape = shadow, four answers below.
    static constexpr double number1BoxX = 159, number1BoxY = 330;
    static constexpr double plusX = 327, plusY = 330;
    static constexpr double number2BoxX = 503, number2BoxY = 330;
    static constexpr double equalX = 687, equalY = 330;
    static constexpr double resultBoxX = 880, resultBoxY = 330;
    static constexpr double answerPozX[4] = {151, 395, 639, 884};
    static constexpr double answerPozY = 574;
    static constexpr double mathLockoutMs = 1500;

    mathGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~mathGame() override;

    struct Answer {
        glimmer::ClipPtr clip;
        int answer = 0;
        double ix = 0, iy = 0;
        bool armed = true;
    };

    int shapeNumber() const { return shapeNumber_; }
    int firstNumber() const { return firstNumber_; }
    int secoundNumber() const { return secoundNumber_; }
    int resultNumber() const { return resultNumber_; }
    const std::vector<int>& answerArray() const { return answerArray_; }
    const std::vector<Answer>& answers() const { return answers_; }
    glimmer::Clip* number1Symbol() const { return number1Symbol_.get(); }
    glimmer::Clip* number2Symbol() const { return number2Symbol_.get(); }
    glimmer::Clip* resultSymbol() const { return resultSymbol_.get(); }

    // The whole part of min + (max - min) r: min to max - 1.
    static int randomMinMax(int min, int max);
    // Half the side of the catch square around the result place.
    static constexpr double range = 25;

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void generateRandomShape();
    void createEquation();
    void createAnswers();
    void addElements();
    glimmer::ClipPtr addShape(double x, double y, int number);
    void onMouseDownDo(Answer& a, glimmer::Event& e);
    void fallowMouse();
    void onMouseUpDo();
    void stopFollowing();
    void goodAnswer();
    void wrongAnswer();
    void removeEventsAnswers();

    int shapeNumber_ = 0;
    int firstNumber_ = 0, secoundNumber_ = 0, resultNumber_ = 0;
    std::vector<int> answerArray_;
    std::vector<Answer> answers_;
    glimmer::ClipPtr number1Symbol_, number2Symbol_, resultSymbol_, myPlusSymbol_, myEqualSymbol_;

    Answer* held_ = nullptr;
    FingerFollow finger_;
    double diffX_ = 0, diffY_ = 0;

    bool canPlayWrong_ = true;
    uint64_t myTimeWrong_ = 0;
    bool fairySorry_ = false;  // a wrong sum made her sorry in this level
    uint64_t myTimer_ = 0;
};
