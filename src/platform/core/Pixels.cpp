/*
 * Pixel loops over SDL surfaces with four bytes per pixel: red, green, blue, then alpha at byte 3.
 * Rows are stepped by `pitch`, which may be wider than the pixels in them. The converters return
 * new surfaces that free themselves, while the blending, counter and alpha functions change a
 * surface in place. Those in-place functions do not test the format, so callers must hand them
 * RGBA32.
 */
#include "platform/core/Pixels.h"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <algorithm>

namespace glimmer {

// The result is a separate surface; `s` is not freed here. Null comes back for null input or a
// failed conversion.
std::shared_ptr<SDL_Surface> toStraightRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return nullptr;
    return std::shared_ptr<SDL_Surface>(c, SDL_FreeSurface);
}

// Expects an image surface in Cairo's ARGB32 layout. The first pass undoes the premultiplying and
// the second gives colour to fully transparent pixels.
std::shared_ptr<SDL_Surface> fromCairo(cairo_surface_t* cs) {
    int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    int stride = cairo_image_surface_get_stride(cs);
    const uint8_t* src = cairo_image_surface_get_data(cs);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(src + y * stride);
        uint8_t* o = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) {
            // Cairo stores a pixel as one native-endian 32-bit value, so shifts pick the channels
            // out whatever the byte order, while the output is written byte by byte.
            uint32_t p = in[x];
            uint8_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Alpha 0 cannot be divided by and 255 needs no change. At alpha 128 a stored red of
            // 64 becomes 64 * 255 / 128 = 127; the clamp catches a channel larger than its alpha.
            if (a && a < 255) {
                r = uint8_t(std::min(255, r * 255 / a));
                g = uint8_t(std::min(255, g * 255 / a));
                b = uint8_t(std::min(255, b * 255 / a));
            }
            o[x * 4] = r, o[x * 4 + 1] = g, o[x * 4 + 2] = b, o[x * 4 + 3] = a;
        }
    }
    std::vector<uint8_t> copy(static_cast<uint8_t*>(out->pixels), static_cast<uint8_t*>(out->pixels) + h * out->pitch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* o = static_cast<uint8_t*>(out->pixels) + y * out->pitch + x * 4;
            if (o[3]) continue;
            // Averages the colour of the non-transparent pixels among the neighbours, so reds of
            // 200 and 100 give 150. Alpha stays 0, so the pixel remains invisible, and one with no
            // such neighbour keeps its colour.
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const uint8_t* q = copy.data() + yy * out->pitch + xx * 4;
                    if (q[3]) sr += q[0], sg += q[1], sb += q[2], ++n;
                }
            if (n) o[0] = uint8_t(sr / n), o[1] = uint8_t(sg / n), o[2] = uint8_t(sb / n);
        }
    return std::shared_ptr<SDL_Surface>(out, SDL_FreeSurface);
}

// Parts of `src` that fall outside `dst` are clipped, so `x0` and `y0` may be negative.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int x0, int y0) {
    for (int y = 0; y < src->h; ++y) {
        int dy = y + y0;
        if (dy < 0 || dy >= dst->h) continue;
        const uint8_t* s = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
        uint8_t* d = static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            int dx = x + x0;
            if (dx < 0 || dx >= dst->w) continue;
            const uint8_t* sp = s + x * 4;
            uint8_t* dp = d + dx * 4;
            int sa = sp[3];
            if (!sa) continue;
            int da = dp[3];
            // The result's alpha is the source's plus what it lets through of the target's. White
            // at alpha 128 over opaque black gives alpha 128 + 127 = 255 and colour 255 * 128 /
            // 255 = 128. Colours are divided by this alpha because they are stored straight.
            int oa = sa + da * (255 - sa) / 255;
            for (int c = 0; c < 3; ++c)
                dp[c] = uint8_t((sp[c] * sa + dp[c] * da * (255 - sa) / 255) / std::max(oa, 1));
            dp[3] = uint8_t(oa);
        }
    }
}

// Floods inwards from the border of `ring`, stopping at the letter's ink; whatever is neither
// reached nor ink is a hole.
void openCounters(SDL_Surface* ring, const SDL_Surface* fill, int off) {
    const int w = ring->w, h = ring->h;
    // Takes `ring` coordinates and shifts them by `off` into `fill`. Points beyond `fill` are not
    // ink, and half-transparent edges count as ink from alpha 128.
    auto ink = [&](int x, int y) {
        const int fx = x - off, fy = y - off;
        if (fx < 0 || fy < 0 || fx >= fill->w || fy >= fill->h) return false;
        return static_cast<const uint8_t*>(fill->pixels)[fy * fill->pitch + fx * 4 + 3] >= 128;
    };
    // what the outside reaches without crossing the letter's ink
    std::vector<uint8_t> outside(size_t(w) * size_t(h), 0);
    std::vector<int> todo;
    auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        const size_t k = size_t(y) * size_t(w) + size_t(x);
        if (outside[k] || ink(x, y)) return;
        // Marked when pushed rather than when popped, so each pixel enters the list at most once.
        outside[k] = 1;
        todo.push_back(int(k));
    };
    for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
        const int k = todo.back();
        todo.pop_back();
        const int x = k % w, y = k / w;
        // Spreads in four directions, not diagonally, so the flood cannot slip between two ink
        // pixels that touch only at a corner.
        reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
    }
    auto* p = static_cast<uint8_t*>(ring->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!outside[size_t(y) * size_t(w) + size_t(x)] && !ink(x, y)) p[y * ring->pitch + x * 4 + 3] = 0;
}

// A surface in another format gives a mask of zeros.
std::vector<uint8_t> alphaMask(const SDL_Surface& s, int w, int h) {
    std::vector<uint8_t> m(size_t(w) * size_t(h), 0);
    if (s.format->format != SDL_PIXELFORMAT_RGBA32 || w <= 0 || h <= 0) return m;
    for (int y = 0; y < s.h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s.pixels) + y * s.pitch;
        uint8_t* cells = m.data() + size_t(int64_t(y) * h / s.h) * w;
        for (int x = 0; x < s.w; ++x) {
            // Scales the column down to its cell: with 100 pixels on 10 cells, x = 37 lands in
            // cell 3. The 64-bit product avoids overflow on large sizes.
            uint8_t& c = cells[int64_t(x) * w / s.w];
            c = std::max(c, row[x * 4 + 3]);
        }
    }
    return m;
}

// Another format answers false, without looking at its pixels. The scan stops at the first pixel
// that is not fully opaque.
bool fullyOpaque(const SDL_Surface& s) {
    if (s.format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < s.h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s.pixels) + y * s.pitch;
        for (int x = 0; x < s.w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

void forceOpaque(SDL_Surface* s) {
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) p[y * s->pitch + x * 4 + 3] = 255;
}

void scaleAlpha(SDL_Surface* s, uint8_t a) {
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint8_t& v = p[y * s->pitch + x * 4 + 3];
            // The product is computed as int, so it does not wrap at 8 bits, and division rounds
            // down: 200 scaled by 128 gives 100. An `a` of 255 changes nothing.
            v = uint8_t(v * a / 255);
        }
}

}  // namespace glimmer
