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
    // The letter deck's letters, the word table (picture "lettersElem" + row + 1),
    // the row of three pictures.
    static constexpr const char* lettersTable[14] = {"m", "g", "s", "t", "c", "r", "p",
                                                     "j", "d", "l", "f", "u", "h", "q"};
    struct LettersWord {
        const char* word;
        const char* sound;  // said on a right tap; not always the word itself
    };
    static constexpr LettersWord lettersWords[21] = {
        {"mirror", "mirror"}, {"gown", "gown"}, {"shoe", "shoe"}, {"tiara", "tiara"},
        {"castle", "castle"}, {"ring", "ring"}, {"purse", "purse"}, {"jewelry box", "jewelry_box"},
        {"diary", "diary"}, {"lipstick", "lipstick"}, {"perfume", "perfumebottle"}, {"frog", "frog"},
        {"carriage", "cariage"}, {"umbrella", "umbrella"}, {"fan", "fan"}, {"hourglass", "hourglass"},
        {"throne", "throne"}, {"gloves", "gloves"}, {"closet", "closet"}, {"mask", "mask"},
        {"quiver", "quiver"}};
    static constexpr double pozXLetters[3] = {182, 472, 762};
    static constexpr double pozYLetters = 386;
    static constexpr double lettersWrongSoundMs = 1000;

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
