#pragma once
// Drawing the display tree through SDL_Renderer: hardware in a window, software headless and
// for pictures of the scene; the same code for both.
//
// Textures are keyed by content (equal shapes, texts and pictures share one) and live while the
// display shows them: one left off the display is freed after a while on the clock, at once when
// what is off the display passes a size, never by counting drawn frames (a still screen draws
// none). What an opaque leaf covers, whole screen wide, is not drawn.
//
// A frame is laid out first as a list of what is seen, in the order it is painted. With the
// layer cache on, a screen-sized texture keeps what stands still. On a GPU it keeps the whole
// frame: a frame that changes part of the screen (a property, a child list, a frame, a picture:
// anything that changes an entry) is painted into it again only where the changed entries were
// and are now, a few rectangles, each from the last opaque leaf that covers it, every leaf that
// reaches there clipped to it; sparkle under a still title costs its own pixels, not the
// title's. In software, where a clipped copy may round differently, it keeps only the head of
// the list that stood still, and what moves is painted over the copy. Either way the pixels are
// the ones painting everything would give, but for a rare edge lying exactly on a pixel centre,
// which a GPU's texture target may round to the other side.
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Display.h"
#include "platform/core/Pixels.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace glimmer {

class Stage;
class Leaf;

class Renderer {
public:
    struct Limits {
        int64_t keepMs = 3000;             // off the display this long: freed
        size_t idleBytes = size_t(64) << 20;  // off the display beyond this: freed, oldest first
        // A frame where only particles moved waits until this long after the last drawn one.
        int64_t particleStepMs = 25;
        // A frame whose new pictures are still being read, or whose new textures are more than
        // one frame makes, leaves the last frame on the screen while they are made ready, at
        // most this long (0: never; a frame is then drawn at once, waiting for its pixels).
        int64_t holdMs = 0;
        // Pixels of new textures made in a frame held for them.
        size_t readyPixels = size_t(2) << 20;
    };
    struct Stats {
        uint64_t uploads = 0;      // textures made
        uint64_t freed = 0;        // textures destroyed
        uint64_t cacheBuilds = 0;  // times the still layers were painted into the layer cache
        uint64_t fills = 0;        // plain rectangles filled in the last frame
        uint64_t copies = 0;       // textures drawn in the last frame
        uint64_t hidden = 0;       // leaves left out in the last frame, covered by an opaque one
        uint64_t cached = 0;       // leaves shown from the layer cache in the last frame
        uint64_t dirtyPixels = 0;  // pixels of the layer cache painted anew in the last frame
    };
    // What a laid-out frame asks of the screen.
    enum class Plan {
        Draw,  // something changed
        Wait,  // only particles moved, and the last frame is too recent: draw it a little later
        Same,  // what the screen shows already
        Hold,  // something changed, but what it shows is not ready: the last frame stays a little
    };

    explicit Renderer(SDL_Renderer* r);
    Renderer(SDL_Renderer* r, Limits limits);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Still layers kept in a screen-sized texture (where the renderer has render targets), of
    // the target's pixel format (an SDL_PixelFormatEnum; 0: the renderer's first). `partly`:
    // the whole frame is kept and painted again only where it changed, for renderers whose
    // pixels do not depend on the clip (a GPU's); otherwise only the still head of the frame.
    void setLayerCache(bool on, uint32_t format = 0, bool partly = false);
    bool layerCache() const { return cacheOn_; }
    // The cache's pixels are gone (lost render targets): painted again at the next frame.
    void dropLayerCache();

    // The whole device screen: the surplus around the stage in `border`, the stage scaled and
    // centred.
    void drawStage(Stage& stage, Color border = Color::rgb(0x2A1B3D));
    // drawStage in two steps, for a frame loop: lay the frame out (no pixels) at `now` on the
    // app's clock, then draw it, or leave it, as the plan says.
    Plan planStage(Stage& stage, int64_t now, Color border = Color::rgb(0x2A1B3D));
    void drawPlanned();
    // A subtree drawn with `base` mapping its local units to target pixels (its own transform
    // left out), over what the target holds.
    void drawTree(const DisplayObject& o, const Matrix& base, double alpha = 1.0);

    // Frees the textures the last drawn frame did not use once they are due; `now` is the app's
    // clock in ms. Call after every drawn frame and when nextSweep() comes.
    void sweep(int64_t now);
    // When a texture off the display falls due; -1 when none waits.
    int64_t nextSweep() const { return nextSweep_; }

    size_t textureCount() const { return textures_.size(); }
    size_t textureBytes() const { return bytes_; }
    const Stats& stats() const { return stats_; }

private:
    friend void prefetchPictures(const Stage& stage);
    struct Tex {
        SDL_Texture* tex = nullptr;
        size_t bytes = 0;
        int w = 0, h = 0;
        uint64_t frame = 0;      // last drawn frame that used it
        int64_t idleSince = -1;  // off the display since (ms), -1 while shown
        int scaleMode = 1;       // SDL_ScaleMode in force
    };
    struct Clip {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Clip&) const = default;
    };
    // One leaf as the frame paints it.
    struct Item {
        const Leaf* leaf = nullptr;  // valid while the frame is laid out and drawn
        Matrix m;
        double alpha = 1;
        RasterRef ref;
        Clip clip;
        bool particle = false;  // art of a particle canvas
        SDL_Rect box{0, 0, 0, 0};  // where it can touch the target; set for the seen leaves of a drawn frame
        // Paints the same pixels as `o` (the leaf itself may be another with equal content).
        bool same(const Item& o) const;
    };

    // Lays out the stage for a target of w x h pixels.
    void layOutStage(const Stage& stage, int w, int h);
    void layOut(const DisplayObject& o, const Matrix& base, double alpha, Clip clip);
    // The seen leaves whose textures are not up start reading their pixels.
    void readAhead();
    // Makes the seen leaves' missing textures whose pixels are ready, as many as a held frame
    // makes; true when none is left to make.
    bool makeReady();
    void list(const DisplayObject& o, const Matrix& m, double alpha, const Clip& clip, bool particle);
    size_t findCover() const;
    void begin();
    // With an area, only the leaves that reach into it, clipped to it.
    void paint(size_t from, size_t to, const SDL_Rect* area);
    void drawLeaf(Item& item);
    void keepTexturesOf(size_t from, size_t to);
    // Where a leaf can touch the target, in whole pixels.
    SDL_Rect bounds(const Item& it) const;
    bool cacheFits() const;
    // Where the frame laid out differs from `was`, the seen part of a frame painted before.
    std::vector<SDL_Rect> dirtyAgainst(const std::vector<Item>& was) const;
    static std::vector<SDL_Rect> merged(std::vector<SDL_Rect> areas);
    size_t coverOf(const SDL_Rect& area, size_t from, size_t to) const;
    // How many leaves at the head of the frame the cache shows, made ready for the copy: the
    // whole frame, painted anew only where it changed; or only the head that stands still.
    size_t cachePartly();
    size_t cacheHead();
    bool makeCacheTarget();
    bool paintIntoCache(size_t count, const std::vector<SDL_Rect>* areas);
    bool buildCache(size_t count);
    bool updateCache(const std::vector<SDL_Rect>& areas);
    Tex* texture(const Leaf& leaf, RasterRef& ref, double scale);
    void setScaleMode(Tex& t, int mode);
    void destroy(std::unordered_map<uint64_t, Tex>::iterator it);

    SDL_Renderer* r_;
    Limits limits_;
    std::unordered_map<uint64_t, Tex> textures_;
    size_t bytes_ = 0;
    uint64_t frame_ = 0;
    int64_t nextSweep_ = -1;
    Stats stats_;
    int targetW_ = 0, targetH_ = 0;

    // The frame laid out: what is seen from `shownFrom_` on.
    std::vector<Item> items_;
    size_t shownFrom_ = 0;
    Color border_;
    Clip baseClip_;
    // The seen part of the last drawn frame, and when it was drawn.
    std::vector<Item> last_;
    Color lastBorder_;
    int64_t lastDrawnAt_ = -1;
    int64_t now_ = 0;
    int64_t holdingSince_ = -1;
    bool haveLast_ = false;

    bool cacheOn_ = false;
    uint32_t cacheFormat_ = 0;
    SDL_Texture* cache_ = nullptr;
    int cacheW_ = 0, cacheH_ = 0;
    std::vector<Item> cached_;  // what the cache holds, painted over `cachedBorder_`
    Color cachedBorder_;
    bool cacheValid_ = false;
    bool partial_ = false;
};

// The pictures the stage shows now, laid out as a frame of its device size would draw them,
// start reading: the first screen decodes while the window opens.
void prefetchPictures(const Stage& stage);

// A picture of `o` in its own logical units, one pixel per unit, W x H, opaque on `background`.
std::shared_ptr<SDL_Surface> capture(const DisplayObject& o, int w, int h,
                                     Color background = Color::rgb(0xFFFFFF));
// What the device screen shows (the `shot` of scripts).
std::shared_ptr<SDL_Surface> captureScreen(Stage& stage);
// PNG of an RGBA32 surface; the platform's message on failure.
bool savePng(SDL_Surface* s, const std::string& path, std::string* error = nullptr);

}  // namespace glimmer
