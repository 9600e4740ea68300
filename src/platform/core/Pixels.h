#pragma once
// The pixel loops of drawing: conversions into the straight-alpha RGBA32 everything is drawn
// from, composing, and the alpha masks of hit tests. Built optimised in every build.
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Surface;
typedef struct _cairo_surface cairo_surface_t;

namespace glimmer {

std::shared_ptr<SDL_Surface> toStraightRgba(SDL_Surface* s);
// Cairo's premultiplied ARGB into straight alpha, edge colours bled into transparent
// neighbours so that filtered edges get no dark fringe.
std::shared_ptr<SDL_Surface> fromCairo(cairo_surface_t* s);
// `src` over `dst` at (x, y), both straight-alpha RGBA32, alpha composed too.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int x, int y);
// A stroked letter's inner edge closes small holes (e, a, o, P, g): the outline `ring` is
// cleared wherever the letter `fill` leaves a hole, so only its outside is outlined. Both RGBA32;
// the letter lies `off` pixels in from the outline's corner.
void openCounters(SDL_Surface* ring, const SDL_Surface* fill, int off);
// The alpha of an RGBA32 surface on a w x h grid, each cell the most opaque pixel it holds.
std::vector<uint8_t> alphaMask(const SDL_Surface& s, int w, int h);
// No pixel of an RGBA32 surface lets anything through.
bool fullyOpaque(const SDL_Surface& s);
// Every pixel's alpha to 255 (blending leaves less in a target of its own).
void forceOpaque(SDL_Surface* s);
// Every alpha scaled by a / 255.
void scaleAlpha(SDL_Surface* s, uint8_t a);

}  // namespace glimmer
