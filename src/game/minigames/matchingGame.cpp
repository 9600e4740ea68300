/*
 * Deals four different shapes twice each over eight cards and turns taps into a selection of at
 * most two card indexes in logicArray_. A matching pair is locked at once and shrinks later; a
 * mismatch clears the whole selection. Each finished shrink calls shrinkEnded, which starts the
 * finish timer once all cards are locked. Timers and tweens are dropped on finish, close and
 * removal alike.
 */
#include "game/minigames/matchingGame.h"

#include <algorithm>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

matchingGame::matchingGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "matching") {}

matchingGame::~matchingGame() = default;

void matchingGame::startGame() {
    Runtime::get().tweens().killAll();
    logicArray_.clear();
    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", talkMs);
    generateLevel();
}

void matchingGame::generateLevel() {
    shapesArray_.clear();
    // Repeats are thrown away, so the four shapes differ and each one later makes exactly one
    // pair.
    while (shapesArray_.size() < 4) {
        int n = randomInt(1, gameConfig::shapesLevels);
        if (std::find(shapesArray_.begin(), shapesArray_.end(), n) == shapesArray_.end()) shapesArray_.push_back(n);
    }
    std::vector<int> list = shapesArray_;
    list.insert(list.end(), shapesArray_.begin(), shapesArray_.end());
    finalArray_.assign(totalCards, 0);
    std::vector<bool> taken(totalCards, false);
    for (int n : list) {
        // Eight numbers go into eight slots, redrawing while a slot is taken, so no slot keeps its
        // starting 0.
        int slot = randomInt(0, totalCards - 1);
        while (taken[slot]) slot = randomInt(0, totalCards - 1);
        taken[slot] = true;
        finalArray_[slot] = n;
    }
    std::weak_ptr<DisplayObject> w = weak();
    objectsArray_.clear();
    for (int k = 0; k < totalCards; ++k) {
        std::string name = "shapesElem" + std::to_string(finalArray_[k]);
        Card card;
        card.clip = Runtime::get().library().create(name);
        card.clip->setName(name);
        // The first four cards fill the upper row and the rest the lower: k = 5 lands in column 1
        // of the lower row.
        card.clip->setPosition(gameConfig::shapesPozX[k % 4], k < 4 ? gameConfig::shapesPozY : gameConfig::shadowPozY);
        addChild(card.clip);
        size_t index = size_t(k);
        // Takes an index, not a pointer, because the card is moved into the list and the list
        // moves its cards again as it grows. The weak reference is tested before any member is
        // touched.
        card.tapId = card.clip->on(ev::Click, [this, w, index](Event&) {
            if (w.lock() && !ended()) cardTapped(index);
        });
        objectsArray_.push_back(std::move(card));
    }
}

void matchingGame::cardTapped(size_t index) {
    Card& tapped = objectsArray_[index];
    if (tapped.locked) return;
    // Frame 1 means not selected and frame 2 selected. The card joins the selection here, before
    // its frame changes below.
    if (tapped.clip->currentFrame() == 1) logicArray_.push_back(index);
    if (tapped.clip->currentFrame() == 2) {
        tapped.clip->gotoAndStop(1);
        tapped.active = false;
        // A second tap on a selected card takes it back out, so one card can never be paired with
        // itself.
        std::erase(logicArray_, index);
    } else {
        tapped.clip->gotoAndStop(2);
        tapped.active = true;
    }

    // Cards of the same shape share a clip name, so equal names on two different indexes are a
    // pair.
    if (logicArray_.size() >= 2 &&
        objectsArray_[logicArray_[0]].clip->name() == objectsArray_[logicArray_[1]].clip->name()) {
        const std::string item = objectsArray_[logicArray_[0]].clip->name();
        std::weak_ptr<DisplayObject> w = weak();
        for (size_t i = 0; i < objectsArray_.size(); ++i) {
            Card& c = objectsArray_[i];
            if (c.clip->name() != item) continue;
            ++playGoodSoundNr_;
            // Both cards of a pair pass here, and the count is even only on the second, so each
            // pair is praised once.
            if (playGoodSoundNr_ % 2 == 0) praise();
            if (c.tapId) c.clip->off(c.tapId);
            c.tapId = 0;
            c.locked = true;
            // A card shrunk to nothing must not catch taps meant for what lies beneath.
            c.clip->setMouseEnabled(false);
            TweenProps shrink;
            shrink.scaleX = 0;
            shrink.scaleY = 0;
            shrink.delay = shrinkDelay;
            shrink.easing = ease::cubicOut;
            shrink.onComplete = [this, w, i] {
                if (w.lock() && !ended()) shrinkEnded(i);
            };
            Runtime::get().tweens().to(c.clip, shrinkSeconds, shrink);
        }
        // The matched cards keep their active flag, so the last line of this method leaves them on
        // frame 2 while they wait to shrink.
        logicArray_.clear();
    } else if (logicArray_.size() == 2) {
        wrong();
        // Resets all the cards, not just the two tapped.
        for (auto& c : objectsArray_) {
            c.active = false;
            c.clip->gotoAndStop(1);
        }
        logicArray_.clear();
    }

    for (auto& c : objectsArray_) c.clip->gotoAndStop(c.active ? 2 : 1);
}

void matchingGame::praise() {
    zana("happy");
    zana("talk", talkMs);
    playPraise();
}

void matchingGame::wrong() {
    zana("wrong");
    zana("talk", talkMs);
    playWrong();
}

void matchingGame::shrinkEnded(size_t index) {
    // A pair's shrink ends 0.5 + 0.2 s after the match and the wait adds 1.5 s, so the level ends
    // about 2.2 s after the last match. Cards count as locked from the match on, so an earlier
    // pair's shrink may start the wait while the last pair is still shrinking; this cancel lets
    // the later end start it anew.
    cancelFinish();
    const Card& card = objectsArray_[index];
    burstAt({card.clip->x(), card.clip->y()}, true);
    bool all = std::all_of(objectsArray_.begin(), objectsArray_.end(), [](const Card& c) { return c.locked; });
    if (all) {
        // Every shrink end restarts the wait: the level ends after the last one.
        myTimer = later(finishMs, [this] { finish(); });
    }
}

void matchingGame::finish() {
    cancelFinish();
    Runtime::get().tweens().killAll();
    finishLevel();
}

void matchingGame::cancelFinish() {
    if (myTimer) cancelTimer(myTimer);
    myTimer = 0;
}

void matchingGame::closeClicked() {
    // Ends pending shrinks, which could otherwise start the finish timer again after the close.
    Runtime::get().tweens().killAll();
    cancelFinish();
    FxSound::StopSound(instruction());
    closeLevel();
}

void matchingGame::removeGameChildren() {
    cancelFinish();
    Runtime::get().tweens().killAll();
    // A matched card has tapId 0, as its listener went when it was locked.
    for (auto& c : objectsArray_)
        if (c.tapId) c.clip->off(c.tapId);
    objectsArray_.clear();
    logicArray_.clear();
    miniGame::removeGameChildren();
}
