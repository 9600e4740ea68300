#include "screens/CustomSliderVertical.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "shared/Repository.h"

using namespace glimmer;

CustomSliderVertical::CustomSliderVertical() {
    on(ev::AddedToStage, [this](Event&) { added(); });
    on(ev::RemovedFromStage, [this](Event&) { removed(); });
}

CustomSliderVertical::~CustomSliderVertical() {
    if (auto s = upOn_.lock()) {
        if (upListener_) s->off(upListener_);
        if (moveListener_) s->off(moveListener_);
    }
}

double CustomSliderVertical::topLimit() { return Repository::sliderTopLimit; }

double CustomSliderVertical::computeBottomLimit() {
    bottomLimit_ = Repository::STAGE_HEIGHT - height() - Repository::sliderTopLimit + centralDifference;
    // A list shorter than its window would put the bottom limit below the top one, and a drag
    // could then push the list down off its place; such a list stays at the top.
    bottomLimit_ = std::min(bottomLimit_, topLimit());
    return bottomLimit_;
}

void CustomSliderVertical::added() {
    computeBottomLimit();
    // The list scrolls in from its bottom limit each time it arrives.
    setY(bottomLimit_);
    moveTo(topLimit(), introSeconds, false);
    if (!downListener_) downListener_ = on(ev::TouchDown, [this](Event& e) { touchDown(e); });
}

void CustomSliderVertical::removed() {
    stopFollowing();
    stopSampling();
    if (downListener_) off(downListener_);
    downListener_ = 0;
}

double CustomSliderVertical::fingerLocalY() const {
    Point p{fingerX_, fingerY_};
    return parent() ? parent()->globalToLocal(p).y : p.y;
}

void CustomSliderVertical::touchDown(Event& e) {
    if (following_) return;
    auto* st = stage();
    if (!st) return;
    // The finger takes the list over from a fling or return still under way.
    if (move_) Runtime::get().tweens().kill(move_);
    move_ = 0;
    computeBottomLimit();
    startSampling();
    swipeStart_ = y();
    finger_ = e.pointerId;
    fingerX_ = e.stageX, fingerY_ = e.stageY;
    grab_ = y() - fingerLocalY();
    following_ = true;
    frameListener_ = on(ev::EnterFrame, [this](Event&) { follow(); });
    upOn_ = st->weak();
    std::weak_ptr<DisplayObject> self = weak();
    // Other fingers moving or lifting elsewhere neither move nor let go of the list.
    moveListener_ = st->on(
        ev::PointerMove,
        [self](Event& m) {
            auto s = std::static_pointer_cast<CustomSliderVertical>(self.lock());
            if (s && m.pointerId == s->finger_) s->fingerX_ = m.stageX, s->fingerY_ = m.stageY;
        },
        true, 0, self);
    upListener_ = st->on(
        ev::TouchUp,
        [self](Event& up) {
            auto s = std::static_pointer_cast<CustomSliderVertical>(self.lock());
            if (!s || up.pointerId != s->finger_) return;
            s->fingerX_ = up.stageX, s->fingerY_ = up.stageY;
            s->released();
        },
        true, 0, self);
}

void CustomSliderVertical::follow() {
    if (following_) setY(fingerLocalY() + grab_);
}

void CustomSliderVertical::stopFollowing() {
    following_ = false;
    if (frameListener_) off(frameListener_);
    frameListener_ = 0;
    if (auto s = upOn_.lock()) {
        if (upListener_) s->off(upListener_);
        if (moveListener_) s->off(moveListener_);
    }
    upListener_ = moveListener_ = 0;
    upOn_.reset();
}

void CustomSliderVertical::letGo() {
    stopFollowing();
    stopSampling();
    if (move_) Runtime::get().tweens().kill(move_);
    move_ = 0;
}

void CustomSliderVertical::released() {
    if (!following_) return;
    // Where the finger let go counts, even between two frames.
    follow();
    stopFollowing();
    double d = y() - swipeStart_;
    moveTo(y() + flingFactor * d, flingSeconds, true);
    stopSampling();
    // Already past a limit: the return replaces the fling.
    returnIfBeyond();
}

void CustomSliderVertical::returnIfBeyond() {
    if (y() > topLimit()) moveTo(topLimit(), returnSeconds, false);
    else if (y() < bottomLimit_) moveTo(bottomLimit_, returnSeconds, false);
}

void CustomSliderVertical::moveTo(double targetY, double seconds, bool thenReturn) {
    TweenProps p;
    p.y = targetY;
    if (thenReturn) {
        std::weak_ptr<DisplayObject> self = weak();
        p.onComplete = [self] {
            if (auto s = self.lock()) static_cast<CustomSliderVertical*>(s.get())->returnIfBeyond();
        };
    }
    move_ = Runtime::get().tweens().to(self(), seconds, std::move(p));
}

void CustomSliderVertical::startSampling() {
    stopSampling();
    sampler_ = every(samplingMs, [this] { swipeStart_ = y(); });
}

void CustomSliderVertical::stopSampling() {
    if (sampler_) cancelTimer(sampler_);
    sampler_ = 0;
}
