#pragma once
// The finger that is dragging a piece, followed across the whole stage: where it is after every
// move, its release wherever it is lifted (the piece may no longer be under it), and a step each
// frame while it is down. A second finger changes nothing. The following ends when told to, when
// the finger lifts, or when the game leaves the display.
#include <functional>
#include <memory>

#include "platform/core/Display.h"

class FingerFollow {
public:
    FingerFollow() = default;
    FingerFollow(const FingerFollow&) = delete;
    ~FingerFollow() { stop(); }

    // `game` owns the listeners; `down` is the press that starts the drag.
    void start(glimmer::DisplayObject& game, const glimmer::Event& down, std::function<void()> step,
               std::function<void()> released);
    void stop();

    bool active() const { return finger_ >= 0; }
    double x() const { return x_; }
    double y() const { return y_; }
    glimmer::Point point() const { return {x_, y_}; }

private:
    int finger_ = -1;
    double x_ = 0, y_ = 0;
    std::weak_ptr<glimmer::DisplayObject> game_, stage_;
    glimmer::ListenerId moveId_ = 0, upId_ = 0, frameId_ = 0;
};
