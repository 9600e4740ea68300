#include "platform/core/Render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/base/Trace.h"
#include "platform/core/Stage.h"

namespace glimmer {

namespace {
bool upright(const Matrix& m) { return std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0; }
bool equal(const Matrix& p, const Matrix& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}
bool equal(const Rect& p, const Rect& q) { return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h; }
bool equal(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
// A frame that changes more of the screen than this is painted straight to it, not through the
// layer cache: the copy would cost more than it saves.
constexpr double kPartialAtMost = 0.6;
// Fewer leaves than this at the head of a frame are not worth a screen-sized copy.
constexpr size_t kHeadAtLeast = 2;
// Changed areas painted one by one: at most this many, and two are one when their union is
// larger than both by no more than this many pixels (a draw costs about as much).
constexpr size_t kMostAreas = 6;
constexpr int64_t kAreaSlack = 64 * 64;
int64_t pixelsOf(const std::vector<SDL_Rect>& areas) {
    int64_t px = 0;
    for (auto& a : areas) px += int64_t(a.w) * int64_t(a.h);
    return px;
}
}  // namespace

bool Renderer::Item::same(const Item& o) const {
    if (ref.key != o.ref.key || ref.solid != o.ref.solid || !equal(ref.area, o.ref.area)) return false;
    if (ref.solid && (!equal(ref.fill, o.ref.fill) || !equal(ref.fillRect, o.ref.fillRect))) return false;
    return alpha == o.alpha && clip == o.clip && equal(m, o.m);
}

Renderer::Renderer(SDL_Renderer* r) : Renderer(r, Limits{}) {}
Renderer::Renderer(SDL_Renderer* r, Limits limits) : r_(r), limits_(limits) {}

Renderer::~Renderer() {
    for (auto& [k, t] : textures_) SDL_DestroyTexture(t.tex);
    if (cache_) SDL_DestroyTexture(cache_);
}

void Renderer::setLayerCache(bool on, uint32_t format, bool partly) {
    cacheOn_ = on && SDL_RenderTargetSupported(r_);
    if (partly != partial_) dropLayerCache();
    partial_ = partly;
    SDL_RendererInfo info;
    if (!format && SDL_GetRendererInfo(r_, &info) == 0 && info.num_texture_formats > 0) format = info.texture_formats[0];
    cacheFormat_ = format ? format : uint32_t(SDL_PIXELFORMAT_ARGB8888);
    if (!cacheOn_) dropLayerCache();
}

void Renderer::dropLayerCache() {
    if (cache_) SDL_DestroyTexture(cache_);
    cache_ = nullptr;
    cacheW_ = cacheH_ = 0;
    cached_.clear();
    cacheValid_ = false;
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

void Renderer::begin() {
    ++frame_;
    stats_.fills = stats_.copies = stats_.hidden = stats_.cached = 0;
    SDL_GetRendererOutputSize(r_, &targetW_, &targetH_);
    SDL_Rect clip;
    baseClip_ = {};
    if (SDL_RenderIsClipEnabled(r_)) {
        SDL_RenderGetClipRect(r_, &clip);
        baseClip_ = {true, clip.x, clip.y, clip.w, clip.h};
    }
}

void Renderer::layOut(const DisplayObject& o, const Matrix& base, double alpha, Clip clip) {
    items_.clear();
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        for (auto& k : c->children()) list(*k, base * k->localMatrix(), alpha, clip, c->particleCanvas());
    } else {
        list(o, base, alpha, clip, false);
    }
    shownFrom_ = findCover();
}

void Renderer::list(const DisplayObject& o, const Matrix& m, double alpha, const Clip& clip, bool particle) {
    if (!o.visible()) return;
    double a = alpha * o.alpha();
    if (a <= 0.002) return;
    Clip inner = clip;
    if (auto& mask = o.mask()) {
        // Masks clip to the mask's bounds on the target (the game masks only rectangles).
        Matrix toTarget = m * o.localMatrix().inverted() * mask->localMatrix();
        if (mask->parent() == &o) toTarget = m * mask->localMatrix();
        Rect r = toTarget.mapRect(mask->localBounds());
        SDL_Rect want{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.w)), int(std::ceil(r.h))};
        if (clip.on) {
            SDL_Rect had{clip.x, clip.y, clip.w, clip.h}, both;
            if (!SDL_IntersectRect(&had, &want, &both)) return;
            want = both;
        }
        inner = {true, want.x, want.y, want.w, want.h};
    }
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        particle = particle || c->particleCanvas();
        for (auto& k : c->children()) {
            if (k.get() == o.mask().get()) continue;
            list(*k, m * k->localMatrix(), a, inner, particle);
        }
    } else if (auto* leaf = dynamic_cast<const Leaf*>(&o)) {
        RasterRef ref = leaf->rasterRef(m.scale());
        if (!ref.key || ref.area.empty()) return;
        items_.push_back({leaf, m, a, ref, inner, particle});
    }
}

// The last opaque leaf, upright and unclipped, that fills the whole target: whatever is painted
// before it cannot be seen.
size_t Renderer::findCover() const {
    const double e = 1e-3;
    for (size_t i = items_.size(); i-- > 0;) {
        const Item& it = items_[i];
        if (it.clip.on || it.alpha < 1.0 || !it.ref.opaque || !upright(it.m)) continue;
        Rect r = it.m.mapRect(it.ref.fillRect);
        if (r.x <= e && r.y <= e && r.right() >= targetW_ - e && r.bottom() >= targetH_ - e) return i;
    }
    return 0;
}

void Renderer::drawStage(Stage& stage, Color border) {
    planStage(stage, now_, border);
    drawPlanned();
}

void Renderer::layOutStage(const Stage& stage, int w, int h) {
    targetW_ = w, targetH_ = h;
    Matrix base{stage.ratio(), 0, 0, stage.ratio(), stage.offsetX(), stage.offsetY()};
    layOut(stage, base, 1.0, baseClip_);
}

void Renderer::readAhead() {
    // Asked for together, the frame's new pictures decode side by side rather than one after
    // the other while the frame waits.
    for (size_t i = shownFrom_; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!(it.ref.solid && upright(it.m)) && !textures_.count(it.ref.key)) it.leaf->readAhead(it.m.scale());
    }
}

bool Renderer::makeReady() {
    size_t made = 0;
    bool all = true;
    for (size_t i = shownFrom_; i < items_.size(); ++i) {
        Item& it = items_[i];
        if ((it.ref.solid && upright(it.m)) || textures_.count(it.ref.key)) continue;
        const double scale = it.m.scale();
        if (made >= limits_.readyPixels || !it.leaf->ready(scale)) {
            all = false;
            continue;
        }
        if (Tex* t = texture(*it.leaf, it.ref, scale)) made += size_t(t->w) * size_t(t->h);
    }
    // What is made ready is kept for the frame that shows it.
    keepTexturesOf(shownFrom_, items_.size());
    return all;
}

Renderer::Plan Renderer::planStage(Stage& stage, int64_t now, Color border) {
    begin();
    now_ = now;
    border_ = border;
    layOutStage(stage, targetW_, targetH_);
    readAhead();
    if (haveLast_ && equal(border, lastBorder_)) {
        size_t n = items_.size() - shownFrom_;
        bool same = n == last_.size(), particles = false, changed = false;
        for (size_t i = 0; same && i < n; ++i) same = items_[shownFrom_ + i].same(last_[i]);
        if (same) {
            holdingSince_ = -1;
            return Plan::Same;
        }
        // Beside the particles, is everything as it was?
        size_t j = 0;
        for (size_t i = shownFrom_; i < items_.size() && !changed; ++i) {
            const Item& it = items_[i];
            if (it.particle) {
                particles = true;
                continue;
            }
            while (j < last_.size() && last_[j].particle) ++j;
            changed = j == last_.size() || !it.same(last_[j]);
            ++j;
        }
        while (!changed && j < last_.size() && last_[j].particle) ++j;
        changed = changed || j != last_.size();
        bool recent = lastDrawnAt_ >= 0 && now - lastDrawnAt_ < limits_.particleStepMs;
        if (!changed && particles && recent) return Plan::Wait;
    }
    // The first frame has nothing to show meanwhile.
    if (limits_.holdMs > 0 && haveLast_) {
        if (holdingSince_ < 0) holdingSince_ = now;
        if (!makeReady() && now - holdingSince_ < limits_.holdMs) return Plan::Hold;
    }
    holdingSince_ = -1;
    return Plan::Draw;
}

void Renderer::drawPlanned() {
    const size_t n = items_.size();
    stats_.hidden = shownFrom_;
    stats_.dirtyPixels = 0;
    for (size_t i = shownFrom_; i < n; ++i) items_[i].box = bounds(items_[i]);
    // Leaves at the head of the frame that the copy of the cache shows.
    size_t fromCache = 0;
    if (cacheOn_ && !baseClip_.on) fromCache = partial_ ? cachePartly() : cacheHead();
    if (fromCache) {
        SDL_RenderCopy(r_, cache_, nullptr, nullptr);
        keepTexturesOf(shownFrom_, shownFrom_ + fromCache);
    } else {
        SDL_SetRenderDrawColor(r_, border_.r, border_.g, border_.b, 255);
        SDL_RenderClear(r_);
    }
    paint(shownFrom_ + fromCache, n, nullptr);
    last_.assign(items_.begin() + long(shownFrom_), items_.end());
    for (auto& it : last_) it.leaf = nullptr;
    lastBorder_ = border_;
    haveLast_ = true;
    lastDrawnAt_ = now_;
    holdingSince_ = -1;
}

// The cache was painted for this target and border.
bool Renderer::cacheFits() const {
    return cache_ && cacheW_ == targetW_ && cacheH_ == targetH_ && equal(border_, cachedBorder_);
}

size_t Renderer::cachePartly() {
    const size_t n = items_.size() - shownFrom_;
    const double whole = double(targetW_) * double(targetH_);
    bool held = false;
    if (cacheFits() && cacheValid_) {
        // The cache holds the last frame: only what changed since is painted into it again.
        auto d = dirtyAgainst(cached_);
        if (double(pixelsOf(d)) <= kPartialAtMost * whole) held = updateCache(d);
    } else if (haveLast_ && equal(border_, lastBorder_)) {
        // A frame that changes little from the one before is worth keeping whole.
        if (double(pixelsOf(dirtyAgainst(last_))) <= kPartialAtMost * whole) held = buildCache(n);
    }
    if (!held) cacheValid_ = false;
    return held ? n : 0;
}

size_t Renderer::cacheHead() {
    const size_t n = items_.size();
    auto common = [&](const std::vector<Item>& with) {
        size_t k = 0;
        while (k < with.size() && shownFrom_ + k < n && items_[shownFrom_ + k].same(with[k])) ++k;
        return k;
    };
    size_t held = cacheFits() && cacheValid_ ? common(cached_) : 0;
    // The head of the frame that also stood at the head of the last one: it stands still.
    size_t settled = haveLast_ && equal(border_, lastBorder_) ? common(last_) : 0;
    if (cacheValid_ && held == cached_.size() && held > 0 && settled <= held) {
        stats_.cached = held;
        return held;
    }
    if (settled >= kHeadAtLeast && buildCache(settled)) {
        stats_.cached = settled;
        return settled;
    }
    cacheValid_ = false;
    return 0;
}

SDL_Rect Renderer::bounds(const Item& it) const {
    Rect r = it.m.mapRect(it.ref.area);
    if (it.ref.solid) r = r.united(it.m.mapRect(it.ref.fillRect));
    // Whole pixels, with one to spare for smoothing at the edges.
    int x0 = int(std::floor(r.x)) - 1, y0 = int(std::floor(r.y)) - 1;
    int x1 = int(std::ceil(r.right())) + 1, y1 = int(std::ceil(r.bottom())) + 1;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, targetW_), y1 = std::min(y1, targetH_);
    if (it.clip.on) {
        x0 = std::max(x0, it.clip.x), y0 = std::max(y0, it.clip.y);
        x1 = std::min(x1, it.clip.x + it.clip.w), y1 = std::min(y1, it.clip.y + it.clip.h);
    }
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<SDL_Rect> Renderer::dirtyAgainst(const std::vector<Item>& was) const {
    const Item* now = items_.data() + shownFrom_;
    const size_t n = items_.size() - shownFrom_, m = was.size();
    // What stands the same at both ends of the list; in between, what differs.
    size_t head = 0;
    while (head < n && head < m && now[head].same(was[head])) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && now[n - 1 - tail].same(was[m - 1 - tail])) ++tail;
    std::vector<SDL_Rect> areas;
    auto add = [&](const Item& it) {
        if (it.box.w > 0 && it.box.h > 0) areas.push_back(it.box);
    };
    if (n - tail - head == m - tail - head) {
        // One for one (things moved, nothing came or went): only the pairs that differ.
        for (size_t i = head; i < n - tail; ++i)
            if (!now[i].same(was[i])) add(now[i]), add(was[i]);
    } else {
        for (size_t i = head; i < n - tail; ++i) add(now[i]);
        for (size_t i = head; i < m - tail; ++i) add(was[i]);
    }
    return merged(std::move(areas));
}

std::vector<SDL_Rect> Renderer::merged(std::vector<SDL_Rect> areas) {
    auto area = [](const SDL_Rect& r) { return int64_t(r.w) * int64_t(r.h); };
    auto unite = [](const SDL_Rect& p, const SDL_Rect& q) {
        SDL_Rect u;
        SDL_UnionRect(&p, &q, &u);
        return u;
    };
    // Areas that overlap, or lie so close that one draw of each leaf beats two, become one;
    // past a handful, the two whose union wastes least.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < areas.size() && !again; ++i)
            for (size_t j = i + 1; j < areas.size() && !again; ++j) {
                SDL_Rect u = unite(areas[i], areas[j]);
                if (area(u) <= area(areas[i]) + area(areas[j]) + kAreaSlack) {
                    areas[i] = u;
                    areas.erase(areas.begin() + long(j));
                    again = true;
                }
            }
    }
    while (areas.size() > kMostAreas) {
        size_t bi = 0, bj = 1;
        int64_t least = INT64_MAX;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                int64_t waste = area(unite(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
                if (waste < least) least = waste, bi = i, bj = j;
            }
        areas[bi] = unite(areas[bi], areas[bj]);
        areas.erase(areas.begin() + long(bj));
    }
    return areas;
}

bool Renderer::makeCacheTarget() {
    if (cache_ && cacheW_ == targetW_ && cacheH_ == targetH_) return true;
    dropLayerCache();
    cache_ = SDL_CreateTexture(r_, cacheFormat_, SDL_TEXTUREACCESS_TARGET, targetW_, targetH_);
    if (!cache_) {
        trace(std::string("render: no layer cache: ") + SDL_GetError());
        cacheOn_ = false;
        return false;
    }
    // Copied pixel for pixel over the whole target.
    SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(cache_, SDL_ScaleModeNearest);
    cacheW_ = targetW_, cacheH_ = targetH_;
    return true;
}

// Paints the first `count` seen leaves into the cache, where `areas` say (null: everywhere).
bool Renderer::paintIntoCache(size_t count, const std::vector<SDL_Rect>* areas) {
    SDL_Texture* was = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, cache_) != 0) {
        trace(std::string("render: no layer cache: ") + SDL_GetError());
        dropLayerCache();
        cacheOn_ = false;
        return false;
    }
    const size_t end = shownFrom_ + count;
    if (!areas) {
        SDL_SetRenderDrawColor(r_, border_.r, border_.g, border_.b, 255);
        SDL_RenderClear(r_);
        paint(shownFrom_, end, nullptr);
    } else {
        for (const SDL_Rect& a : *areas) {
            size_t from = coverOf(a, shownFrom_, end);
            if (from == end) {
                // A clear ignores the clip: the border goes down as a rectangle.
                SDL_SetRenderDrawColor(r_, border_.r, border_.g, border_.b, 255);
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(r_, &a);
                from = shownFrom_;
            }
            paint(from, end, &a);
        }
    }
    SDL_SetRenderTarget(r_, was);
    cached_.assign(items_.begin() + long(shownFrom_), items_.begin() + long(end));
    for (auto& it : cached_) it.leaf = nullptr;
    cachedBorder_ = border_;
    cacheValid_ = true;
    return true;
}

// The last leaf in [from, to) that paints every pixel of `area` opaque; `to` when none does.
size_t Renderer::coverOf(const SDL_Rect& area, size_t from, size_t to) const {
    for (size_t i = to; i-- > from;) {
        const Item& it = items_[i];
        if (it.alpha < 1.0 || !it.ref.opaque || !upright(it.m)) continue;
        if (it.clip.on && !(it.clip.x <= area.x && it.clip.y <= area.y && it.clip.x + it.clip.w >= area.x + area.w &&
                            it.clip.y + it.clip.h >= area.y + area.h))
            continue;
        Rect r = it.m.mapRect(it.ref.fillRect);
        if (r.x <= area.x && r.y <= area.y && r.right() >= area.x + area.w && r.bottom() >= area.y + area.h) return i;
    }
    return to;
}

bool Renderer::buildCache(size_t count) {
    if (!makeCacheTarget() || !paintIntoCache(count, nullptr)) return false;
    ++stats_.cacheBuilds;
    stats_.dirtyPixels = uint64_t(targetW_) * uint64_t(targetH_);
    return true;
}

bool Renderer::updateCache(const std::vector<SDL_Rect>& areas) {
    const size_t n = items_.size() - shownFrom_;
    stats_.dirtyPixels = 0;
    for (auto& a : areas) stats_.dirtyPixels += uint64_t(a.w) * uint64_t(a.h);
    // Leaves that reach no changed area are shown from the cache as they were.
    for (size_t i = shownFrom_; i < items_.size(); ++i) {
        const SDL_Rect& b = items_[i].box;
        bool reached = false;
        for (auto& a : areas) reached = reached || SDL_HasIntersection(&a, &b);
        stats_.cached += reached ? 0 : 1;
    }
    if (areas.empty()) return true;
    return paintIntoCache(n, &areas);
}

// What the cache shows is on the display: its textures stay as if drawn.
void Renderer::keepTexturesOf(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (auto t = textures_.find(items_[i].ref.key); t != textures_.end()) {
            t->second.frame = frame_;
            t->second.idleSince = -1;
        }
    }
}

void Renderer::drawTree(const DisplayObject& o, const Matrix& base, double alpha) {
    begin();
    layOut(o, base, alpha, baseClip_);
    stats_.hidden = shownFrom_;
    paint(shownFrom_, items_.size(), nullptr);
}

void Renderer::paint(size_t from, size_t to, const SDL_Rect* area) {
    Clip now = baseClip_;
    for (size_t i = from; i < to; ++i) {
        Item& it = items_[i];
        Clip want = it.clip;
        if (area) {
            // Only what lies in the area is painted, and only there.
            SDL_Rect a = *area, both;
            if (want.on) {
                SDL_Rect c{want.x, want.y, want.w, want.h};
                if (!SDL_IntersectRect(&a, &c, &both)) continue;
                a = both;
            }
            if (!SDL_HasIntersection(&a, &it.box)) continue;
            want = {true, a.x, a.y, a.w, a.h};
        }
        if (!(want == now)) {
            SDL_Rect r{want.x, want.y, want.w, want.h};
            SDL_RenderSetClipRect(r_, want.on ? &r : nullptr);
            now = want;
        }
        drawLeaf(it);
    }
    if (!(now == baseClip_)) {
        SDL_Rect r{baseClip_.x, baseClip_.y, baseClip_.w, baseClip_.h};
        SDL_RenderSetClipRect(r_, baseClip_.on ? &r : nullptr);
    }
}

void Renderer::drawLeaf(Item& item) {
    const Matrix& m = item.m;
    const double a = item.alpha;
    RasterRef& ref = item.ref;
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
    Tex* t = texture(*item.leaf, ref, m.scale());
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

void prefetchPictures(const Stage& stage) {
    Renderer r(nullptr);
    r.layOutStage(stage, stage.deviceWidth(), stage.deviceHeight());
    r.readAhead();
}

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
