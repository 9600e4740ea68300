#include "platform/core/Render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/Trace.h"
#include "platform/core/Stage.h"

namespace glimmer {

std::shared_ptr<SDL_Surface> toStraightRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return nullptr;
    return std::shared_ptr<SDL_Surface>(c, SDL_FreeSurface);
}

std::shared_ptr<SDL_Surface> fromCairo(cairo_surface_t* cs) {
    int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    int stride = cairo_image_surface_get_stride(cs);
    const uint8_t* src = cairo_image_surface_get_data(cs);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(src + y * stride);
        uint8_t* o = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            uint8_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a && a < 255) {
                r = uint8_t(std::min(255, r * 255 / a));
                g = uint8_t(std::min(255, g * 255 / a));
                b = uint8_t(std::min(255, b * 255 / a));
            }
            o[x * 4] = r, o[x * 4 + 1] = g, o[x * 4 + 2] = b, o[x * 4 + 3] = a;
        }
    }
    // Bleed edge colours into transparent neighbours so filtered edges get no dark fringe.
    std::vector<uint8_t> copy(static_cast<uint8_t*>(out->pixels), static_cast<uint8_t*>(out->pixels) + h * out->pitch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* o = static_cast<uint8_t*>(out->pixels) + y * out->pitch + x * 4;
            if (o[3]) continue;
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
            int oa = sa + da * (255 - sa) / 255;
            for (int c = 0; c < 3; ++c)
                dp[c] = uint8_t((sp[c] * sa + dp[c] * da * (255 - sa) / 255) / std::max(oa, 1));
            dp[3] = uint8_t(oa);
        }
    }
}

Renderer::Renderer(SDL_Renderer* r) : r_(r) {}

Renderer::~Renderer() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.tex);
}

SDL_Texture* Renderer::texture(const Raster& ras) {
    if (auto it = textures_.find(ras.key); it != textures_.end()) {
        it->second.used = frame_;
        return it->second.tex;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, ras.surface.get());
    if (!t) {
        trace(std::string("render: cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[ras.key] = {t, frame_};
    return t;
}

void Renderer::collect(uint64_t keep) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.used > keep) {
            SDL_DestroyTexture(it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::drawStage(Stage& stage, Color border) {
    ++frame_;
    SDL_SetRenderDrawColor(r_, border.r, border.g, border.b, 255);
    SDL_RenderClear(r_);
    Matrix base{stage.ratio(), 0, 0, stage.ratio(), stage.offsetX(), stage.offsetY()};
    drawTree(stage, base, 1.0);
    if (frame_ % 120 == 0) collect();
}

void Renderer::drawTree(const DisplayObject& o, const Matrix& base, double alpha) {
    SDL_Rect clip;
    bool hadClip = SDL_RenderIsClipEnabled(r_);
    if (hadClip) SDL_RenderGetClipRect(r_, &clip);
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) draw(*k, base * k->localMatrix(), alpha);
    } else {
        draw(o, base, alpha);
    }
    if (hadClip) SDL_RenderSetClipRect(r_, &clip);
}

void Renderer::draw(const DisplayObject& o, const Matrix& m, double alpha) {
    if (!o.visible()) return;
    double a = alpha * o.alpha();
    if (a <= 0.002) return;
    SDL_Rect saved;
    bool hadClip = false, clipped = false;
    if (auto& mask = o.mask()) {
        // Masks clip to the mask's bounds on the target (the game masks only rectangles).
        Matrix toTarget = m * o.localMatrix().inverted() * mask->localMatrix();
        if (mask->parent() == &o) toTarget = m * mask->localMatrix();
        Rect r = toTarget.mapRect(mask->localBounds());
        SDL_Rect want{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.w)), int(std::ceil(r.h))};
        hadClip = SDL_RenderIsClipEnabled(r_);
        if (hadClip) {
            SDL_RenderGetClipRect(r_, &saved);
            SDL_Rect both;
            if (!SDL_IntersectRect(&saved, &want, &both)) return;
            want = both;
        }
        SDL_RenderSetClipRect(r_, &want);
        clipped = true;
    }
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) {
            if (k.get() == o.mask().get()) continue;
            draw(*k, m * k->localMatrix(), a);
        }
    } else if (auto* leaf = dynamic_cast<const Leaf*>(&o)) {
        Raster ras = leaf->raster(m.scale());
        if (ras.surface && !ras.area.empty()) {
            if (SDL_Texture* t = texture(ras)) {
                SDL_SetTextureAlphaMod(t, Uint8(std::lround(a * 255)));
                bool axisAligned = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0;
                if (axisAligned) {
                    SDL_FRect dst{float(m.a * ras.area.x + m.tx), float(m.d * ras.area.y + m.ty),
                                  float(m.a * ras.area.w), float(m.d * ras.area.h)};
                    SDL_RenderCopyF(r_, t, nullptr, &dst);
                } else {
                    Point p[4] = {m.apply({ras.area.x, ras.area.y}), m.apply({ras.area.right(), ras.area.y}),
                                  m.apply({ras.area.right(), ras.area.bottom()}),
                                  m.apply({ras.area.x, ras.area.bottom()})};
                    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    SDL_Vertex v[4];
                    for (int i = 0; i < 4; ++i) {
                        v[i].position = {float(p[i].x), float(p[i].y)};
                        v[i].color = {255, 255, 255, 255};
                        v[i].tex_coord = {uv[i][0], uv[i][1]};
                    }
                    int idx[6] = {0, 1, 2, 0, 2, 3};
                    SDL_RenderGeometry(r_, t, v, 4, idx, 6);
                }
            }
        }
    }
    if (clipped) SDL_RenderSetClipRect(r_, hadClip ? &saved : nullptr);
}

namespace {
std::shared_ptr<SDL_Surface> renderOffscreen(int w, int h, Color bg,
                                             const std::function<void(Renderer&)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    if (!sr) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetRenderDrawColor(sr, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(sr);
    {
        Renderer r(sr);
        paint(r);
        SDL_RenderPresent(sr);
    }
    SDL_DestroyRenderer(sr);
    // Blending leaves alpha below 255 in the target: a saved picture is opaque.
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) p[y * s->pitch + x * 4 + 3] = 255;
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}
}  // namespace

std::shared_ptr<SDL_Surface> capture(const DisplayObject& o, int w, int h, Color background) {
    return renderOffscreen(w, h, background, [&](Renderer& r) { r.drawTree(o, Matrix{}, 1.0); });
}

std::shared_ptr<SDL_Surface> captureScreen(Stage& stage) {
    return renderOffscreen(stage.deviceWidth(), stage.deviceHeight(), Color::rgb(0x2A1B3D),
                           [&](Renderer& r) { r.drawStage(stage); });
}

bool savePng(SDL_Surface* s, const std::string& path, std::string* error) {
    if (!s) {
        if (error) *error = "no picture";
        return false;
    }
    if (IMG_SavePNG(s, path.c_str()) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace glimmer
