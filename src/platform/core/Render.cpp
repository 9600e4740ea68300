#include "platform/core/Render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/base/Trace.h"
#include "platform/core/Stage.h"

namespace glimmer {

namespace {
bool upright(const Matrix& m) { return std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0; }
}  // namespace

Renderer::Renderer(SDL_Renderer* r) : Renderer(r, Limits{}) {}
Renderer::Renderer(SDL_Renderer* r, Limits limits) : r_(r), limits_(limits) {}

Renderer::~Renderer() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.tex);
}

void Renderer::destroy(std::unordered_map<uint64_t, Tex>::iterator it) {
    SDL_DestroyTexture(it->second.tex);
    bytes_ -= it->second.bytes;
    ++stats_.freed;
    textures_.erase(it);
}

Renderer::Tex* Renderer::texture(const Leaf& leaf, RasterRef& ref, double scale) {
    if (auto it = textures_.find(ref.key); it != textures_.end()) {
        it->second.frame = frame_;
        it->second.idleSince = -1;
        return &it->second;
    }
    auto surface = leaf.rasterize(scale);
    if (!surface) {
        // A level that would not read is dropped by its picture: the next one may.
        RasterRef again = leaf.rasterRef(scale);
        if (!again.key || again.key == ref.key) return nullptr;
        ref = again;
        if (auto it = textures_.find(ref.key); it != textures_.end()) {
            it->second.frame = frame_;
            it->second.idleSince = -1;
            return &it->second;
        }
        surface = leaf.rasterize(scale);
        if (!surface) return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, surface.get());
    if (!t) {
        trace(std::string("render: cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Set on the texture, not left to the hint: headless pictures are smoothed as the window is.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Tex tex;
    tex.tex = t;
    tex.w = surface->w;
    tex.h = surface->h;
    tex.bytes = size_t(surface->w) * size_t(surface->h) * 4;
    tex.frame = frame_;
    bytes_ += tex.bytes;
    ++stats_.uploads;
    return &(textures_[ref.key] = tex);
}

void Renderer::setScaleMode(Tex& t, int mode) {
    if (t.scaleMode == mode) return;
    SDL_SetTextureScaleMode(t.tex, SDL_ScaleMode(mode));
    t.scaleMode = mode;
}

void Renderer::sweep(int64_t now) {
    nextSweep_ = -1;
    size_t idle = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        Tex& t = it->second;
        if (t.frame == frame_) {
            t.idleSince = -1;
            ++it;
            continue;
        }
        if (t.idleSince < 0) t.idleSince = now;
        if (now - t.idleSince >= limits_.keepMs) {
            destroy(it++);
            continue;
        }
        idle += t.bytes;
        int64_t due = t.idleSince + limits_.keepMs;
        if (nextSweep_ < 0 || due < nextSweep_) nextSweep_ = due;
        ++it;
    }
    if (idle <= limits_.idleBytes) return;
    // Over the size: the longest off the display go first.
    std::vector<std::pair<int64_t, uint64_t>> order;
    for (auto& [k, t] : textures_)
        if (t.idleSince >= 0) order.push_back({t.idleSince, k});
    std::sort(order.begin(), order.end());
    for (auto& [since, k] : order) {
        if (idle <= limits_.idleBytes) break;
        auto it = textures_.find(k);
        idle -= it->second.bytes;
        destroy(it);
    }
    nextSweep_ = -1;
    for (auto& [k, t] : textures_)
        if (t.idleSince >= 0 && (nextSweep_ < 0 || t.idleSince + limits_.keepMs < nextSweep_))
            nextSweep_ = t.idleSince + limits_.keepMs;
}

void Renderer::drawStage(Stage& stage, Color border) {
    SDL_SetRenderDrawColor(r_, border.r, border.g, border.b, 255);
    SDL_RenderClear(r_);
    Matrix base{stage.ratio(), 0, 0, stage.ratio(), stage.offsetX(), stage.offsetY()};
    drawTree(stage, base, 1.0);
}

void Renderer::drawTree(const DisplayObject& o, const Matrix& base, double alpha) {
    SDL_Rect clip;
    bool hadClip = SDL_RenderIsClipEnabled(r_);
    if (hadClip) SDL_RenderGetClipRect(r_, &clip);
    begin();
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) findCover(*k, base * k->localMatrix(), alpha, hadClip);
        hiding_ = cover_ != nullptr;
        for (auto& k : c->children()) draw(*k, base * k->localMatrix(), alpha);
    } else {
        findCover(o, base, alpha, hadClip);
        hiding_ = cover_ != nullptr;
        draw(o, base, alpha);
    }
    if (hadClip) SDL_RenderSetClipRect(r_, &clip);
}

void Renderer::begin() {
    ++frame_;
    stats_.fills = stats_.copies = stats_.hidden = 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    targetW_ = w, targetH_ = h;
    cover_ = nullptr;
    hiding_ = false;
}

// The last opaque leaf, upright and unmasked, that fills the whole target: whatever is painted
// before it cannot be seen.
void Renderer::findCover(const DisplayObject& o, const Matrix& m, double alpha, bool masked) {
    if (!o.visible()) return;
    double a = alpha * o.alpha();
    if (a <= 0.002) return;
    masked = masked || o.mask() != nullptr;
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) {
            if (k.get() == o.mask().get()) continue;
            findCover(*k, m * k->localMatrix(), a, masked);
        }
    } else if (auto* leaf = dynamic_cast<const Leaf*>(&o)) {
        if (masked || a < 1.0 || !upright(m)) return;
        RasterRef ref = leaf->rasterRef(m.scale());
        if (!ref.key || !ref.opaque) return;
        Rect r = m.mapRect(ref.fillRect);
        const double e = 1e-3;
        if (r.x <= e && r.y <= e && r.right() >= targetW_ - e && r.bottom() >= targetH_ - e) cover_ = leaf;
    }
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
        if (hiding_ && leaf != cover_) {
            ++stats_.hidden;
        } else {
            hiding_ = false;
            drawLeaf(*leaf, m, a);
        }
    }
    if (clipped) SDL_RenderSetClipRect(r_, hadClip ? &saved : nullptr);
}

void Renderer::drawLeaf(const Leaf& leaf, const Matrix& m, double a) {
    double scale = m.scale();
    RasterRef ref = leaf.rasterRef(scale);
    if (!ref.key || ref.area.empty()) return;
    bool up = upright(m);
    if (ref.solid && up) {
        Rect r = m.mapRect(ref.fillRect);
        SDL_FRect dst{float(r.x), float(r.y), float(r.w), float(r.h)};
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, ref.fill.r, ref.fill.g, ref.fill.b, Uint8(std::lround(a * ref.fill.a)));
        SDL_RenderFillRectF(r_, &dst);
        ++stats_.fills;
        return;
    }
    Tex* t = texture(leaf, ref, scale);
    if (!t) return;
    ++stats_.copies;
    SDL_SetTextureAlphaMod(t->tex, Uint8(std::lround(a * 255)));
    const Rect& area = ref.area;
    if (up) {
        SDL_FRect dst{float(m.a * area.x + m.tx), float(m.d * area.y + m.ty), float(m.a * area.w), float(m.d * area.h)};
        // At its own size on whole pixels a picture is copied pixel for pixel; scaled, smoothed.
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 0.01f; };
        bool own = std::fabs(dst.w - float(t->w)) < 0.01f && std::fabs(dst.h - float(t->h)) < 0.01f && whole(dst.x) && whole(dst.y);
        setScaleMode(*t, own ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopyF(r_, t->tex, nullptr, &dst);
        return;
    }
    setScaleMode(*t, SDL_ScaleModeLinear);
    Point p[4] = {m.apply({area.x, area.y}), m.apply({area.right(), area.y}), m.apply({area.right(), area.bottom()}),
                  m.apply({area.x, area.bottom()})};
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {float(p[i].x), float(p[i].y)};
        v[i].color = {255, 255, 255, 255};
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, t->tex, v, 4, idx, 6);
}

namespace {
std::shared_ptr<SDL_Surface> renderOffscreen(int w, int h, Color bg, const std::function<void(Renderer&)>& paint) {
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
    forceOpaque(s);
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
