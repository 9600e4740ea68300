/*
 * Builds three marked boxes and a shuffled queue of pieces, then lets one piece at a time be
 * dragged onto a box. A press picks the piece, FingerFollow calls fallowMouse each frame while the
 * finger is down, and onMouseUpDo settles the drop. A right drop takes the piece away and brings
 * the next one into the freed slot; any other sends it home. When no piece is left, a timer calls
 * finishLevel. The press listeners and the held piece point into myElementsArray_, so that list
 * must not move while they live.
 */
#include "game/minigames/boxGame.h"

#include <algorithm>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/core/Tween.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

boxGame::boxGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "box") {}

boxGame::~boxGame() = default;

Clip* boxGame::box(int number) const {
    return number >= 1 && number <= int(boxes_.size()) ? boxes_[number - 1].clip.get() : nullptr;
}

int boxGame::boxSymbol(int number) const {
    return number >= 1 && number <= int(boxes_.size()) ? boxes_[number - 1].symbolName : 0;
}

// The order matters: generateRandomShapes marks the boxes made by addBoxes, and updateStive shows
// the first pieces of the queue it leaves.
void boxGame::startGame() {
    FxSound::PlaySound(instruction(), 1);
    addBoxes();
    generateRandomShapes();
    updateStive();
    zana("prezent");
    zana("talk", 1500);
}

void boxGame::addBoxes() {
    auto& lib = Runtime::get().library();
    for (int i = 0; i < 3; ++i) {
        auto clip = lib.create("boxObject");
        clip->setName("boxObject" + std::to_string(i + 1));
        // Shut until a piece hovers over it.
        clip->gotoAndStop("close");
        clip->setPosition(boxPositionX[i], boxPositionY);
        gameScreen()->addChild(clip);
        auto shut = lib.create("boxObject");
        shut->gotoAndStop("close");
        boxes_.push_back({clip, i + 1, 0, shut});
    }
}

// Shapes 1 to 29: the whole part of 1 + 29 r never reaches 30.
void boxGame::generateRandomShapes() {
    auto& lib = Runtime::get().library();
    // A number already drawn is drawn again, so no two boxes share a shape.
    while (myShapesArray_.size() < 3) {
        int n = 1 + int((gameConfig::shapesLevels - 1) * random());
        if (std::find(myShapesArray_.begin(), myShapesArray_.end(), n) == myShapesArray_.end())
            myShapesArray_.push_back(n);
    }
    std::vector<Piece> pieces;
    for (int i = 0; i < 3; ++i) {
        const int n = myShapesArray_[i];
        const std::string name = "shapesElem" + std::to_string(n);
        Box& b = boxes_[i];
        auto label = lib.create(name);
        label->setName(name);
        if (auto* bg = label->child("elemBg")) bg->setVisible(false);
        label->setScale(boxLabelScale);
        label->setPosition(b.clip->x(), b.clip->y());
        label->setMouseEnabled(false);
        label->setMouseChildren(false);
        gameScreen()->addChildAt(label, gameScreen()->getChildIndex(b.clip.get()) + 1);
        b.symbolName = n;
        for (int k = 0; k < randomElementsNr; ++k) {
            auto clip = lib.create(name);
            clip->setName(name);
            if (auto* bg = clip->child("elemBg")) bg->setVisible(false);
            clip->setScale(boxPieceScale);
            pieces.push_back({clip, n});
            ++totalElements_;
        }
    }
    // Shuffled: each piece draws a free place in the queue.
    const int total = int(pieces.size());
    std::vector<int> order(total, -1);
    for (int k = 0; k < total; ++k) {
        // A taken place is drawn again until a free one turns up. If piece 0 draws place 7, it is
        // the eighth to come on.
        int slot = randomInt(0, total - 1);
        while (order[slot] != -1) slot = randomInt(0, total - 1);
        order[slot] = k;
    }
    // Reserved up front: the press listeners keep plain pointers into this list.
    myElementsArray_.reserve(total);
    for (int k : order) myElementsArray_.push_back(pieces[k]);
    for (auto& p : myElementsArray_) {
        Piece* raw = &p;
        p.clip->onOwned(ev::TouchDown, weak(), [this, raw](Event& e) { onMouseDownDo(*raw, e); });
    }
}

void boxGame::updateStive() {
    for (int i = 0; i < 5 && i < int(myElementsArray_.size()); ++i) animElemIn(myElementsArray_[i], i);
    // Index of the last piece shown; addNewElement counts on from here.
    currentPosition_ = 4;
}

void boxGame::animElemIn(Piece& p, int slot) {
    // The slot and the home point are kept for later: a failed drop returns to ix, iy, and a right
    // one frees this slot.
    p.position = slot;
    p.ix = pozXBox[slot];
    p.iy = pozYBox;
    p.clip->setPosition(p.ix, p.iy);
    p.clip->setScale(0);
    gameScreen()->addChild(p.clip);
    TweenProps grow;
    grow.scaleX = boxPieceScale;
    grow.scaleY = boxPieceScale;
    grow.easing = ease::cubicOut;
    Runtime::get().tweens().to(p.clip, boxPieceGrowSeconds, grow);
}

void boxGame::onMouseDownDo(Piece& p, Event& e) {
    // One piece is held at a time, and a piece already boxed is no longer armed.
    if (ended() || !p.armed || myObject_) return;
    if (!stage()) return;
    myObject_ = &p;
    Clip* screen = gameScreen();
    screen->setChildIndex(p.clip.get(), screen->numChildren() - 1);
    Point local = screen->globalToLocal({e.stageX, e.stageY});
    // The gap between piece and finger is held for the whole drag. A piece at (214, 339) pressed
    // at (200, 330) gives (14, 9), so a finger at (300, 400) puts it at (314, 409) instead of
    // jumping under the finger.
    diffX_ = p.clip->x() - local.x;
    diffY_ = p.clip->y() - local.y;
    // The piece follows each frame; a release anywhere counts.
    finger_.start(*this, e, [this] { fallowMouse(); }, [this] { onMouseUpDo(); });
}

// The piece's own position, not the finger, decides which box it is over.
bool boxGame::over(const Box& b, const Piece& p) const {
    Point at = p.clip->parent() ? p.clip->parent()->localToGlobal({p.clip->x(), p.clip->y()})
                                : Point{p.clip->x(), p.clip->y()};
    // The piece's point goes through stage coordinates into the box's own, where the shut picture,
    // made from the same symbol, is tested.
    Point local = b.clip->globalToLocal(at);
    return b.shut && b.shut->hitLocal(local.x, local.y);
}

void boxGame::fallowMouse() {
    if (!myObject_) return;
    Piece& p = *myObject_;
    Point local = gameScreen()->globalToLocal(finger_.point());
    p.clip->setPosition(local.x + diffX_, local.y + diffY_);
    const double x = p.clip->x(), y = p.clip->y();
    // The limits themselves count as outside: y = 680 ends the drag, 679 does not.
    if (x <= dragLimitX[0] || x >= dragLimitX[1] || y <= dragLimitY[0] ||
        y >= dragLimitY[1]) {
        // Home first, so the drop finds it over no box and only ends the drag.
        p.clip->setPosition(p.ix, p.iy);
        onMouseUpDo();
        return;
    }
    for (auto& b : boxes_) b.clip->gotoAndStop(over(b, p) ? "open" : "close");
}

void boxGame::onMouseUpDo() {
    if (!myObject_) return;
    // Kept locally, since stopFollowing clears myObject_.
    Piece* p = myObject_;
    stopFollowing();
    for (auto& b : boxes_) b.clip->gotoAndStop("close");
    bool boxed = false;
    for (auto& b : boxes_) {
        if (!over(b, *p)) continue;
        if (b.symbolName != p->symbolName) {
            wrongSound();
            continue;
        }
        goodSound();
        addAnimation(b);
        p->armed = false;
        p->clip->offType(ev::TouchDown);
        const int slot = p->position;
        p->clip->removeFromParent();
        --totalElements_;
        addNewElement(slot);
        boxed = true;
        break;
    }
    if (!boxed) p->clip->setPosition(p->ix, p->iy);
    // The fifteenth right drop brings the count to 0, and the flag lets the finish timer start
    // only once.
    if (boxed && totalElements_ == 0 && !finishing_) {
        finishing_ = true;
        myTimer_ = later(waitTimeFinish, [this] {
            myTimer_ = 0;
            finishLevel();
        });
    }
}

void boxGame::stopFollowing() {
    finger_.stop();
    myObject_ = nullptr;
}

void boxGame::goodSound() {
    zana("happy");
    zana("talk", 1000);
    playPraise();
}

// Every wrong drop reacts: there is no lockout in this game.
void boxGame::wrongSound() {
    zana("wrong");
    zana("talk", 1000);
    playWrong();
}

void boxGame::addAnimation(const Box& b) {
    burstAt({b.clip->x(), b.clip->y()});
}

// After the tenth right drop the queue is spent and freed slots stay empty.
void boxGame::addNewElement(int slot) {
    // Moves on before use: the first right drop goes from 4 to 5, the sixth piece, and the tenth
    // reaches 14, the last one.
    ++currentPosition_;
    if (currentPosition_ < maxElements && currentPosition_ < int(myElementsArray_.size()))
        animElemIn(myElementsArray_[currentPosition_], slot);
}

// The close stops no sound and no tween.
void boxGame::closeClicked() {
    // A pending finish must not fire after the close.
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    closeLevel();
}

void boxGame::removeGameChildren() {
    // The drag ends and the listeners come off before the list is cleared, as both hold pointers
    // into it.
    stopFollowing();
    for (auto& p : myElementsArray_) {
        p.armed = false;
        p.clip->offAll();
    }
    myElementsArray_.clear();
    if (auto* screen = gameScreen()) screen->removeChildren();
    boxes_.clear();
    miniGame::removeGameChildren();
}
