#include "game/zana.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

zana::zana() {
    art_ = Runtime::get().library().create("zana");
    addChild(art_);
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) setPosition(zanaX, zanaY);
    });
}

zana::~zana() = default;

Clip* zana::maini() const {
    auto* anim = art_->clip("anim");
    return anim ? anim->clip("maini") : nullptr;
}

Clip* zana::gura() const {
    auto* anim = art_->clip("anim");
    return anim ? anim->clip("gura") : nullptr;
}

void zana::cancelReturns() {
    if (happyTimer) cancelTimer(happyTimer);
    if (wrongTimer) cancelTimer(wrongTimer);
    happyTimer = wrongTimer = 0;
}

void zana::zanaPrezent() {
    cancelReturns();
    if (auto* m = maini()) m->gotoAndStop(4 + Runtime::get().random().below(2));
}

void zana::zanaHappy() {
    cancelReturns();
    if (auto* m = maini()) m->gotoAndStop(1 + Runtime::get().random().below(2));
    std::weak_ptr<DisplayObject> w = weak();
    happyTimer = after(returnMs, [this, w] {
        if (!w.lock()) return;
        happyTimer = 0;
        zanaPrezent();
    });
}

void zana::zanaWrong() {
    cancelReturns();
    if (auto* m = maini()) m->gotoAndStop(3);
    std::weak_ptr<DisplayObject> w = weak();
    wrongTimer = after(returnMs, [this, w] {
        if (!w.lock()) return;
        wrongTimer = 0;
        zanaPrezent();
    });
}

// Only the mouth moves: a pending return from a happy or wrong pose still comes, so a game
// that talks after "wrong" does not leave her sorry.
void zana::zanaTalk(double time) {
    if (auto* g = gura()) g->gotoAndPlay(2);
    // An earlier stop is left pending: the mouth stops at the earliest one.
    std::weak_ptr<DisplayObject> w = weak();
    myTimer = after(time, [this, w] {
        if (!w.lock()) return;
        if (auto* g = gura()) g->gotoAndStop(1);
    });
}
