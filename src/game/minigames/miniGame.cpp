/*
 * Carries a mini-game from its arrival on the stage to its end. The AddedToStage listener leads to
 * added, which sets up the frame and hands over to startGame; finishLevel and closeLevel lead out
 * again. Both set ended_ before anything else, which silences zana and turns away a second ending.
 * The remaining methods are tools for the derived games: star bursts, the swelling of an item,
 * sounds and random draws.
 */
#include "game/minigames/miniGame.h"

#include "game/StarOn.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/gameTable.h"

using namespace glimmer;

miniGame::miniGame(Callback onComplete, ZanaAction zanaAction, Callback close, std::string_view name)
    : onComplete_(std::move(onComplete)), zanaAction_(std::move(zanaAction)), close_(std::move(close)) {
    if (const GameInfo* g = gameTable::find(name)) {
        textsFrame_ = g->textsFrame;
        instruction_ = g->instruction;
    } else {
        trace("miniGame: no game named " + std::string(name));
    }
    // The target is compared so that only the game's own arrival starts it, not that of another
    // object.
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

miniGame::~miniGame() = default;

void miniGame::added() {
    // A game taken off the display and added again does not start twice.
    if (started_ || ended_) return;
    started_ = true;
    gameScreen_ = Runtime::get().library().create("gameScreen");
    addChildAt(gameScreen_, 0);
    if (auto* texts = gameScreen_->clip("texts")) texts->gotoAndStop(textsFrame_);
    if (auto* btn = gameScreen_->child("closeBtn")) {
        std::weak_ptr<DisplayObject> self = weak();
        btn->on(ev::Click, [this, self](Event&) {
            // Holds the game until closeClicked returns, since the close callback may let go of
            // it.
            auto keep = self.lock();
            if (!keep || ended_) return;
            closeClicked();
        });
    }
    startGame();
}

void miniGame::removeGameChildren() {
    // The single burst joins the overlapping ones, so one loop stops both kinds.
    if (burst_) bursts_.push_back(std::move(burst_));
    for (auto& b : bursts_) {
        b->megaStopEmit();
        b->removeFromParent();
    }
    bursts_.clear();
    while (numChildren() > 0) removeChildAt(numChildren() - 1);
}

void miniGame::finishLevel() {
    if (ended_) return;
    ended_ = true;
    // Keeps this object alive to the end of the method, even if the callback drops the last
    // outside reference.
    auto keep = weak().lock();
    removeGameChildren();
    if (onComplete_) {
        auto cb = onComplete_;
        cb();
    }
}

void miniGame::closeLevel() {
    if (ended_) return;
    ended_ = true;
    auto keep = weak().lock();
    removeGameChildren();
    if (close_) {
        auto cb = close_;
        cb();
    }
}

void miniGame::zana(const std::string& action, double timp) {
    if (zanaAction_ && !ended_) zanaAction_(action, timp);
}

void miniGame::burstAt(Point at, bool overlapping) {
    std::shared_ptr<StarOn> star;
    if (overlapping) {
        star = bursts_.emplace_back(make<StarOn>());
    } else {
        if (!burst_) burst_ = make<StarOn>();
        star = burst_;
    }
    addChild(star);  // on top, also when it already was a child
    star->StartEmit(int(at.x), int(at.y));
    star->StopEmit();
}

void miniGame::pop(DisplayObject& item) {
    auto& tweens = Runtime::get().tweens();
    auto target = item.weak().lock();
    // A second pop halfway through the first would take the swollen scale, say 1.1, for the item's
    // own and leave it there.
    if (!target || tweens.isTweening(target.get())) return;
    const double sx = item.scaleX(), sy = item.scaleY();
    TweenProps up;
    up.scaleX = sx * popScale;
    up.scaleY = sy * popScale;
    up.easing = ease::quadOut;
    up.onComplete = [w = item.weak(), sx, sy] {
        auto o = w.lock();
        if (!o) return;
        TweenProps back;
        back.scaleX = sx;
        back.scaleY = sy;
        back.easing = ease::quadIn;
        Runtime::get().tweens().to(o, popSeconds / 2, back);
    };
    // An item at scale 1 grows to 1.18 in 0.1 s, then the completion above brings it back in
    // another 0.1 s.
    tweens.to(target, popSeconds / 2, up);
}

void miniGame::playPraise() { FxSound::PlaySound("congratz" + std::to_string(randomInt(1, congratzSounds)), 1); }
void miniGame::playWrong() { FxSound::PlaySound("wrongMp3" + std::to_string(randomInt(1, 2)), 1); }

int miniGame::randomInt(int lo, int hi) { return lo + int(Runtime::get().random().next() * (hi - lo + 1)); }
double miniGame::random() { return Runtime::get().random().next(); }

std::vector<int> miniGame::oneTo(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}
