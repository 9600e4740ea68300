#pragma once
// Drawing the display tree through SDL_Renderer: hardware in a window, software headless and
// for pictures of the scene; the same code for both.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Display.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _cairo_surface cairo_surface_t;

namespace glimmer {

class Stage;

// Surfaces helpers: everything the renderer draws is straight-alpha RGBA32.
std::shared_ptr<SDL_Surface> toStraightRgba(SDL_Surface* s);
std::shared_ptr<SDL_Surface> fromCairo(cairo_surface_t* s);
void blendOver(SDL_Surface* dst, SDL_Surface* src, int x, int y);

class Renderer {
public:
    explicit Renderer(SDL_Renderer* r);  // not owned
    ~Renderer();
    Renderer(const Renderer&) = delete;

    // The whole device screen: the surplus around the stage in `border`, the stage scaled and
    // centred.
    void drawStage(Stage& stage, Color border = Color::rgb(0x2A1B3D));
    // A subtree drawn with `base` mapping its local units to target pixels (its own transform
    // left out).
    void drawTree(const DisplayObject& o, const Matrix& base, double alpha = 1.0);

    size_t textureCount() const { return textures_.size(); }
    // Drop textures not drawn for a while.
    void collect(uint64_t keepFrames = 600);

private:
    void draw(const DisplayObject& o, const Matrix& m, double alpha);
    SDL_Texture* texture(const Raster& r);
    SDL_Renderer* r_;
    struct Tex {
        SDL_Texture* tex;
        uint64_t used;
    };
    std::unordered_map<uint64_t, Tex> textures_;
    uint64_t frame_ = 0;
};

// A picture of `o` in its own logical units, one pixel per unit, W x H, opaque on `background`.
std::shared_ptr<SDL_Surface> capture(const DisplayObject& o, int w, int h,
                                     Color background = Color::rgb(0xFFFFFF));
// What the device screen shows (the `shot` of scripts).
std::shared_ptr<SDL_Surface> captureScreen(Stage& stage);
// PNG of an RGBA32 surface; the platform's message on failure.
bool savePng(SDL_Surface* s, const std::string& path, std::string* error = nullptr);

}  // namespace glimmer
