#pragma once
// The display tree. Objects are shared_ptr-owned: a parent holds its children. Leaves
// (bitmaps, shapes, text) draw; containers group and are what taps target.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Geometry.h"

struct SDL_Surface;

namespace glimmer {

class Container;
class Stage;
class Clip;

// Bumped by every change that can alter a rendered frame; the renderer skips a frame when
// it has not moved.
uint64_t displayGeneration();
void markDisplayChanged();

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    template <class T = DisplayObject>
    std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    std::weak_ptr<DisplayObject> weak() { return weak_from_this(); }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y) { setX(x); setY(y); }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v) { setScaleX(v); setScaleY(v); }
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);

    // Size in the parent's units; setting one scales the object.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    // Touch input: an object with mouseEnabled off never becomes a tap target.
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

    Container* parent() const { return parent_; }
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }
    // Removes this object from its parent, if any.
    void removeFromParent();

    Matrix localMatrix() const { return Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_); }
    // Local units to stage units.
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds in this object's own units (before its own transform).
    virtual Rect localBounds() const = 0;
    // Bounds in the space of `space` (nullptr: the stage).
    Rect bounds(const DisplayObject* space = nullptr) const;

    // Is the stage point inside: against the bounds or against the drawn pixels/shape.
    // Visibility is not considered, as the drop areas of the games are invisible on purpose.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag) const;
    // The local point lies on drawn content of this object (or its children).
    virtual bool hitLocal(double lx, double ly) const = 0;

    // Per-object mask: only the part of this object inside the mask's bounds is drawn.
    void setMask(std::shared_ptr<DisplayObject> m);
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }

    virtual bool isContainer() const { return false; }

    // The path of instance names from the stage ("pannel.playBtn"), unnamed parts as "#index".
    std::string path() const;

    // Timers owned by this object: gone with it.
    uint64_t after(double ms, std::function<void()> fn);
    uint64_t every(double ms, std::function<void()> fn);
    void cancelTimer(uint64_t id);

    bool dispatch(Event& e) override;

    // Display objects alive in the process (leak checks).
    static size_t liveCount();

protected:
    void listenersChanged(const std::string& type) override;

private:
    friend class Container;
    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    Container* parent_ = nullptr;
    std::shared_ptr<DisplayObject> mask_;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
public:
    ~Container() override;

    DisplayObject* addChild(DisplayPtr child);
    DisplayObject* addChildAt(DisplayPtr child, int index);
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> child) {
        addChild(child);
        return child;
    }
    // Removing a child that is not ours is refused with a trace line.
    DisplayPtr removeChild(DisplayObject* child);
    DisplayPtr removeChildAt(int index);
    void removeChildren();
    void setChildIndex(DisplayObject* child, int index);
    int getChildIndex(const DisplayObject* child) const;
    bool contains(const DisplayObject* o) const;  // this or a descendant
    int numChildren() const { return int(children_.size()); }
    DisplayObject* childAt(int index) const;
    DisplayPtr childPtrAt(int index) const;
    const std::vector<DisplayPtr>& children() const { return children_; }

    // The first direct child with this instance name.
    DisplayObject* getChildByName(const std::string& n) const;
    template <class T>
    T* childAs(const std::string& n) const { return dynamic_cast<T*>(getChildByName(n)); }
    // Depth-first search below this object.
    DisplayObject* find(const std::string& n) const;

    // Off: taps on any child target this container itself.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    // Holds particle art: a frame where only such art moved may be drawn at half the rate.
    bool particleCanvas() const { return particleCanvas_; }
    void setParticleCanvas(bool v) { particleCanvas_ = v; }

    Rect localBounds() const override;
    bool hitLocal(double lx, double ly) const override;
    bool isContainer() const override { return true; }

protected:
    // Hooks for clips, whose timeline swaps children per frame.
    void insertRaw(int index, DisplayPtr child);
    DisplayPtr eraseRaw(int index);

private:
    std::vector<DisplayPtr> children_;
    bool mouseChildren_ = true;
    bool particleCanvas_ = false;
};

using ContainerPtr = std::shared_ptr<Container>;

// A container with a timeline: numbered (1-based) and labelled frames, each with its own
// timeline children; children added by code stay across frames, above the timeline's.
class Clip : public Container {
public:
    struct Frame {
        std::string label;
        std::vector<DisplayPtr> children;
        bool stop = false;
        // Builds the children the first time the frame is shown (library clips with many frames).
        std::function<std::vector<DisplayPtr>()> make;
    };

    Clip();
    ~Clip() override;

    // Building the timeline (library and tests).
    void setFrames(std::vector<Frame> frames);
    void setLoopFrom(int frame) { loopFrom_ = frame; }

    int currentFrame() const { return current_; }
    int totalFrames() const { return int(frames_.empty() ? 1 : frames_.size()); }
    std::string currentLabel() const;
    int frameOfLabel(const std::string& label) const;  // 0 when unknown

    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // One display frame of playback; the stage calls this for playing clips on it.
    void advanceFrame();

    // Library symbol name this clip was made from (empty for code-made clips).
    const std::string& symbolName() const { return symbol_; }
    void setSymbolName(std::string s) { symbol_ = std::move(s); }

    // The timeline child with this instance name on the current frame (or any child).
    DisplayObject* child(const std::string& n) const { return getChildByName(n); }
    Clip* clip(const std::string& n) const { return dynamic_cast<Clip*>(getChildByName(n)); }

private:
    void showFrame(int frame);
    void setPlaying(bool on);
    std::vector<Frame> frames_;
    std::vector<DisplayObject*> shown_;  // timeline children of the current frame
    int current_ = 1;
    int loopFrom_ = 1;
    bool playing_ = false;
    std::string symbol_;
};

using ClipPtr = std::shared_ptr<Clip>;

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    static Color rgb(uint32_t hex, double alpha = 1.0) {
        return {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), uint8_t(std::lround(alpha * 255))};
    }
};

// Where a leaf's picture goes and what it shows: the local rectangle `area`, and a key named
// by content. Leaves that would draw the same pixels at the same scale give the same key, so
// a hundred equal shapes or a reused text share one texture; new pixels mean a new key.
struct RasterRef {
    Rect area;
    uint64_t key = 0;  // 0: nothing to draw
    // A leaf that is one plain rectangle: drawn upright it is filled, never rasterised.
    bool solid = false;
    Color fill;
    Rect fillRect;
    // Every pixel of `fillRect` is opaque: what it covers need not be drawn.
    bool opaque = false;
};

// The pixels of a RasterRef: straight-alpha RGBA32 covering `area`.
struct Raster {
    std::shared_ptr<SDL_Surface> surface;
    Rect area;
    uint64_t key = 0;
};

class Leaf : public DisplayObject {
public:
    // What to draw at this on-screen scale (device pixels per local unit); cheap, no pixels.
    virtual RasterRef rasterRef(double scale) const = 0;
    // The pixels of rasterRef(scale), made anew: the renderer keeps only its texture.
    virtual std::shared_ptr<SDL_Surface> rasterize(double scale) const = 0;
    // rasterize(scale) is soon due: what it reads may start now, off the main thread.
    virtual void readAhead(double /*scale*/) const {}
    // rasterize(scale) would not wait for a read started by readAhead.
    virtual bool ready(double /*scale*/) const { return true; }
    Raster raster(double scale) const;
    bool hitLocal(double lx, double ly) const override;

protected:
    // Quarter steps up to 8x: crisp edges without a raster per frame of a tween.
    static int scaleBucket(double scale) { return std::clamp(int(std::ceil(scale * 4.0 - 1e-6)), 1, 32); }
};

// A thin helper: make a shared display object.
template <class T, class... A>
std::shared_ptr<T> make(A&&... a) {
    return std::make_shared<T>(std::forward<A>(a)...);
}

}  // namespace glimmer

// The leaves live in files of their own; whoever draws with the tree gets them here.
#include "platform/core/Bitmap.h"     // IWYU pragma: export
#include "platform/core/Shape.h"      // IWYU pragma: export
#include "platform/core/TextField.h"  // IWYU pragma: export
