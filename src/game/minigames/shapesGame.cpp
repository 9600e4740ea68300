/*
 * Sets out a row of shadows and a row of pictures and lets the child drag each picture onto its
 * own shadow. generateLevel draws the items and mixes the shadows; pressed starts a drag, which
 * follow carries on until place accepts it or sendHome undoes it. dragged_ is set only during a
 * drag and is cleared by stopFollowing. maxElements_ counts the pictures still to be placed, and
 * at zero two timed steps lead through finishPraise to finishLevel.
 */
#include "game/minigames/shapesGame.h"

#include <algorithm>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/Catalogue.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

namespace {
constexpr double praiseDelayMs = 1500;
constexpr double finishDelayMs = 1500;
}  // namespace

shapesGame::shapesGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "shapes") {}

shapesGame::~shapesGame() = default;

void shapesGame::startGame() {
    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);
    generateLevel();
}

void shapesGame::generateLevel() {
    const int n = elementsNumber;
    maxElements_ = n;
    // Draws different items only, so shapesLevels must not be smaller than elementsNumber or the
    // loop would not end.
    while (int(shapesArray_.size()) < n) {
        int item = randomInt(1, gameConfig::shapesLevels);
        if (std::find(shapesArray_.begin(), shapesArray_.end(), item) == shapesArray_.end())
            shapesArray_.push_back(item);
    }
    // Zero marks a free slot, which works because items are numbered from 1.
    shadowArray_.assign(n, 0);
    for (int item : shapesArray_) {
        // A taken slot is drawn again, so each item gets exactly one shadow: item 4 drawing slot 2
        // puts "shapesShadow4" third in the row.
        int slot = randomInt(0, n - 1);
        while (shadowArray_[slot] != 0) slot = randomInt(0, n - 1);
        shadowArray_[slot] = item;
    }

    auto& lib = Runtime::get().library();
    // The shadows are added before the pictures, so a picture passes over them when dragged.
    for (int k = 0; k < n; ++k) {
        std::string name = "shapesShadow" + std::to_string(shadowArray_[k]);
        auto shadow = lib.create(name);
        shadow->setName(name);
        shadow->setPosition(gameConfig::shapesPozX[k], gameConfig::shadowPozY);
        addChild(shadow);
        objectsArray_.push_back(shadow);
    }
    // Reserved up front: the press listeners keep plain pointers into this list.
    pictures_.reserve(n);
    for (int k = 0; k < n; ++k) {
        std::string name = "shapesElem" + std::to_string(shapesArray_[k]);
        auto clip = lib.create(name);
        clip->setName(name);
        if (auto* bg = clip->child("elemBg")) bg->setVisible(false);
        clip->setPosition(gameConfig::shapesPozX[k], gameConfig::shapesPozY);
        addChild(clip);
        // The position just given is kept as the picture's home, to which sendHome returns it.
        pictures_.push_back({clip, shapesArray_[k], clip->x(), clip->y(), false});
        Picture* p = &pictures_.back();
        clip->onOwned(ev::TouchDown, weak(), [this, p](Event& e) { pressed(*p, e); });
    }
}

void shapesGame::pressed(Picture& p, Event& e) {
    // A placed picture stays put, and only one picture can be held at a time.
    if (ended() || p.placed || dragged_) return;
    if (!onStage()) return;
    dragged_ = &p;
    // Lifts the held picture above the others.
    setChildIndex(p.clip.get(), numChildren() - 1);
    Point local = globalToLocal({e.stageX, e.stageY});
    // The offset keeps the picture under the finger at the point where it was gripped.
    diffX_ = p.clip->x() - local.x;
    diffY_ = p.clip->y() - local.y;

    // The finger is watched on the stage: it may be lifted where the picture no longer is.
    finger_.start(*this, e, [this] { follow(); }, [this] {
        if (!dragged_) return;
        Picture& d = *dragged_;
        stopFollowing();
        sendHome(d);
    });
}

void shapesGame::follow() {
    if (!dragged_) return;
    Picture& p = *dragged_;
    Point local = globalToLocal(finger_.point());
    p.clip->setPosition(local.x + diffX_, local.y + diffY_);
    // Carrying a picture past Y_LIMIT ends the drag at once, without waiting for the finger to
    // lift.
    if (p.clip->y() > gameConfig::Y_LIMIT) {
        stopFollowing();
        sendHome(p);
        return;
    }
    for (auto& shadow : objectsArray_) {
        auto* hit = shadow->child("hit");
        // The finger's point decides here, not the picture's position, and a shadow without a
        // "hit" child cannot be met.
        if (!hit || !hit->hitTestPoint(finger_.x(), finger_.y(), true)) continue;
        // The item number is compared through the symbol name: item 3 fits only "shapesShadow3".
        // Over another shadow the drag simply goes on.
        if (shadow->symbolName() == "shapesShadow" + std::to_string(p.item)) {
            place(p, *shadow);
            return;
        }
    }
}

void shapesGame::stopFollowing() {
    finger_.stop();
    dragged_ = nullptr;
}

void shapesGame::sendHome(Picture& p) { p.clip->setPosition(p.ix, p.iy); }

void shapesGame::place(Picture& p, Clip& shadow) {
    // Stops the spoken instruction so that it does not run over the item's own sound.
    FxSound::StopSound(instruction());
    zana("happy");
    zana("talk", 1000);
    FxSound::PlaySound(Catalogue::sound(p.item), 1);
    p.clip->setPosition(shadow.x(), shadow.y());

    // Pictures are direct children of the game, so their position is already in the units burstAt
    // takes.
    burstAt({p.clip->x(), p.clip->y()});
    pop(*p.clip);

    stopFollowing();
    p.placed = true;
    p.clip->offType(ev::TouchDown);
    p.clip->setMouseEnabled(false);

    if (--maxElements_ == 0) {
        // The praise comes 1.5 s after the last picture and the end of the level another 1.5 s
        // later, 3 s in all.
        myTimer_ = later(praiseDelayMs, [this] { finishPraise(); });
    }
}

void shapesGame::finishPraise() {
    if (ended()) return;
    playPraise();
    zana("happy");
    zana("talk", 1000);
    // The praise timer has fired by now, so its id can be used again; closeClicked then cancels
    // whichever step is waiting.
    myTimer_ = later(finishDelayMs, [this] { finishLevel(); });
}

void shapesGame::closeClicked() {
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    FxSound::StopSound(instruction());
    closeLevel();
}

void shapesGame::removeGameChildren() {
    // Ends a drag still under way, so that follow does not move a picture already taken off.
    stopFollowing();
    for (auto& p : pictures_) p.clip->offAll();
    miniGame::removeGameChildren();
}
