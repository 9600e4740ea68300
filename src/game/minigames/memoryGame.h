#pragma once
// Ten cards face down in two rows of five: the child turns two at a time looking for the five
// pairs. A pair waits, shrinks away and leaves stars; a wrong pair turns back without reproach.
#include <memory>
#include <vector>

#include "game/minigames/miniGame.h"

class memoryGame : public miniGame {
public:
    // Two rows of five cards.
    static constexpr int totalCards = 10;
    static constexpr double memoryPozX[5] = {127, 298, 469, 640, 812};
    static constexpr double memoryPoz1Y = 264;
    static constexpr double memoryPoz2Y = 514;

    memoryGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~memoryGame() override;

    struct Card {
        glimmer::ClipPtr clip;
        bool locked = false;  // its pair was found
        bool armed = false;   // takes taps
    };
    const std::vector<Card>& cards() const { return objectsArray_; }
    size_t openCards() const { return logicArray_.size(); }

    static constexpr int faceUp = 1;
    static constexpr int faceDown = 2;

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void generateRandomLevel(std::vector<int>& faces);
    void addElementsToStage(const std::vector<int>& faces);
    void onClickElem(int index);
    void match();
    void mismatch();
    void playGoodSound();
    void delayCards();
    void verifyEndLevel(int index);
    void finishAfterAnim();

    std::vector<Card> objectsArray_;
    std::vector<int> logicArray_;  // indices into objectsArray_, in the order turned
    int playGoodSoundNr_ = 0;
    uint64_t myTimer_ = 0;
    uint64_t delayTimer_ = 0;
};
