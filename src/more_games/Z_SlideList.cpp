/*
 * Lays the game boxes out in a masked grid and scrolls them with one tween per press, aimed anew
 * on each frame. The caller fills gameList through put(), then init() sorts, places and masks the
 * boxes and starts listening for touches. A press goes through pressed(), step() on each frame and
 * released(), which share down_, lastY_ and tween_. The list must already be held by a shared_ptr
 * when init() runs, since it calls shared_from_this().
 */
#include "more_games/Z_SlideList.h"

#include <algorithm>
#include <cmath>

#include "more_games/CrossPromotion.h"
#include "more_games/GameBox.h"
#include "more_games/TrackManager.h"
#include "platform/core/Stage.h"

Z_SlideList::Z_SlideList() {
    setName("slideList");
    container = glimmer::make<glimmer::Clip>();
    container->setName("games");
    background = glimmer::make<glimmer::Shape>();
    masking = glimmer::make<glimmer::Shape>();
    addChild(background);
    addChild(container);
}

void Z_SlideList::put(std::size_t position, std::shared_ptr<GameBox> box) {
    // Boxes may come in any order: put(3, box) on an empty list makes four slots, the first three
    // null until filled.
    if (gameList.size() <= position) gameList.resize(position + 1);
    gameList[position] = std::move(box);
}

double Z_SlideList::init(double w, double h) {
    $width = w;
    $height = h;
    // Slots left unfilled are null, and the sorting below dereferences each entry.
    std::erase(gameList, nullptr);
    // Installed games last; each group keeps the document's order.
    std::stable_partition(gameList.begin(), gameList.end(), [](const auto& b) { return !b->isInstalled(); });
    const auto installed = std::count_if(gameList.begin(), gameList.end(), [](const auto& b) { return b->isInstalled(); });
    if (CrossPromotion::tracker) CrossPromotion::tracker->trackAction("Installed games number", int64_t(installed));

    max_y = 0;
    if (!gameList.empty()) {
        const double bw = GameBox::$width, bh = GameBox::$height;
        // The leftover width is split into one gap more than there are columns: w = 903 with boxes
        // 200 wide leaves 103, or 20.6 a gap. Box k = 5 lands in row 1, column 1.
        const double spacingX = (w - columns * bw) / (columns + 1);
        for (std::size_t k = 0; k < gameList.size(); ++k) {
            auto& box = gameList[k];
            const std::size_t row = k / columns, column = k % columns;
            box->slideList = std::static_pointer_cast<Z_SlideList>(shared_from_this());
            box->setPosition(spacingX + double(column) * (bw + spacingX), spacingY + double(row) * (bh + spacingY));
            container->addChild(box);
        }
        const auto& last = gameList.back();
        max_y = last->y() + last->height() + spacingY;
    }
    $height = std::min(max_y, h);

    const double maskH = std::max(0.0, $height - maskInset);
    background->clear();
    // Clear to the eye, yet a fill that touches land on: a fully clear one takes none.
    background->beginFill(glimmer::Color{255, 255, 255, 1}).drawRect(0, maskInset / 2, w, maskH).endFill();
    masking->clear();
    masking->beginFill(glimmer::Color::rgb(0x000000)).drawRect(0, maskInset / 2, w, maskH).endFill();
    container->setMask(masking);
    botY = 0;
    // The min keeps topY at or below botY, as std::clamp in step() requires. Content 700 high with
    // h = 400 gives maskH 380 and topY -320.
    topY = std::min(0.0, maskH - max_y);

    std::weak_ptr<glimmer::DisplayObject> w8 = weak();
    addEventListener(glimmer::ev::TouchDown, [w8](glimmer::Event&) {
        if (auto l = std::static_pointer_cast<Z_SlideList>(w8.lock())) l->pressed();
    });
    return $height;
}

double Z_SlideList::pointerY() const {
    const glimmer::Stage* s = stage();
    if (!s) return lastY_;
    // Measured in the list, not the container, whose own scrolling would otherwise count as finger
    // movement.
    return globalToLocal({s->pointerX(), s->pointerY()}).y;
}

void Z_SlideList::pressed() {
    auto s = stage() ? stage()->self<glimmer::Stage>() : nullptr;
    // A second touch during a press must not overwrite frame_ and up_, the only handles for
    // removing the first listeners.
    if (!s || down_) return;
    down_ = true;
    lastY_ = pointerY();
    tween_ = Z_Animator::main()->create(container, 200, {{"y", container->y()}});
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    frame_ = addEventListener(glimmer::ev::EnterFrame, [w](glimmer::Event&) {
        if (auto l = std::static_pointer_cast<Z_SlideList>(w.lock())) l->step();
    }, false, 10);
    upOn_ = s;
    // Heard on the stage, so a finger lifted outside the list still ends the press.
    up_ = listenTo(s, glimmer::ev::TouchUp, [w](glimmer::Event&) {
        if (auto l = std::static_pointer_cast<Z_SlideList>(w.lock())) l->released();
    });
}

void Z_SlideList::step() {
    const double y = pointerY();
    const double d = y - lastY_;
    const double s = d < 0 ? -1 : 1;
    const double a = std::fabs(d);
    tween_->animationTime = int64_t(std::min(400.0, 100 + 10 * a));
    if (a > 2 && !sliding) sliding = true;
    // A move of 10 aims 10 * (7 + 2) = 90 units past the present y. A still finger gives a = 0, so
    // the target becomes the present y and the scroll halts.
    const double target = std::clamp(container->y() + s * a * (7 + 0.2 * a), topY, botY);
    tween_->targetProperties["y"] = target;
    Z_Animator::main()->enlist(tween_);
    lastY_ = y;
}

void Z_SlideList::released() {
    sliding = false;
    down_ = false;
    if (frame_) removeEventListener(glimmer::ev::EnterFrame, frame_);
    frame_ = 0;
    if (auto on = upOn_.lock(); on && up_) on->off(up_);
    std::erase_if(eventList, [this](const Z_EventBase& e) { return e.listener == up_; });
    up_ = 0;
}
