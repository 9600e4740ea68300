#pragma once
// Drawing the display tree through SDL_Renderer: hardware in a window, software headless and
// for pictures of the scene; the same code for both.
//
// Textures are keyed by content (equal shapes, texts and pictures share one) and live while the
// display shows them: one left off the display is freed after a while on the clock, at once when
// what is off the display passes a size, never by counting drawn frames (a still screen draws
// none). What an opaque leaf covers, whole screen wide, is not drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Display.h"
#include "platform/core/Pixels.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace glimmer {

class Stage;
class Leaf;

class Renderer {
public:
    struct Limits {
        int64_t keepMs = 3000;             // off the display this long: freed
        size_t idleBytes = size_t(64) << 20;  // off the display beyond this: freed, oldest first
    };
    struct Stats {
        uint64_t uploads = 0;  // textures made
        uint64_t freed = 0;    // textures destroyed
        uint64_t fills = 0;    // plain rectangles filled in the last frame
        uint64_t copies = 0;   // textures drawn in the last frame
        uint64_t hidden = 0;   // leaves left out in the last frame, covered by an opaque one
    };

    explicit Renderer(SDL_Renderer* r);
    Renderer(SDL_Renderer* r, Limits limits);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The whole device screen: the surplus around the stage in `border`, the stage scaled and
    // centred.
    void drawStage(Stage& stage, Color border = Color::rgb(0x2A1B3D));
    // A subtree drawn with `base` mapping its local units to target pixels (its own transform
    // left out).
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
    struct Tex {
        SDL_Texture* tex = nullptr;
        size_t bytes = 0;
        int w = 0, h = 0;
        uint64_t frame = 0;      // last drawn frame that used it
        int64_t idleSince = -1;  // off the display since (ms), -1 while shown
        int scaleMode = 1;       // SDL_ScaleMode in force
    };
    void begin();
    void draw(const DisplayObject& o, const Matrix& m, double alpha);
    void findCover(const DisplayObject& o, const Matrix& m, double alpha, bool masked);
    void drawLeaf(const Leaf& leaf, const Matrix& m, double alpha);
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
    // Leaves painted before the cover are hidden by it.
    const Leaf* cover_ = nullptr;
    bool hiding_ = false;
    double targetW_ = 0, targetH_ = 0;
};

// A picture of `o` in its own logical units, one pixel per unit, W x H, opaque on `background`.
std::shared_ptr<SDL_Surface> capture(const DisplayObject& o, int w, int h,
                                     Color background = Color::rgb(0xFFFFFF));
// What the device screen shows (the `shot` of scripts).
std::shared_ptr<SDL_Surface> captureScreen(Stage& stage);
// PNG of an RGBA32 surface; the platform's message on failure.
bool savePng(SDL_Surface* s, const std::string& path, std::string* error = nullptr);

}  // namespace glimmer
