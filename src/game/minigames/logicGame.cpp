/*
 * Lays out the pattern row and four choices, then lets the child drag one choice at a time. A
 * press sets held_ and starts finger_, which is given fallowMouse and onMouseUpDo to call back;
 * each way out of a drag goes through stopFollowing. The right shape snaps into the gap and starts
 * the finish timer, while a wrong one stays held and can set off the wrong reaction again.
 */
#include "game/minigames/logicGame.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

logicGame::logicGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "logic") {}

logicGame::~logicGame() = default;

std::vector<ClipPtr> logicGame::elementsArray() const {
    std::vector<ClipPtr> out;
    for (auto& c : choices_) out.push_back(c.clip);
    return out;
}

int logicGame::elemPozFor(double r) { return int(std::floor(r * 3 + 0.5)); }

void logicGame::startGame() {
    canPlaySound_ = true;
    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);
    generateRandomLevel();
}

void logicGame::generateRandomLevel() {
    elem1_ = randomInt(1, gameConfig::shapesLevels);
    do elem2_ = randomInt(1, gameConfig::shapesLevels);
    while (elem2_ == elem1_);

    auto& lib = Runtime::get().library();
    for (int p = 1; p <= 4; ++p) {
        // Odd places take A and even ones B, so the gap at place 4 is made from B's own clip.
        std::string name = "shapesElem" + std::to_string(p % 2 ? elem1_ : elem2_);
        auto clip = lib.create(name);
        clip->setName(name);
        clip->setPosition(gameConfig::shapesPozX[p - 1], gameConfig::shapesPozY);
        // The gap shows its empty frame and keeps its drop area.
        if (p == 4)
            if (auto* elem = clip->child("elem")) elem->setVisible(false);
        addChild(clip);
        logicalArray_.push_back(clip);
    }

    // Needs elem2_ already drawn, and must fill elemPoz_ before the choices below are marked good
    // or not.
    generateRandomArray();
    // Reserved up front: the press listeners keep plain pointers into this list.
    choices_.reserve(4);
    for (int p = 1; p <= 4; ++p) {
        std::string name = "shapesElem" + std::to_string(randomArray_[p - 1]);
        auto clip = lib.create(name);
        clip->setName(name);
        if (auto* bg = clip->child("elemBg")) bg->setVisible(false);
        clip->setPosition(gameConfig::shapesPozX[p - 1], gameConfig::shadowPozY);
        addChild(clip);
        choices_.push_back({clip, clip->x(), clip->y(), p - 1 == elemPoz_, true});
        Choice* c = &choices_.back();
        clip->onOwned(ev::TouchDown, weak(), [this, c](Event& e) { onMouseDownDo(*c, e); });
    }
}

// Four distinct numbers, none of them B; then B takes the right place. A may be offered too.
void logicGame::generateRandomArray() {
    // Needs at least five shapes to choose from, or the loop never ends. With B = 3, a draw of 1,
    // 5, 2, 4 and elemPoz_ 2 become 1, 5, 3, 4: still distinct, since B was kept out of the draw.
    while (randomArray_.size() < 4) {
        int n = randomInt(1, gameConfig::shapesLevels);
        if (n == elem2_ || std::find(randomArray_.begin(), randomArray_.end(), n) != randomArray_.end()) continue;
        randomArray_.push_back(n);
    }
    elemPoz_ = elemPozFor(random());
    randomArray_[elemPoz_] = elem2_;
}

void logicGame::onMouseDownDo(Choice& c, Event& e) {
    // held_ also turns away a second finger while one shape is being dragged.
    if (ended() || !c.armed || held_) return;
    if (!onStage()) return;
    held_ = &c;
    setChildIndex(c.clip.get(), numChildren() - 1);
    Point local = globalToLocal({e.stageX, e.stageY});
    // Keeps the grabbed spot under the finger: a shape at x 300 pressed at 320 gives -20, so a
    // finger at 400 puts it at 380.
    diffX_ = c.clip->x() - local.x;
    diffY_ = c.clip->y() - local.y;

    // Watched on the stage: the finger may be lifted where the shape no longer is.
    finger_.start(*this, e, [this] { fallowMouse(); }, [this] { onMouseUpDo(); });
}

void logicGame::fallowMouse() {
    if (!held_) return;
    Choice& c = *held_;
    Point local = globalToLocal(finger_.point());
    c.clip->setPosition(local.x + diffX_, local.y + diffY_);
    // A shape pulled below the limit goes home and the drag ends, even with the finger still down.
    if (c.clip->y() > gameConfig::Y_LIMIT) {
        c.clip->setPosition(c.ix, c.iy);
        stopFollowing();
        return;
    }
    // After the right answer the other choices can still be dragged until the level ends, but they
    // are no longer judged.
    if (gapFilled_) return;
    Clip& gap = *logicalArray_[3];
    auto* hit = gap.child("hit");
    // Tests the finger's point, not the shape's position, so where the shape was grabbed makes no
    // difference.
    if (!hit || !hit->hitTestPoint(finger_.x(), finger_.y(), true)) return;
    if (!c.good) {
        wrongOne();
        return;
    }
    c.clip->setPosition(gap.x(), gap.y());
    gapFilled_ = true;
    // Ends the drag before the reward, so that lifting the finger finds held_ null and does not
    // send the shape home.
    stopFollowing();
    c.armed = false;
    c.clip->offType(ev::TouchDown);
    burstAt({gap.x(), gap.y()});
    pop(*c.clip);
    finishStep();
}

void logicGame::onMouseUpDo() {
    if (!held_) return;
    held_->clip->setPosition(held_->ix, held_->iy);
    stopFollowing();
}

void logicGame::stopFollowing() {
    finger_.stop();
    held_ = nullptr;
}

// Nothing at all while the lockout is closed, the fairy included.
void logicGame::wrongOne() {
    if (ended() || !canPlaySound_) return;
    canPlaySound_ = false;
    FxSound::StopSound(instruction());
    zana("wrong");
    zana("talk", 1000);
    playWrong();
    myTimer2_ = later(logicLockoutMs, [this] { canPlaySound_ = true; });
}

void logicGame::finishStep() {
    zana("happy");
    zana("talk", 1500);
    FxSound::StopSound(instruction());
    playPraise();
    myTimer_ = later(logicFinishMs, [this] {
        myTimer_ = 0;
        finishLevel();
    });
}

void logicGame::closeClicked() {
    if (myTimer_) cancelTimer(myTimer_);
    if (myTimer2_) cancelTimer(myTimer2_);
    // Zeroed ids keep a later call from cancelling the same timers again.
    myTimer_ = myTimer2_ = 0;
    FxSound::StopSound(instruction());
    closeLevel();
}

void logicGame::removeGameChildren() {
    // Any drag in progress ends first, so held_ no longer points at a choice while the listeners
    // are taken off.
    stopFollowing();
    for (auto& c : choices_) {
        c.armed = false;
        c.clip->offAll();
    }
    miniGame::removeGameChildren();
}
