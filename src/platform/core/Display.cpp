/*
 * Implements the tree of drawn objects: transforms, parent links, timeline clips and pixel hit
 * tests. Changes that affect drawing bump one shared generation counter. Children enter and leave
 * a container through insertRaw and eraseRaw; the public add and remove calls wrap these with
 * stage notices, announcing a removal while the object is still attached and an addition once it
 * is attached. Clips use the same two primitives to swap the children of a frame. Handlers run in
 * the middle of these operations, so code that goes on after a notice looks up indices and parents
 * again.
 */
#include "platform/core/Display.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

namespace glimmer {

namespace {
// Plain counters without locking, so display objects must be created, changed and destroyed on one
// thread.
uint64_t g_generation = 1;
size_t g_live = 0;
}

uint64_t displayGeneration() { return g_generation; }
void markDisplayChanged() { ++g_generation; }

// ---------------------------------------------------------------- DisplayObject

DisplayObject::DisplayObject() { ++g_live; }

size_t DisplayObject::liveCount() { return g_live; }

DisplayObject::~DisplayObject() {
    --g_live;
    // An object may outlive the runtime, hence the check. The runtime is handed raw pointers to
    // listeners and playing clips, which must not stay behind.
    if (Runtime::exists()) Runtime::get().unregister(this);
}

void DisplayObject::setX(double v) {
    if (v != x_) { x_ = v; markDisplayChanged(); }
}
void DisplayObject::setY(double v) {
    if (v != y_) { y_ = v; markDisplayChanged(); }
}
void DisplayObject::setScaleX(double v) {
    if (v != scaleX_) { scaleX_ = v; markDisplayChanged(); }
}
void DisplayObject::setScaleY(double v) {
    if (v != scaleY_) { scaleY_ = v; markDisplayChanged(); }
}
void DisplayObject::setRotation(double d) {
    // Kept within (-180, 180] as the games compare angles that way.
    d = std::fmod(d, 360.0);
    // fmod keeps the sign and leaves a value inside (-360, 360), so one correction is enough: 270
    // becomes -90, and -180 becomes 180.
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    if (d != rotation_) { rotation_ = d; markDisplayChanged(); }
}
void DisplayObject::setAlpha(double v) {
    v = std::clamp(v, 0.0, 1.0);
    if (v != alpha_) { alpha_ = v; markDisplayChanged(); }
}
void DisplayObject::setVisible(bool v) {
    if (v != visible_) { visible_ = v; markDisplayChanged(); }
}

double DisplayObject::width() const { return localMatrix().mapRect(localBounds()).w; }
double DisplayObject::height() const { return localMatrix().mapRect(localBounds()).h; }

void DisplayObject::setWidth(double w) {
    // Local bounds exclude the object's own scale, so the quotient is the absolute new scale:
    // content 50 wide set to 100 gives scaleX 2, whatever it was before. Empty content has no
    // usable ratio and is left alone.
    Rect b = localBounds();
    if (b.w <= 0) return;
    // Unrotated objects scale exactly; rotated ones approximately, by the unrotated size.
    setScaleX(w / b.w);
}
void DisplayObject::setHeight(double h) {
    Rect b = localBounds();
    if (b.h <= 0) return;
    setScaleY(h / b.h);
}

// Climbs to the root of the tree, which counts only if it is a Stage; a detached subtree yields
// null, and onStage() is then false.
Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    // Each ancestor is multiplied on the left, so a point passes through the object's own
    // transform first and the root's last.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

Rect DisplayObject::bounds(const DisplayObject* space) const {
    Matrix toStage = concatenatedMatrix();
    // Goes up to the root's outer space and back down into `space`, so the two objects need not be
    // ancestor and descendant, but must share a root for the result to mean anything.
    Matrix m = space ? space->concatenatedMatrix().inverted() * toStage : toStage;
    return m.mapRect(localBounds());
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
    if (!shapeFlag) return bounds(nullptr).contains(sx, sy);
    Point l = globalToLocal({sx, sy});
    return hitLocal(l.x, l.y);
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
    mask_ = std::move(m);
    // Bumps the generation even when the same mask is set again, unlike the value setters above.
    markDisplayChanged();
}

std::string DisplayObject::path() const {
    std::vector<std::string> parts;
    // The root has no parent and is left out, so a root's own path is empty. Parts are gathered
    // from the object upwards and reversed below; an unnamed third child contributes "#2", which
    // changes if its siblings are reordered.
    for (const DisplayObject* o = this; o && o->parent_; o = o->parent_) {
        if (!o->name_.empty()) {
            parts.push_back(o->name_);
        } else {
            parts.push_back("#" + std::to_string(o->parent_->getChildIndex(o)));
        }
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += *it;
    }
    return out;
}

uint64_t DisplayObject::after(double ms, std::function<void()> fn) {
    // The weak reference lets a timer be tied to this object without keeping it alive.
    return Runtime::get().scheduler().after(ms, weak_from_this(), std::move(fn), this);
}
uint64_t DisplayObject::every(double ms, std::function<void()> fn) {
    return Runtime::get().scheduler().every(ms, weak_from_this(), std::move(fn), this);
}
void DisplayObject::cancelTimer(uint64_t id) { Runtime::get().scheduler().cancel(id); }

bool DisplayObject::dispatch(Event& e) {
    dispatchAlongPath(this, e);
    return !e.prevented;
}

void DisplayObject::listenersChanged(const std::string& type) {
    // Runs after removals as well as additions, hence the second check that a live listener
    // remains. Nothing is unregistered here; that happens in the destructor.
    if (type == ev::EnterFrame && Runtime::exists()) {
        if (hasListener(ev::EnterFrame)) Runtime::get().registerFrameListener(this);
    }
}

// ---------------------------------------------------------------- Container

namespace {
// Tells an object first and its descendants after it. The type is compared by pointer, so callers
// must pass the ev constants themselves, not an equal string.
void notifyStage(DisplayObject* o, const char* type) {
    // A handler may drop the last other reference to the object, which is still used after the
    // dispatch.
    auto keep = o->weak().lock();
    if (type == ev::AddedToStage) o->enteredStage();
    Event e(type);
    o->dispatchHere(e);
    // What leaves the display stops moving: a removed piece never finishes a tween later.
    if (type == ev::RemovedFromStage && Runtime::exists()) Runtime::get().tweens().killTweensOf(o);
    if (auto* c = dynamic_cast<Container*>(o)) {
        // The copy also keeps each child alive during the loop; the parent check skips those a
        // handler has taken away.
        auto kids = c->children();  // a handler may change the list
        for (auto& k : kids)
            if (k->parent() == c) notifyStage(k.get(), type);
    }
}
}  // namespace

Container::~Container() {
    // Children held elsewhere survive their container, and their raw parent pointer would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* Container::addChild(DisplayPtr child) { return addChildAt(std::move(child), numChildren()); }

DisplayObject* Container::addChildAt(DisplayPtr child, int index) {
    if (!child) return nullptr;
    // A cycle would make every walk up the parents endless, and the shared pointers would never be
    // released.
    if (child.get() == this || (child->isContainer() && static_cast<Container*>(child.get())->contains(this))) {
        trace("display: a container cannot hold itself or its ancestor");
        return nullptr;
    }
    // Already ours: only the order changes, and no stage notices are sent.
    if (child->parent_ == this) {
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child.get();
    }
    if (child->parent_) child->parent_->removeChild(child.get());
    // Clamped after the removal above, whose handlers may have changed the number of children
    // here.
    index = std::clamp(index, 0, numChildren());
    DisplayObject* added = child.get();
    insertRaw(index, std::move(child));
    if (onStage()) notifyStage(added, ev::AddedToStage);
    return added;
}

void Container::insertRaw(int index, DisplayPtr child) {
    child->parent_ = this;
    children_.insert(children_.begin() + index, std::move(child));
    markDisplayChanged();
}

DisplayPtr Container::eraseRaw(int index) {
    // The copy keeps the child alive past the erase and passes ownership to the caller. The index
    // must be valid; it is not checked here.
    DisplayPtr c = children_[index];
    children_.erase(children_.begin() + index);
    c->parent_ = nullptr;
    markDisplayChanged();
    return c;
}

DisplayPtr Container::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) {
        if (child) trace("display: removeChild of an object that is not a child");
        return nullptr;
    }
    return removeChildAt(i);
}

DisplayPtr Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    DisplayPtr c = children_[index];
    // The notice goes out while the child is still attached, so handlers can reach its parent and
    // stage.
    if (onStage()) {
        notifyStage(c.get(), ev::RemovedFromStage);
        index = getChildIndex(c.get());  // a handler may have moved it
        // A handler has already removed the child, so there is nothing left to erase.
        if (index < 0) return c;
    }
    return eraseRaw(index);
}

void Container::removeChildren() {
    while (numChildren() > 0) removeChildAt(numChildren() - 1);
}

void Container::setChildIndex(DisplayObject* child, int index) {
    int i = getChildIndex(child);
    if (i < 0) return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (i == index) return;
    DisplayPtr c = children_[i];
    // Erasing first makes `index` the final position: moving A to 2 in A, B, C gives B, C, A.
    children_.erase(children_.begin() + i);
    children_.insert(children_.begin() + index, c);
    markDisplayChanged();
}

int Container::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

bool Container::contains(const DisplayObject* o) const {
    for (; o; o = o->parent()) if (o == this) return true;
    return false;
}

DisplayObject* Container::childAt(int index) const {
    return index >= 0 && index < numChildren() ? children_[index].get() : nullptr;
}
DisplayPtr Container::childPtrAt(int index) const {
    return index >= 0 && index < numChildren() ? children_[index] : nullptr;
}

DisplayObject* Container::getChildByName(const std::string& n) const {
    for (auto& c : children_)
        if (c->name() == n) return c.get();
    return nullptr;
}

// A child is tested before its own descendants, and its whole subtree before the next sibling, so
// a deep match in an earlier branch wins over a later direct child.
DisplayObject* Container::find(const std::string& n) const {
    for (auto& c : children_) {
        if (c->name() == n) return c.get();
        if (c->isContainer())
            if (auto* f = static_cast<Container*>(c.get())->find(n)) return f;
    }
    return nullptr;
}

Rect Container::localBounds() const {
    Rect r;
    for (auto& c : children_) r = r.united(c->localMatrix().mapRect(c->localBounds()));
    return r;
}

bool Container::hitLocal(double lx, double ly) const {
    for (auto& c : children_) {
        // The inverse of the child's matrix takes the point from this container's units into the
        // child's.
        Point p = c->localMatrix().inverted().apply({lx, ly});
        if (c->hitLocal(p.x, p.y)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- Clip

Clip::Clip() = default;
Clip::~Clip() = default;

void Clip::setFrames(std::vector<Frame> frames) {
    // The old timeline children leave without RemovedFromStage notices, and before frames_ is
    // replaced, as the old frames may hold the last references to them.
    for (auto* s : shown_) {
        int i = getChildIndex(s);
        if (i >= 0) eraseRaw(i);
    }
    shown_.clear();
    frames_ = std::move(frames);
    // Frame 0 does not exist, so showFrame(1) cannot return early as already shown.
    current_ = 0;
    showFrame(1);
}

std::string Clip::currentLabel() const {
    // The label of the current frame or of the nearest labelled frame before it.
    for (int f = current_; f >= 1; --f)
        if (f <= int(frames_.size()) && !frames_[f - 1].label.empty()) return frames_[f - 1].label;
    return {};
}

int Clip::frameOfLabel(const std::string& label) const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].label == label) return int(i) + 1;
    return 0;
}

// Swaps the timeline children and leaves those added by code in place. Showing the current frame
// again does nothing, so its children get no new notices.
void Clip::showFrame(int frame) {
    frame = std::clamp(frame, 1, totalFrames());
    if (frame == current_) return;
    bool staged = onStage();
    // Leave the old frame's timeline children (those still ours).
    for (auto* s : shown_) {
        int i = getChildIndex(s);
        if (i < 0) continue;
        // Holds the child through its handlers, which may detach it; its index is therefore looked
        // up again before erasing.
        DisplayPtr keep = childPtrAt(i);
        if (staged) notifyStage(s, ev::RemovedFromStage);
        i = getChildIndex(s);
        if (i >= 0) eraseRaw(i);
    }
    shown_.clear();
    current_ = frame;
    if (frames_.empty()) return;
    if (auto& f = frames_[frame - 1]; f.make) {
        // The builder is moved out and cleared before it runs, so it is used once; later visits
        // reuse the same children.
        auto make = std::move(f.make);
        f.make = nullptr;
        f.children = make();
    }
    int at = 0;
    for (auto& c : frames_[frame - 1].children) {
        // Code may have moved a timeline child to another container; the frame takes it back.
        if (c->parent()) c->parent()->removeChild(c.get());
        // Timeline children fill the slots from 0 up, which pushes those added by code above them.
        insertRaw(at++, c);
        shown_.push_back(c.get());
    }
    // Notices wait until the whole frame is in place, so a handler can find its siblings.
    if (staged)
        for (auto& c : frames_[frame - 1].children)
            if (c->parent() == this) notifyStage(c.get(), ev::AddedToStage);
    markDisplayChanged();
}

void Clip::gotoAndStop(int frame) {
    // Stopping comes first, so a handler that calls play() while the frame is shown keeps the clip
    // running.
    setPlaying(false);
    showFrame(frame);
}

void Clip::gotoAndStop(const std::string& label) {
    int f = frameOfLabel(label);
    if (f == 0) {
        trace("clip " + symbol_ + ": no frame labelled " + label);
        return;
    }
    gotoAndStop(f);
}

void Clip::gotoAndPlay(int frame) {
    showFrame(frame);
    // A clip with one frame never counts as playing. The frame's own stop flag is not consulted
    // here, only in advanceFrame.
    setPlaying(totalFrames() > 1);
}

void Clip::gotoAndPlay(const std::string& label) {
    int f = frameOfLabel(label);
    if (f == 0) {
        trace("clip " + symbol_ + ": no frame labelled " + label);
        return;
    }
    gotoAndPlay(f);
}

void Clip::play() { setPlaying(totalFrames() > 1); }
void Clip::stop() { setPlaying(false); }

void Clip::setPlaying(bool on) {
    if (on == playing_) return;
    playing_ = on;
    if (on && Runtime::exists()) Runtime::get().registerPlaying(this);
    markDisplayChanged();
}

void Clip::advanceFrame() {
    if (!playing_) return;
    int next = current_ + 1;
    // Past the end, playback wraps to the loop start: with 10 frames and loopFrom_ 4, frame 10 is
    // followed by 4.
    if (next > totalFrames()) next = std::clamp(loopFrom_, 1, totalFrames());
    showFrame(next);
    // The size check covers a clip without frames, where totalFrames() still says 1 but there is
    // no entry to read.
    if (current_ <= int(frames_.size()) && frames_[current_ - 1].stop) playing_ = false;
}

// ---------------------------------------------------------------- Leaf

Raster Leaf::raster(double scale) const {
    RasterRef r = rasterRef(scale);
    // Key 0 means nothing to draw, so rasterize is not called.
    if (!r.key) return {nullptr, r.area, 0};
    return {rasterize(scale), r.area, r.key};
}

bool Leaf::hitLocal(double lx, double ly) const {
    // A non-finite coordinate cannot be converted to a pixel index.
    if (!std::isfinite(lx) || !std::isfinite(ly)) return false;
    // Draws the pixels anew on every test, so frequent calls on large leaves cost accordingly.
    Raster r = raster(1.0);
    if (!r.surface || !r.area.contains(lx, ly)) return false;
    SDL_Surface* s = r.surface.get();
    // Maps local units to pixels: with area.x -10, area.w 20 and a surface 40 wide, lx 0 falls on
    // pixel 20.
    int px = int((lx - r.area.x) / r.area.w * s->w);
    int py = int((ly - r.area.y) / r.area.h * s->h);
    if (px < 0 || py < 0 || px >= s->w || py >= s->h) return false;
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + py * s->pitch;
    // The fourth byte of an RGBA32 pixel is its alpha; anything fainter than 16 of 255 does not
    // count as a hit.
    return row[px * 4 + 3] >= 16;
}

}  // namespace glimmer
