/*
 * Deals ten cards, turns them on taps and ends the level when all are locked. A tap enters
 * onClickElem, which collects the open indices in logicArray_; the second open card leads to match
 * or mismatch. match locks the pair, and each card's finished shrink goes on to verifyEndLevel,
 * which starts the closing timer. mismatch disarms the whole table until delayCards turns the
 * unlocked cards back and arms them again.
 */
#include "game/minigames/memoryGame.h"

#include <algorithm>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

namespace {
constexpr double matchWaitSeconds = 0.5;
constexpr double shrinkSeconds = 0.5;
// Timers count in milliseconds, the tween values above in seconds.
constexpr double mismatchMs = 500;
constexpr double finishMs = 1500;
}  // namespace

memoryGame::memoryGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "memory") {}

memoryGame::~memoryGame() = default;

void memoryGame::startGame() {
    // Whatever other screens left moving must not run over the cards.
    Runtime::get().tweens().killAll();
    logicArray_.clear();
    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);
    std::vector<int> faces;
    generateRandomLevel(faces);
    addElementsToStage(faces);
}

void memoryGame::generateRandomLevel(std::vector<int>& faces) {
    const int pairs = totalCards / 2;
    std::vector<int> five;
    // Repeated faces are drawn again, so the loop only ends if shapesLevels is at least 5.
    while (int(five.size()) < pairs) {
        int f = randomInt(1, gameConfig::shapesLevels);
        if (std::find(five.begin(), five.end(), f) == five.end()) five.push_back(f);
    }
    faces = five;
    faces.insert(faces.end(), five.begin(), five.end());
    // Swapping from the back with a slot in 0..i, itself included, gives each order the same
    // chance.
    for (int i = int(faces.size()) - 1; i > 0; --i) std::swap(faces[i], faces[randomInt(0, i)]);
}

void memoryGame::addElementsToStage(const std::vector<int>& faces) {
    auto& lib = Runtime::get().library();
    objectsArray_.clear();
    for (int k = 1; k <= int(faces.size()); ++k) {
        std::string name = "memoryCard" + std::to_string(faces[k - 1]);
        auto clip = lib.create(name);
        addChild(clip);
        clip->gotoAndStop(faceDown);
        // Cards 1 to 5 fill the upper row; card 6 starts the lower one at memoryPozX[0].
        if (k <= 5) clip->setPosition(memoryPozX[k - 1], memoryPoz1Y);
        else clip->setPosition(memoryPozX[k - 6], memoryPoz2Y);
        clip->setName(name);
        int index = k - 1;
        // The listener keeps the index, not a reference, because objectsArray_ still grows in this
        // loop and may move its cards.
        clip->onOwned(ev::Click, weak(), [this, index](Event&) { onClickElem(index); });
        objectsArray_.push_back({clip, false, true});
    }
}

void memoryGame::onClickElem(int index) {
    if (ended()) return;
    Card& card = objectsArray_[index];
    if (!card.armed) return;
    // The clip's frame is the card's only record of which side shows. A second tap on an open card
    // turns it back and takes it off the list.
    bool wasDown = card.clip->currentFrame() == faceDown;
    if (wasDown) {
        logicArray_.push_back(index);
        card.clip->gotoAndStop(faceUp);
    } else {
        card.clip->gotoAndStop(faceDown);
        std::erase(logicArray_, index);
    }
    FxSound::PlaySound("flipCardMp3", 1);

    // The list never grows past two: match empties it at once, and mismatch disarms all cards
    // until it is emptied.
    if (logicArray_.size() == 2) {
        auto& a = objectsArray_[logicArray_[0]];
        auto& b = objectsArray_[logicArray_[1]];
        if (a.clip->symbolName() == b.clip->symbolName()) match();
        else mismatch();
    }
}

void memoryGame::match() {
    for (int index : logicArray_) {
        Card& card = objectsArray_[index];
        // Disarming stops taps during the shrink; the lock keeps delayCards from arming the card
        // again.
        card.armed = false;
        card.locked = true;
        playGoodSound();
        TweenProps p;
        p.scaleX = 0;
        p.scaleY = 0;
        p.delay = matchWaitSeconds;
        p.easing = ease::cubicOut;
        p.onComplete = [self = weak(), this, index] {
            if (self.lock() && !ended()) verifyEndLevel(index);
        };
        Runtime::get().tweens().to(card.clip, shrinkSeconds, std::move(p));
    }
    // The child may go on turning cards while the pair waits and shrinks.
    logicArray_.clear();
}

void memoryGame::playGoodSound() {
    // Called once per card: the pair is praised once.
    if (++playGoodSoundNr_ % 2 != 0) return;
    zana("happy");
    zana("talk", 1000);
    playPraise();
}

void memoryGame::mismatch() {
    // No third card can be opened while the wrong pair is being shown.
    for (auto& c : objectsArray_) c.armed = false;
    delayTimer_ = later(mismatchMs, [this] { if (!ended()) delayCards(); });
}

void memoryGame::delayCards() {
    delayTimer_ = 0;
    for (auto& c : objectsArray_) {
        if (c.locked) continue;
        c.clip->gotoAndStop(faceDown);
        c.armed = true;
    }
    logicArray_.clear();
}

void memoryGame::verifyEndLevel(int index) {
    // Cards are locked when matched, not when shrunk, so several completions can find all of them
    // locked. Each one restarts the wait: completions at 1.0 s and 1.8 s end the level once, at
    // 3.3 s.
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    auto& card = objectsArray_[index];
    burstAt({card.clip->x(), card.clip->y()}, true);

    bool all = std::all_of(objectsArray_.begin(), objectsArray_.end(), [](const Card& c) { return c.locked; });
    if (all) {
        myTimer_ = later(finishMs, [this] { finishAfterAnim(); });
    }
}

void memoryGame::finishAfterAnim() {
    myTimer_ = 0;
    Runtime::get().tweens().killAll();
    finishLevel();
}

void memoryGame::closeClicked() {
    Runtime::get().tweens().killAll();
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    FxSound::StopSound(instruction());
    closeLevel();
}

// Both finishLevel and closeLevel arrive here, so the turn-back timer is cancelled whichever way
// the game ends.
void memoryGame::removeGameChildren() {
    Runtime::get().tweens().killAll();
    if (delayTimer_) cancelTimer(delayTimer_);
    delayTimer_ = 0;
    for (auto& c : objectsArray_) {
        c.armed = false;
        c.clip->offAll();
    }
    miniGame::removeGameChildren();
}
