#include "platform/core/Stage.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Trace.h"

namespace glimmer {

void dispatchAlongPath(DisplayObject* target, Event& e) {
    // The path is held for the whole dispatch: a handler may remove its own unit.
    std::vector<std::shared_ptr<DisplayObject>> path;
    for (DisplayObject* o = target; o; o = o->parent()) {
        auto sp = o->weak().lock();
        if (sp) path.push_back(sp);
    }
    std::reverse(path.begin(), path.end());  // stage first
    e.target = target;
    e.phase = Phase::Capture;
    for (size_t i = 0; i + 1 < path.size() && !e.stopped; ++i) path[i]->invoke(e, true);
    if (!e.stopped) {
        e.phase = Phase::Target;
        target->invoke(e, true);
        if (!e.stoppedNow) target->invoke(e, false);
    }
    if (e.bubbles) {
        e.phase = Phase::Bubble;
        for (size_t i = path.size() - 1; i-- > 0 && !e.stopped;) path[i]->invoke(e, false);
    }
    e.currentTarget = nullptr;
}

Stage::Stage() { setName(""); }

void Stage::setDeviceSize(int w, int h) {
    deviceW_ = std::max(1, w);
    deviceH_ = std::max(1, h);
    ratio_ = std::min(deviceW_ / kWidth, deviceH_ / kHeight);
    offX_ = (deviceW_ - kWidth * ratio_) / 2;
    offY_ = (deviceH_ - kHeight * ratio_) / 2;
    markDisplayChanged();
}

namespace {
// A mask on the display clips where it stands; a mask of its own (not added anywhere) is
// placed in the masked object's parent, as the renderer draws it.
bool maskAllows(const DisplayObject& o, double sx, double sy) {
    auto& m = o.mask();
    if (!m) return true;
    if (m->parent()) return m->bounds(nullptr).contains(sx, sy);
    Matrix parent = o.parent() ? o.parent()->concatenatedMatrix() : Matrix{};
    return (parent * m->localMatrix()).mapRect(m->localBounds()).contains(sx, sy);
}

// The deepest container under the point that takes touches, searching front to back. A
// container with touches off is transparent itself but its children may still take them.
DisplayObject* pick(DisplayObject* o, double sx, double sy, bool& leafHit) {
    leafHit = false;
    if (!o->visible() || !maskAllows(*o, sx, sy)) return nullptr;
    auto* c = dynamic_cast<Container*>(o);
    if (!c) {
        if (!o->mouseEnabled()) return nullptr;
        Point l = o->globalToLocal({sx, sy});
        leafHit = o->hitLocal(l.x, l.y);
        return nullptr;
    }
    bool self = o->mouseEnabled();
    if (!self && !c->mouseChildren()) return nullptr;
    // Searching runs no handler, so the children stay as they are: no copy of the list.
    const auto& kids = c->children();
    const DisplayObject* ownMask = o->mask().get();
    for (size_t i = kids.size(); i-- > 0;) {
        DisplayObject* kid = kids[i].get();
        if (kid == ownMask) continue;
        bool childLeaf = false;
        DisplayObject* t = pick(kid, sx, sy, childLeaf);
        if (t) return (c->mouseChildren() || !self) ? t : o;
        if (childLeaf && self) return o;
    }
    return nullptr;
}
}  // namespace

DisplayObject* Stage::targetUnder(double x, double y) const {
    bool leaf = false;
    DisplayObject* t = pick(const_cast<Stage*>(this), x, y, leaf);
    return t ? t : const_cast<Stage*>(this);
}

DisplayObject* Stage::hitTarget(double x, double y) const { return targetUnder(x, y); }

void Stage::holdTouches(double ms) {
    if (!clock_) return;
    heldUntil_ = std::max(heldUntil_, clock_() + int64_t(std::llround(ms)));
}

bool Stage::touchesHeld() const { return clock_ && clock_() < heldUntil_; }

void Stage::pointerDown(int id, double x, double y) {
    releasedFingers_.erase(id);
    if (touchesHeld() || heldFingers_.count(id)) {
        heldFingers_.insert(id);
        return;
    }
    if (primary_ < 0) {
        primary_ = id;
        px_ = x, py_ = y;
    }
    DisplayObject* t = targetUnder(x, y);
    auto& f = fingers_[id];
    f.downOn = t->weak();
    f.over = t->weak();
    f.x = x, f.y = y;
    Event e(ev::TouchDown, true);
    e.stageX = x, e.stageY = y, e.pointerId = id;
    dispatchAlongPath(t, e);
}

void Stage::pointerMove(int id, double x, double y) {
    if (heldFingers_.count(id) || releasedFingers_.count(id)) return;
    if (id == primary_) px_ = x, py_ = y;
    auto it = fingers_.find(id);
    DisplayObject* t = targetUnder(x, y);
    if (it != fingers_.end()) {
        auto before = it->second.over.lock();
        if (before && before.get() != t) {
            Event out(ev::PointerOut, true);
            out.stageX = x, out.stageY = y, out.pointerId = id;
            dispatchAlongPath(before.get(), out);
            // Its handlers may have changed the display or the fingers.
            t = targetUnder(x, y);
            it = fingers_.find(id);
        }
        if (it != fingers_.end()) {
            it->second.over = t->weak();
            it->second.x = x, it->second.y = y;
        }
    }
    Event e(ev::PointerMove, true);
    e.stageX = x, e.stageY = y, e.pointerId = id;
    dispatchAlongPath(t, e);
}

void Stage::pointerUp(int id, double x, double y) {
    if (heldFingers_.erase(id) || releasedFingers_.erase(id)) return;
    if (id == primary_) px_ = x, py_ = y;
    DisplayObject* t = targetUnder(x, y);
    std::shared_ptr<DisplayObject> downOn;
    if (auto it = fingers_.find(id); it != fingers_.end()) {
        downOn = it->second.downOn.lock();
        fingers_.erase(it);
    }
    if (id == primary_) {
        primary_ = -1;
        // Another finger still down takes over as the pointer.
        if (!fingers_.empty()) primary_ = fingers_.begin()->first;
    }
    auto keep = t->weak().lock();
    Event up(ev::TouchUp, true);
    up.stageX = x, up.stageY = y, up.pointerId = id;
    dispatchAlongPath(t, up);
    // A tap: down and up on the same object, which must still be on the stage.
    if (downOn && downOn.get() == t && t->onStage()) {
        Event click(ev::Click, true);
        click.stageX = x, click.stageY = y, click.pointerId = id;
        dispatchAlongPath(t, click);
    }
}

bool Stage::keyDown(int keyCode) {
    Event e(ev::KeyDown, true, true);
    e.keyCode = keyCode;
    dispatchAlongPath(this, e);
    if (e.isDefaultPrevented()) return false;
    if (keyCode == key::Back) {
        requestExit();
        return true;
    }
    return false;
}

void Stage::activate() {
    active_ = true;
    Event e(ev::Activate);
    dispatchHere(e);
}

void Stage::releaseFingers() {
    while (!fingers_.empty()) {
        auto [id, f] = *fingers_.begin();
        fingers_.erase(fingers_.begin());
        releasedFingers_.insert(id);
        if (id == primary_) px_ = f.x, py_ = f.y;
        Event up(ev::TouchUp, true);
        up.stageX = f.x, up.stageY = f.y, up.pointerId = id;
        dispatchAlongPath(this, up);
    }
    primary_ = -1;
}

void Stage::deactivate() {
    releaseFingers();
    active_ = false;
    Event e(ev::Deactivate);
    dispatchHere(e);
}

void Stage::requestExit() {
    if (exit_) return;
    exit_ = true;
    Event e(ev::Exit);
    dispatchHere(e);
}

}  // namespace glimmer
