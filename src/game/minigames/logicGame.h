#pragma once
// Complete the pattern A B A _: the child drags the right one of four shapes into the gap. It
// is taken the moment the finger reaches the gap's drawn shape; a wrong shape held there draws
// the wrong reaction (at most once per lockout) and stays in the finger.
#include <memory>
#include <vector>

#include "game/minigames/FingerFollow.h"
#include "game/minigames/miniGame.h"

class logicGame : public miniGame {
public:
    // Pattern A B A and a gap on the shapes rows; choices below.
    static constexpr double logicLockoutMs = 1500;
    static constexpr double logicFinishMs = 1500;

    logicGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~logicGame() override;

    int elem1() const { return elem1_; }
    int elem2() const { return elem2_; }
    const std::vector<int>& randomArray() const { return randomArray_; }
    int elemPoz() const { return elemPoz_; }
    // The top row, places 1 to 4 (the fourth is the gap), and the four choices.
    const std::vector<glimmer::ClipPtr>& logicalArray() const { return logicalArray_; }
    std::vector<glimmer::ClipPtr> elementsArray() const;

    // The right choice's index: the whole number nearest to r x 3, a half going up.
    static int elemPozFor(double r);

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    struct Choice {
        glimmer::ClipPtr clip;
        double ix = 0, iy = 0;
        bool good = false;
        bool armed = true;
    };

    void generateRandomLevel();
    void generateRandomArray();
    void onMouseDownDo(Choice& c, glimmer::Event& e);
    void fallowMouse();
    void onMouseUpDo();
    void stopFollowing();
    void wrongOne();
    void finishStep();

    int elem1_ = 0, elem2_ = 0;
    std::vector<glimmer::ClipPtr> logicalArray_;
    std::vector<int> randomArray_;
    int elemPoz_ = 0;
    std::vector<Choice> choices_;

    Choice* held_ = nullptr;
    FingerFollow finger_;
    double diffX_ = 0, diffY_ = 0;

    bool canPlaySound_ = true;
    bool gapFilled_ = false;  // the right shape sits in the gap: nothing over it is wrong now
    uint64_t myTimer_ = 0;
    uint64_t myTimer2_ = 0;
};
