/*
 * Lays out four pictures and wires each to one of two answers. A tap on an equal one runs
 * wrongClick, which reacts and then ignores further wrong taps for 1500 ms; a tap on the odd one
 * runs rightClick, which hides it and finishes the level 1800 ms later. The finish timer's id also
 * tells wrongClick that the answer was found.
 */
#include "game/minigames/differenceGame.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

differenceGame::differenceGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "difference") {}

differenceGame::~differenceGame() = default;

void differenceGame::startGame() {
    canPlayWrong_ = true;
    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);

    // One deck for the whole run: an item comes back only after all thirty were used.
    shapeSelected_ = deal(gameConfig::differenceArray, oneTo(gameConfig::shapesLevels));
    differencePoz_ = randomInt(1, 4);

    auto& lib = Runtime::get().library();
    const std::string item = std::to_string(shapeSelected_);
    for (int col = 1; col <= 4; ++col) {
        // With item 7 and differencePoz_ 3, columns 1, 2 and 4 show shapesElem7 and column 3 shows
        // differenceElem7.
        const bool odd = col == differencePoz_;
        std::string name = (odd ? "differenceElem" : "shapesElem") + item;
        auto pic = lib.create(name);
        pic->setName(name);
        if (!odd)
            if (auto* bg = pic->child("elemBg")) bg->setVisible(false);
        pic->setPosition(gameConfig::shapesPozX[col - 1], differencePozY);
        addChild(pic);
        pictures_.push_back(pic);
        Clip* raw = pic.get();
        if (odd)
            pic->onOwned(ev::Click, weak(), [this, raw](Event&) { rightClick(*raw); });
        else
            pic->onOwned(ev::Click, weak(), [this](Event&) { wrongClick(); });
    }
}

// The equal pictures answer under the lockout; once the odd one is found they do nothing, so a
// right answer is never followed by a wrong reaction.
void differenceGame::wrongClick() {
    if (ended() || !canPlayWrong_ || myTimer_) return;
    zana("wrong");
    zana("talk", 1000);
    FxSound::StopSound(instruction());
    playWrong();
    canPlayWrong_ = false;
    myTimeWrong_ = later(differenceLockoutMs, [this] { canPlayWrong_ = true; });
}

void differenceGame::rightClick(Clip& odd) {
    // A hidden picture was already answered, so a second tap cannot start another finish timer.
    if (ended() || !odd.visible()) return;
    burstAt({odd.x(), odd.y()});

    odd.setVisible(false);
    FxSound::StopSound(instruction());
    zana("happy");
    zana("talk", 1000);
    playPraise();
    myTimer_ = later(differenceFinishMs, [this] {
        myTimer_ = 0;
        finishLevel();
    });
}

void differenceGame::closeClicked() {
    // Cancelled first, so the delayed finishLevel cannot follow closeLevel.
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    FxSound::StopSound(instruction());
    closeLevel();
}

void differenceGame::removeGameChildren() {
    // The lockout callback writes to this game, so it is cancelled before the game comes apart.
    if (myTimeWrong_) cancelTimer(myTimeWrong_);
    myTimeWrong_ = 0;
    for (auto& pic : pictures_) pic->offAll();
    pictures_.clear();
    miniGame::removeGameChildren();
}
