#pragma once
// The root of the display: the logical 1280 x 820 stage shown whole on the device screen,
// uniformly scaled and centred. Input arrives here in stage units and is dispatched through
// the tree; every finger is tracked on its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/core/Display.h"

namespace glimmer {

class Stage : public Container {
public:
    static constexpr double kWidth = 1280, kHeight = 820;

    Stage();

    // Device screen in pixels: sets the scale and the centring offset.
    void setDeviceSize(int w, int h);
    int deviceWidth() const { return deviceW_; }
    int deviceHeight() const { return deviceH_; }
    double ratio() const { return ratio_; }
    double offsetX() const { return offX_; }
    double offsetY() const { return offY_; }
    Point deviceToStage(double px, double py) const { return {(px - offX_) / ratio_, (py - offY_) / ratio_}; }

    // Pointer input in stage units. The first finger down is the primary pointer: its position
    // is the pointer the games follow; a second finger never moves or cancels it.
    void pointerDown(int id, double x, double y);
    void pointerMove(int id, double x, double y);
    void pointerUp(int id, double x, double y);
    // A finger that goes down before `ms` have passed does nothing, up to its lift: the second
    // half of a double tap must not land on the screen the first half brought up.
    void holdTouches(double ms);
    bool touchesHeld() const;
    void setClock(std::function<int64_t()> now) { clock_ = std::move(now); }

    double pointerX() const { return px_; }
    double pointerY() const { return py_; }
    bool pointerIsDown() const { return primary_ >= 0; }

    // Key press; returns true when its default action ran (BACK: the app exits).
    bool keyDown(int keyCode);
    void activate();
    // Going to the background lets go of every finger that is down: a touch-up for each at its
    // last place, heard on the stage alone (no tap, no button under it), and the rest of that
    // touch does nothing.
    void deactivate();
    bool active() const { return active_; }

    // The app asks to exit (quit confirmation, BACK's default).
    void requestExit();
    bool exitRequested() const { return exit_; }

    // The deepest object that accepts touches at a stage point: never a leaf.
    DisplayObject* hitTarget(double x, double y) const;

private:
    DisplayObject* targetUnder(double x, double y) const;
    struct Finger {
        std::weak_ptr<DisplayObject> downOn;
        std::weak_ptr<DisplayObject> over;
        double x = 0, y = 0;  // where it was last
    };
    void releaseFingers();
    std::map<int, Finger> fingers_;
    std::set<int> heldFingers_;
    // Let go of by the background: their moves and lift do nothing; a new press starts afresh.
    std::set<int> releasedFingers_;
    std::function<int64_t()> clock_;
    int64_t heldUntil_ = -1;
    int primary_ = -1;
    double px_ = 0, py_ = 0;
    int deviceW_ = 1280, deviceH_ = 820;
    double ratio_ = 1, offX_ = 0, offY_ = 0;
    bool active_ = true;
    bool exit_ = false;
};

// Dispatches a pointer/key event along the path from the stage to `target`.
void dispatchAlongPath(DisplayObject* target, Event& e);

}  // namespace glimmer
