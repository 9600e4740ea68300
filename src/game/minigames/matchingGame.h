#pragma once
// Matching: eight picture cards face up, four items twice each. Two taps on the same item make
// a pair, which shrinks away under a star burst; the level ends when every pair is found.
#include <memory>
#include <vector>

#include "game/minigames/miniGame.h"

class matchingGame : public miniGame {
public:
    matchingGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~matchingGame() override;

    static constexpr int totalCards = 8;
    static constexpr double shrinkDelay = 0.5;      // s
    static constexpr double shrinkSeconds = 0.2;
    static constexpr double finishMs = 1500;        // after the last shrink ends
    static constexpr double talkMs = 1500;

    struct Card {
        glimmer::ClipPtr clip;
        bool active = false;
        bool locked = false;
        glimmer::ListenerId tapId = 0;
    };

    const std::vector<int>& shapesArray() const { return shapesArray_; }
    const std::vector<int>& finalArray() const { return finalArray_; }
    const std::vector<Card>& objectsArray() const { return objectsArray_; }
    int playGoodSoundNr() const { return playGoodSoundNr_; }

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void generateLevel();
    void cardTapped(size_t index);
    void praise();
    void wrong();
    void shrinkEnded(size_t index);
    void finish();
    void cancelFinish();

    std::vector<int> shapesArray_;
    std::vector<int> finalArray_;
    std::vector<Card> objectsArray_;
    std::vector<size_t> logicArray_;  // the selection, by card index, in tap order
    int playGoodSoundNr_ = 0;
    uint64_t myTimer = 0;
};
