#pragma once
// A letter and three pictures: the child taps the one whose name begins with the letter. The
// letter comes from a deck shared by every letters game of the run; a right tap says the
// picture's name, a wrong tap makes the fairy react (its sound at most once a second).
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/miniGame.h"

class lettersGame : public miniGame {
public:
    lettersGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructLevelFunction);
    ~lettersGame() override;

    const std::string& myLetter() const { return myLetter_; }
    // Row of the right word in the word table, and the three rows in screen order.
    int myNumber() const { return myNumber_; }
    const std::vector<int>& finalArray() const { return finalArray_; }

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void generateRandomArrayLetter();
    void generateRandomLevel();
    void init();
    void wrongClickElem();
    void goodClickElem(glimmer::Clip& picture);
    void finishAfterDelay();
    void disarmPictures();
    std::string promptName() const { return "letters" + myLetter_ + "Mp3"; }
    void playPrompt();
    void stopPrompt();

    std::string myLetter_;
    int myNumber_ = -1;
    std::vector<int> finalArray_;
    std::vector<glimmer::ClipPtr> objectsArray_;
    bool canPlaySound_ = true;
    uint64_t myTimer_ = 0;
    uint64_t myTimer2_ = 0;
};
