#pragma once
// Raster work of the baker: SVG to straight-alpha RGBA, the picture options, edge bleed, PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glimmer::bake {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// A rectangle in logical units of the picture.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// One parsed SVG document. Loading is separate from rendering so that the size is known
// before anything is drawn.
class Svg {
public:
    // Throws std::runtime_error with librsvg's message on a broken document.
    explicit Svg(const std::string& bytes);
    ~Svg();
    Svg(const Svg&) = delete;
    Svg& operator=(const Svg&) = delete;

    // The document's own size: width/height if given, else its viewBox. False when it has neither.
    bool intrinsicSize(double& w, double& h) const;

    // Draws the whole document scaled to logical size (lw, lh), keeps only `crop` (logical
    // units), at `scale` pixels per unit. The result is straight alpha.
    Image render(double lw, double lh, const Box& crop, double scale) const;

private:
    void* handle_ = nullptr;
};

// Cairo's ARGB32 (premultiplied, native-endian words) to straight RGBA.
Image fromPremultiplied(const uint8_t* data, int width, int height, int stride);

// Every pixel takes colour `rgb` (0xRRGGBB); alpha is kept.
void applyTint(Image& img, uint32_t rgb);
// Rotates the hue of every pixel by `degrees`; greys stay grey.
void rotateHue(Image& img, double degrees);
// A hit shape without holes: every pixel that lies between painted pixels (alpha at least
// `painted`) along its row or along its column becomes painted, in the picture's mean colour.
// Holes and bays (a ring's middle, a shoe's arch) fill; nothing grows past the picture's own
// extent in any row or column.
constexpr uint8_t kHitAlpha = 16;  // the game's hit test counts pixels from this alpha up
void fillHoles(Image& img, uint8_t painted = kHitAlpha);
// The smallest pixel rectangle holding every pixel with alpha > 0; false when there is none.
bool opaqueBounds(const Image& img, int& x0, int& y0, int& x1, int& y1);
// Gives fully transparent pixels the colour of their nearest visible neighbours (alpha stays 0),
// so that filtering at the edge of a scaled or rotated sprite never pulls in black. Reaches
// `layers` pixels out from the visible part: linear filtering reads two by two pixels, so only a
// pixel next to a visible one (diagonals included) is ever blended in; farther pixels stay empty,
// which keeps the pictures cheap to store (a colour under nothing costs bytes in lossless WebP).
constexpr int kBleedLayers = 2;
void bleed(Image& img, int layers = kBleedLayers);

// Deterministic PNG (no time stamp), written to a temporary file and renamed into place.
void writePng(const Image& img, const std::filesystem::path& path);
// Reads an RGBA PNG back (tests and the contact sheet use it).
Image readPng(const std::filesystem::path& path);
// Lossless WebP, every pixel kept exactly (the colour bled under transparent pixels too),
// written to a temporary file and renamed into place: the pack's pictures, a third of PNG's size.
void writeWebp(const Image& img, const std::filesystem::path& path);
Image readWebp(const std::filesystem::path& path);

}  // namespace glimmer::bake
