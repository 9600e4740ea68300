/*
 * Sets up a dot picture, checks each press against currentNumber_ and draws the joining lines on a
 * shape beneath the picture. A right press moves the number on and starts the hint wait for the
 * next dot. After the last dot, myTimer_ leads to fadeIn, then faded, then finishLevel. The steps
 * follow one another, so that one id is enough for cancelTimers to stop whichever is waiting.
 */
#include "game/minigames/numbersGame.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/Catalogue.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

numbersGame::numbersGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "numbers") {}

numbersGame::~numbersGame() = default;

void numbersGame::startGame() {
    auto& rt = Runtime::get();
    myNumbersScreen_ = rt.library().create("numbersScreen");
    addChild(myNumbersScreen_);

    // One deck for the whole run: a picture comes back only after every other one was shown.
    frame_ = deal(gameConfig::numbersArray, oneTo(myNumbersScreen_->totalFrames()));
    myNumbersScreen_->gotoAndStop(frame_);

    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);

    currentNumber_ = 1;
    // The finished picture starts invisible; fadeIn brings it up to full alpha.
    if (auto* elem = myNumbersScreen_->child("elem")) elem->setAlpha(0);
    myShape_ = make<Shape>();
    myShape_->setMouseEnabled(false);
    // The shape takes the picture's index and moves the picture one up, so the lines run under the
    // dots.
    addChildAt(myShape_, getChildIndex(myNumbersScreen_.get()));

    // Runs after the frame is chosen, because the dots belong to it. The first missing name ends
    // the list, so the dots must be numbered without gaps.
    for (int k = 1;; ++k) {
        auto* d = myNumbersScreen_->clip("number" + std::to_string(k));
        if (!d) break;
        dots_.push_back(d);
        d->onOwned(ev::TouchDown, weak(), [this, k](Event&) { pressed(k); });
    }
    startHint(1);
}

Clip* numbersGame::dot(int number) const {
    // The null answer outside the range also serves as the end test: no dot for currentNumber_
    // means that all are joined.
    return number >= 1 && number <= int(dots_.size()) ? dots_[number - 1] : nullptr;
}

void numbersGame::startHint(int number) {
    animTimer_ = later(numbersHintMs, [this, number] {
        if (ended()) return;
        animTimer_ = 0;
        if (auto* d = dot(number))
            if (auto* anim = d->clip("anim")) anim->gotoAndPlay(2);
    });
}

void numbersGame::pressed(int number) {
    if (ended()) return;
    // With currentNumber_ at 4, a press on 4 is right, 3 is passed over, and 2 or 6 is wrong.
    if (number == currentNumber_) rightPress(number);
    // The dot just joined, tapped again, and any dot once the last is joined were right: no reproach.
    else if (number != currentNumber_ - 1 && dot(currentNumber_)) wrongPress();
}

void numbersGame::rightPress(int number) {
    // The waiting hint was for the dot now pressed, and animTimer_ must be free for the next one.
    if (animTimer_) cancelTimer(animTimer_);
    animTimer_ = 0;
    // The connected look has its own hint clip: a hint already playing carries on in it.
    Clip* d = dot(number);
    // Frame and playing state are read before gotoAndStop(2), after which the name "anim" is
    // looked up afresh.
    Clip* hint = d->clip("anim");
    int hintFrame = hint ? hint->currentFrame() : 1;
    bool hinting = hint && hint->isPlaying();
    d->gotoAndStop(2);
    if (Clip* now = d->clip("anim"); now && hinting) now->gotoAndPlay(hintFrame);
    FxSound::PlaySound("_" + std::to_string(number), 1);
    zana("happy");
    zana("talk", 1000);
    // The last dot gets two lines: in a picture of ten, pressing 10 draws 10 to 1 and 9 to 10. Dot
    // 1 has no earlier dot to be joined to.
    if (!dot(number + 1)) drawLine(number, 1);
    if (number > 1) drawLine(number - 1, number);

    ++currentNumber_;
    if (dot(currentNumber_)) {
        startHint(currentNumber_);
    } else {
        myTimer_ = later(numbersFadeDelayMs, [this] { fadeIn(); });
    }
}

void numbersGame::wrongPress() {
    // One reproach a second at most, however fast the taps come.
    if (!canPlaySound_) return;
    canPlaySound_ = false;
    zana("wrong");
    zana("talk", 1000);
    playWrong();
    myTimer2_ = later(numbersLockoutMs, [this] {
        myTimer2_ = 0;
        canPlaySound_ = true;
    });
}

void numbersGame::drawLine(int from, int to) {
    auto* a = dot(from);
    auto* b = dot(to);
    // Does nothing if either number has no dot or the shape is already gone.
    if (!a || !b || !myShape_) return;
    myShape_->lineStyle(numbersLineThickness, Color::rgb(numbersLineColor));
    myShape_->moveTo(a->x(), a->y());
    myShape_->lineTo(b->x(), b->y());
}

void numbersGame::fadeIn() {
    myTimer_ = 0;
    if (ended()) return;
    auto* elem = myNumbersScreen_->child("elem");
    // A picture without "elem" has nothing to fade and goes straight to the praise.
    if (!elem) {
        faded();
        return;
    }
    TweenProps p;
    p.alpha = 1;
    p.onComplete = [self = weak(), this] {
        // The tween may finish after the game is gone or ended, so both are checked before going
        // on.
        if (self.lock() && !ended()) faded();
    };
    Runtime::get().tweens().to(elem->self(), numbersFadeSeconds, std::move(p));
}

void numbersGame::faded() {
    // The lines and dots were only the way to the picture; from here it stands alone.
    if (myShape_) {
        myShape_->removeFromParent();
        myShape_.reset();
    }
    disableDots();
    zana("happy");
    zana("talk", 2000);
    // A picture without a praise sound still finishes, only without that sound.
    if (const std::string praise = Catalogue::praise(frame_); !praise.empty()) FxSound::PlaySound(praise, 1);
    myTimer_ = later(gameConfig::finishGameTime, [this] { finishLevel(); });
}

void numbersGame::disableDots() {
    for (auto* d : dots_) {
        d->offType(ev::TouchDown);
        d->setVisible(false);
    }
}

void numbersGame::cancelTimers() {
    // Goes through the addresses so that each id is set to zero in place; zero means that no timer
    // is waiting.
    for (uint64_t* t : {&animTimer_, &myTimer_, &myTimer2_}) {
        if (*t) cancelTimer(*t);
        *t = 0;
    }
}

void numbersGame::closeClicked() {
    cancelTimers();
    Runtime::get().tweens().killAll();
    FxSound::StopSound(instruction());
    if (myShape_) {
        myShape_->removeFromParent();
        myShape_.reset();
    }
    disableDots();
    // Comes last because it removes the children and runs the close callback.
    closeLevel();
}
