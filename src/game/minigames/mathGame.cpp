/*
 * Makes a sum and four possible answers, all shown on copies of one shape, and lets the child drag
 * an answer onto the result's shadow. The order in startGame matters: the shape and the sum must
 * exist before the answers are made, and all of them before anything is drawn. A press sets held_
 * and starts finger_, and fallowMouse judges the position as the shape moves. The right answer
 * locks them all and starts the finish timer; a wrong one goes home and can be tried again.
 */
#include "game/minigames/mathGame.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

mathGame::mathGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "math") {}

mathGame::~mathGame() = default;

// The fraction is cut off, so max itself is not reached: for 8 and 15, a random 0.5 gives 11.5 and
// so 11, and 0.99 gives 14.
int mathGame::randomMinMax(int min, int max) { return int(min + (max - min) * random()); }

// The fairy is asked for nothing at the start: only a wrong answer makes her react.
void mathGame::startGame() {
    canPlayWrong_ = true;
    FxSound::PlaySound(instruction(), 1);
    generateRandomShape();
    createEquation();
    createAnswers();
    addElements();
}

// One deck for the whole run: within a filling no shape comes twice.
void mathGame::generateRandomShape() {
    shapeNumber_ = deal(gameConfig::mathArray, oneTo(gameConfig::shapesLevels));
}

void mathGame::createEquation() {
    // The result is 8 to 14. The first number stops two below it, so the second is at least 2: a
    // result of 8 allows 1 + 7 up to 6 + 2.
    resultNumber_ = randomMinMax(8, 15);
    firstNumber_ = randomMinMax(1, resultNumber_ - 1);
    secoundNumber_ = resultNumber_ - firstNumber_;
}

void mathGame::createAnswers() {
    std::vector<int> list{resultNumber_};
    // Wrong answers come from 5 to 14, ten values for three places, so the loop can always find
    // enough different ones.
    while (list.size() < 4) {
        int n = randomMinMax(5, 15);
        if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
    }
    answerArray_.assign(4, 0);
    for (int n : list) {
        // 0 marks a free slot, which works because no answer is below 5.
        int slot = randomInt(0, 3);
        while (answerArray_[slot] != 0) slot = randomInt(0, 3);
        answerArray_[slot] = n;
    }
}

ClipPtr mathGame::addShape(double x, double y, int number) {
    auto& lib = Runtime::get().library();
    std::string name = "shapesElem" + std::to_string(shapeNumber_);
    auto clip = lib.create(name);
    clip->setName(name);
    clip->setPosition(x, y);
    if (auto* bg = clip->child("elemBg")) bg->setVisible(false);
    auto digits = lib.create("mathSymbol");
    digits->setName("mathSymbol");
    // The number picks the frame directly. Sums and answers together ask for frames 1 to 14.
    digits->gotoAndStop(number);
    // As a child of the shape, the number moves along when the shape is dragged.
    clip->addChild(digits);
    gameScreen()->addChild(clip);
    return clip;
}

void mathGame::addElements() {
    auto& lib = Runtime::get().library();
    number1Symbol_ = addShape(number1BoxX, number1BoxY, firstNumber_);
    number2Symbol_ = addShape(number2BoxX, number2BoxY, secoundNumber_);

    std::string shadow = "shapesShadow" + std::to_string(shapeNumber_);
    resultSymbol_ = lib.create(shadow);
    resultSymbol_->setName(shadow);
    resultSymbol_->setPosition(resultBoxX, resultBoxY);
    gameScreen()->addChild(resultSymbol_);

    // Reserved up front: the press listeners keep plain pointers into this list.
    answers_.reserve(4);
    for (int k = 0; k < 4; ++k) {
        auto clip = addShape(answerPozX[k], answerPozY, answerArray_[k]);
        // The place where the clip was put is kept as its home, to which a wrong or dropped answer
        // returns.
        answers_.push_back({clip, answerArray_[k], clip->x(), clip->y(), true});
    }
    for (auto& a : answers_) {
        Answer* raw = &a;
        a.clip->onOwned(ev::TouchDown, weak(), [this, raw](Event& e) { onMouseDownDo(*raw, e); });
    }

    myPlusSymbol_ = lib.create("plusSymbol");
    myPlusSymbol_->setPosition(plusX, plusY);
    gameScreen()->addChild(myPlusSymbol_);
    myEqualSymbol_ = lib.create("equalSymbol");
    myEqualSymbol_->setPosition(equalX, equalY);
    gameScreen()->addChild(myEqualSymbol_);
}

void mathGame::onMouseDownDo(Answer& a, Event& e) {
    if (ended() || !a.armed || held_) return;
    if (!onStage()) return;
    held_ = &a;
    Clip* screen = gameScreen();
    // Raises the shape above the others on the screen, so it is not dragged behind them.
    screen->setChildIndex(a.clip.get(), screen->numChildren() - 1);
    // The answers are children of the game screen, so the finger is measured in the screen's
    // coordinates, here and while following.
    Point local = screen->globalToLocal({e.stageX, e.stageY});
    diffX_ = a.clip->x() - local.x;
    diffY_ = a.clip->y() - local.y;

    finger_.start(*this, e, [this] { fallowMouse(); }, [this] { onMouseUpDo(); });
}

void mathGame::fallowMouse() {
    if (!held_) return;
    Answer& a = *held_;
    Point local = gameScreen()->globalToLocal(finger_.point());
    a.clip->setPosition(local.x + diffX_, local.y + diffY_);
    // Comes before the catch test, so a shape pulled too low goes home without being judged.
    if (a.clip->y() > gameConfig::Y_LIMIT) {
        a.clip->setPosition(a.ix, a.iy);
        stopFollowing();
        return;
    }
    // Strictly inside: a position exactly `range` away on either axis is outside.
    const bool caught = std::abs(a.clip->x() - resultBoxX) < range &&
                        std::abs(a.clip->y() - resultBoxY) < range;
    if (!caught) return;
    // Judged by value, with the finger still down. With the result place at 880, 330, a shape at
    // 860, 350 is 20 away on both axes and is caught; at 850 it is 30 away and is not.
    if (a.answer == resultNumber_) {
        a.clip->setPosition(resultBoxX, resultBoxY);
        // Clears held_ first, so that the finger lifting later does not send the placed shape
        // home.
        stopFollowing();
        pop(*a.clip);
        goodAnswer();
        removeEventsAnswers();
    } else {
        // The shape goes home even when the lockout keeps the reaction silent. Ending the drag
        // here means one drag brings at most one wrong answer.
        wrongAnswer();
        a.clip->setPosition(a.ix, a.iy);
        stopFollowing();
    }
}

void mathGame::onMouseUpDo() {
    if (!held_) return;
    held_->clip->setPosition(held_->ix, held_->iy);
    stopFollowing();
}

void mathGame::stopFollowing() {
    finger_.stop();
    held_ = nullptr;
}

// No praise here: the spoken sum is the reward. Only a fairy still sorry for an earlier wrong
// sum is asked back to her presenting pose.
void mathGame::goodAnswer() {
    if (fairySorry_) zana("prezent");
    fairySorry_ = false;
    // The sound name is an underscore and the sum, such as "_12".
    FxSound::PlaySound("_" + std::to_string(resultNumber_), 1);
    burstAt({resultBoxX, resultBoxY});
    myTimer_ = later(gameConfig::finishGameTime, [this] {
        myTimer_ = 0;
        finishLevel();
    });
}

void mathGame::wrongAnswer() {
    if (ended() || !canPlayWrong_) return;
    zana("wrong");
    zana("talk", 1000);
    // Set only when she really reacts; a wrong answer during the lockout leaves the flag as it
    // was.
    fairySorry_ = true;
    FxSound::StopSound(instruction());
    playWrong();
    canPlayWrong_ = false;
    myTimeWrong_ = later(mathLockoutMs, [this] { canPlayWrong_ = true; });
}

void mathGame::removeEventsAnswers() {
    // Also called when the level is taken down, perhaps in the middle of a drag.
    stopFollowing();
    for (auto& a : answers_) {
        a.armed = false;
        a.clip->offType(ev::TouchDown);
    }
}

// The close stops no sound.
void mathGame::closeClicked() { closeLevel(); }

// The game screen goes; the star effect stays and ends by its own stop sequence.
void mathGame::removeGameChildren() {
    if (myTimer_) cancelTimer(myTimer_);
    if (myTimeWrong_) cancelTimer(myTimeWrong_);
    myTimer_ = myTimeWrong_ = 0;
    // Must come before answers_ is cleared: held_ and the press listeners point into that list.
    removeEventsAnswers();
    if (auto* screen = gameScreen()) removeChild(screen);
    answers_.clear();
    number1Symbol_.reset();
    number2Symbol_.reset();
    resultSymbol_.reset();
    myPlusSymbol_.reset();
    myEqualSymbol_.reset();
}
