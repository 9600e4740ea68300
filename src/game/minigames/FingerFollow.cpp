/*
 * Follows one finger through stage listeners for its moves and release and a game listener for the
 * frames; every ending goes through stop, which takes all three off.
 */
#include "game/minigames/FingerFollow.h"

#include "platform/core/Stage.h"

using namespace glimmer;

void FingerFollow::start(DisplayObject& game, const Event& down, std::function<void()> step,
                         std::function<void()> released) {
    stop();
    Stage* stage = game.stage();
    if (!stage) return;
    finger_ = down.pointerId;
    x_ = down.stageX, y_ = down.stageY;
    game_ = game.weak();
    stage_ = stage->weak();
    auto owner = game.weak();
    moveId_ = stage->on(ev::PointerMove, [this](Event& m) {
        if (m.pointerId == finger_) x_ = m.stageX, y_ = m.stageY;
    }, true, 0, owner);
    upId_ = stage->on(ev::TouchUp, [this, released = std::move(released)](Event& u) {
        if (u.pointerId != finger_) return;
        x_ = u.stageX, y_ = u.stageY;
        // Stopped before the report, so released finds the drag over, with x and y still at the
        // lift point.
        stop();
        if (released) released();
    }, true, 0, owner);
    frameId_ = game.on(ev::EnterFrame, [this, step = std::move(step)](Event&) {
        auto g = game_.lock();
        if (!g || !g->onStage()) {
            stop();  // taken off the display mid-drag: the drag ends here
            return;
        }
        if (step) step();
    }, false, 0, owner);
}

// May be called again after the drag has ended: the ids are 0 by then and nothing is left to
// remove.
void FingerFollow::stop() {
    if (auto s = stage_.lock()) {
        if (moveId_) s->off(moveId_);
        if (upId_) s->off(upId_);
    }
    if (auto g = game_.lock())
        if (frameId_) g->off(frameId_);
    moveId_ = upId_ = frameId_ = 0;
    finger_ = -1;
    stage_.reset();
    game_.reset();
}
