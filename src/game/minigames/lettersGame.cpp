/*
 * Plays one level: draws a letter, picks a table row that begins with it and two that do not,
 * scatters the three over the slots, then shows them and speaks the letter's prompt. finalArray_
 * and objectsArray_ keep the same slot order, which is how a tapped picture leads back to its
 * word. A right tap disarms the pictures and starts the finish timer; a wrong one leaves them live
 * for another try.
 */
#include "game/minigames/lettersGame.h"

#include <algorithm>

#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

namespace {
constexpr int wordRows = int(std::size(lettersGame::lettersWords));

char initialOf(int row) { return lettersGame::lettersWords[row].word[0]; }
}  // namespace

lettersGame::lettersGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructLevelFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructLevelFunction), "letters") {}

lettersGame::~lettersGame() = default;

void lettersGame::startGame() {
    generateRandomArrayLetter();
    generateRandomLevel();
    init();
}

// One deck for the whole run: each letter once per filling, across rounds.
void lettersGame::generateRandomArrayLetter() {
    myLetter_ = deal(gameConfig::lettersArray,
                     std::vector<std::string>(std::begin(lettersTable), std::end(lettersTable)));
    if (auto* texts = gameScreen()->clip("texts"))
        if (auto* letters = texts->clip("letters")) letters->gotoAndStop(myLetter_);
}

void lettersGame::generateRandomLevel() {
    const char letter = myLetter_.empty() ? '\0' : myLetter_[0];
    // Redraws until the row begins with the letter, so each deck letter needs at least one word in
    // the table or the loop would not end. For "m" it stops at row 0, mirror, or row 19, mask.
    do myNumber_ = randomInt(0, wordRows - 1);
    while (initialOf(myNumber_) != letter);

    // The two others never share the letter, but may share an initial with each other.
    int other1, other2;
    do other1 = randomInt(0, wordRows - 1);
    while (other1 == myNumber_ || initialOf(other1) == letter);
    do other2 = randomInt(0, wordRows - 1);
    while (other2 == myNumber_ || other2 == other1 || initialOf(other2) == letter);

    // -1 marks a free slot, because 0 is a real row.
    finalArray_.assign(3, -1);
    for (int row : {myNumber_, other1, other2}) {
        int slot = randomInt(0, 2);
        while (finalArray_[slot] != -1) slot = randomInt(0, 2);
        finalArray_[slot] = row;
    }
}

void lettersGame::init() {
    auto& lib = Runtime::get().library();
    for (int slot = 0; slot < 3; ++slot) {
        const int row = finalArray_[slot];
        // Picture names count from 1 and table rows from 0: row 11, frog, is lettersElem12.
        std::string name = "lettersElem" + std::to_string(row + 1);
        auto pic = lib.create(name);
        pic->setName(name);
        pic->setPosition(pozXLetters[slot], pozYLetters);
        gameScreen()->addChild(pic);
        objectsArray_.push_back(pic);
        Clip* raw = pic.get();
        if (row == myNumber_)
            pic->onOwned(ev::Click, weak(), [this, raw](Event&) { goodClickElem(*raw); });
        else
            pic->onOwned(ev::Click, weak(), [this](Event&) { wrongClickElem(); });
    }

    canPlaySound_ = true;
    playPrompt();
    zana("prezent");
    zana("talk", 2000);
}

// A missing prompt is a trace line; the game goes on without it.
void lettersGame::playPrompt() {
    const std::string name = promptName();
    if (!Runtime::get().library().soundPath(name)) {
        trace("Sound " + name + " not found!");
        return;
    }
    FxSound::PlaySound(name, 1);
}

void lettersGame::stopPrompt() {
    const std::string name = promptName();
    if (!Runtime::get().library().soundPath(name)) {
        trace("Sound " + name + " not found!");
        return;
    }
    FxSound::StopSound(name);
}

void lettersGame::wrongClickElem() {
    if (ended()) return;
    // The fairy answers every wrong tap; the sound only once per lockout.
    zana("wrong");
    zana("talk", 1000);
    if (!canPlaySound_) return;
    canPlaySound_ = false;
    stopPrompt();
    playWrong();
    // A second wrong tap 400 ms after the first moves the fairy again but stays silent; one after
    // 1000 ms is heard.
    myTimer2_ = later(lettersWrongSoundMs, [this] { canPlaySound_ = true; });
}

void lettersGame::goodClickElem(Clip& picture) {
    if (ended()) return;
    // The picture sits on the game screen, so its origin goes through stage coordinates into this
    // object's own before the burst is placed.
    burstAt(globalToLocal(picture.localToGlobal({0, 0})));
    pop(picture);

    FxSound::StopSound("wrongMp31");
    FxSound::StopSound("wrongMp32");
    stopPrompt();

    // The picture's own sound: the word table's, which is not always the word.
    int row = -1;
    // The slot found here gives the table row. For perfume that row's sound is "perfumebottle", so
    // the picture's name could not stand in for it.
    for (int slot = 0; slot < int(objectsArray_.size()); ++slot)
        if (objectsArray_[slot].get() == &picture) row = finalArray_[slot];
    if (row >= 0) FxSound::PlaySound(lettersWords[row].sound, 1);

    zana("happy");
    zana("talk", 1500);
    myTimer_ = later(gameConfig::finishGameTime, [this] { finishAfterDelay(); });
    // The level stays up until the timer fires, and another right tap in that time would start a
    // second finish timer.
    disarmPictures();
}

void lettersGame::disarmPictures() {
    for (auto& pic : objectsArray_) pic->offType(ev::Click);
}

void lettersGame::finishAfterDelay() {
    myTimer_ = 0;
    finishLevel();
}

// The close leaves a word or wrong sound that is playing to end by itself.
void lettersGame::closeClicked() {
    // A close during the wait after a right tap must drop the pending finish, or the level would
    // be both closed and finished.
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    stopPrompt();
    Runtime::get().tweens().killAll();
    closeLevel();
}

void lettersGame::removeGameChildren() {
    // The lockout timer goes too, so that it does not fire for a level already taken down.
    if (myTimer2_) cancelTimer(myTimer2_);
    myTimer2_ = 0;
    disarmPictures();
    if (auto* screen = gameScreen()) screen->removeChildren();
    objectsArray_.clear();
    miniGame::removeGameChildren();
}
