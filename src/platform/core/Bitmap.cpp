/*
 * Picks a picture's level for a scale, gets its pixels from the decode pool or by decoding on the
 * spot, and answers hit tests from a small alpha mask. Bitmap turns a scale into a level with
 * levelFor() and passes the rest to its Picture. The mask, the opaque flag and each level's failed
 * and asked marks are mutable caches filled by const calls, without a lock. Decoding ahead is
 * optional: pixels() works whether or not prefetch() came first.
 */
#include "platform/core/Bitmap.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/Trace.h"
#include "platform/core/ContentKey.h"
#include "platform/core/Pixels.h"

namespace glimmer {

namespace {
// Pictures made in memory have no file name to key them by, so each takes the next number.
std::atomic<uint64_t> g_memoryPictures{0};
std::atomic<size_t> g_decodes{0};
}  // namespace

Picture::Picture(std::string f1, std::string f2, double w, double h) : w_(w), h_(h) {
    // Baked files are named by their content: the file names the pixels.
    for (auto [file, density] : {std::pair{std::move(f1), 1.0}, std::pair{std::move(f2), 2.0}}) {
        // An empty name leaves no slot, so an index does not tell the density: with only a 2x
        // file, level 0 has density 2.
        if (file.empty()) continue;
        Level l;
        l.key = ContentKey("picture").add(file).value();
        l.file = std::move(file);
        l.density = density;
        levels_.push_back(std::move(l));
    }
}

Picture::Picture(const std::shared_ptr<SDL_Surface>& surface, double density) {
    memory_ = surface ? toStraightRgba(surface.get()) : nullptr;
    if (!memory_) return;
    // A density of zero or less counts as 1. A surface 200 pixels wide at density 2 is 100 units
    // wide.
    density = density > 0 ? density : 1.0;
    w_ = memory_->w / density;
    h_ = memory_->h / density;
    Level l;
    l.density = density;
    l.key = ContentKey("memory picture").add(uint64_t(++g_memoryPictures)).value();
    levels_.push_back(std::move(l));
}

size_t Picture::decodeCount() { return g_decodes; }

bool Picture::valid() const {
    if (memory_) return true;
    for (auto& l : levels_)
        if (!l.failed) return true;
    return false;
}

int Picture::levelFor(double scale) const {
    // The level nearest the on-screen size, as a ratio: drawn from half its size or a third more,
    // a picture loses less than drawn from twice it.
    int best = -1;
    // Distances are logarithms of ratios, so levels 1 and 2 change over at the square root of 2,
    // about 1.41. Scale 1.4 gives 0.336 against 0.357 and takes 1x; scale 1.5 gives 0.405 against
    // 0.288 and takes 2x. With no level left the result is -1, which key() answers with 0 and
    // pixels() with null.
    double bestDistance = 0;
    for (int i = 0; i < int(levels_.size()); ++i) {
        if (levels_[i].failed) continue;
        double d = std::fabs(std::log(levels_[i].density / std::max(scale, 1e-6)));
        if (best < 0 || d < bestDistance - 1e-9) best = i, bestDistance = d;
    }
    return best;
}

uint64_t Picture::key(int level) const {
    if (level < 0 || level >= int(levels_.size()) || levels_[level].failed) return 0;
    return levels_[level].key;
}

std::shared_ptr<SDL_Surface> Picture::pixels(int level) const {
    if (level < 0 || level >= int(levels_.size())) return nullptr;
    if (memory_) {
        // A picture from memory is never decoded, so its mask is made at the first request for
        // pixels.
        if (mask_.empty()) {
            PictureDecode d;
            d.surface = memory_;
            addMask(d, w_, h_);
            adoptMask(d);
        }
        return memory_;
    }
    const Level& l = levels_[level];
    if (l.failed) return nullptr;
    // take() waits for a decode under way but hands back nothing for one still queued, which is
    // then read here. The mask is only made on this path if the picture has none yet; the pool
    // makes one each time.
    auto asked = DecodePool::shared().take(l.file, w_, h_);
    PictureDecode d = asked ? std::move(*asked) : decodePicture(l.file, w_, h_, mask_.empty());
    if (!d.loaded) {
        // The mark stays for good: levelFor() then passes over this level and falls back to
        // another if there is one.
        l.failed = true;
        trace("picture: cannot load " + l.file + ": " + d.error);
        return nullptr;
    }
    ++g_decodes;
    l.asked = true;
    if (d.surface) adoptMask(d);
    return d.surface;
}

void Picture::prefetch(int level) const {
    if (memory_ || level < 0 || level >= int(levels_.size()) || levels_[level].failed) return;
    levels_[level].asked = true;
    DecodePool::shared().prefetch(levels_[level].file, w_, h_);
}

bool Picture::ready(int level) const {
    if (memory_ || level < 0 || level >= int(levels_.size()) || levels_[level].failed) return true;
    // False as well for a level that was not prefetched, or whose decode was already taken or
    // dropped.
    return DecodePool::shared().ready(levels_[level].file, w_, h_);
}

bool Picture::asked(int level) const {
    return level >= 0 && level < int(levels_.size()) && (memory_ || levels_[level].asked);
}

void Picture::adoptMask(const PictureDecode& d) const {
    // The first mask is kept whichever level it came from. Its grid depends on the logical size,
    // not the density, so either level serves the same points.
    if (!mask_.empty() || !d.masked) return;
    mask_ = d.mask;
    maskW_ = d.maskW, maskH_ = d.maskH;
    opaque_ = d.opaque;
}

int Picture::alphaAt(double lx, double ly) const {
    if (!std::isfinite(lx) || !std::isfinite(ly) || w_ <= 0 || h_ <= 0) return 0;
    if (mask_.empty()) {
        // A level on its way to the screen leaves the mask its drawing would; else the smallest
        // level that reads makes it.
        for (auto& l : levels_) {
            PictureDecode d;
            if (l.failed || memory_) continue;
            if (DecodePool::shared().maskOf(l.file, w_, h_, d.mask, d.maskW, d.maskH, d.opaque)) {
                d.masked = true;
                adoptMask(d);
                break;
            }
        }
        // Stops at the first level that yields a mask. A picture from memory also gets its mask
        // here, through pixels(0).
        for (int i = 0; i < int(levels_.size()) && mask_.empty(); ++i) pixels(i);
        if (mask_.empty()) return 0;
    }
    // Scales logical units to mask cells: in a picture 2048 wide with a mask 1024 wide, lx = 300
    // falls in column 150.
    int px = int(lx / w_ * maskW_), py = int(ly / h_ * maskH_);
    if (px < 0 || py < 0 || px >= maskW_ || py >= maskH_) return 0;
    return mask_[size_t(py) * maskW_ + px];
}

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap(PicturePtr pic, bool centred) : pic_(std::move(pic)), centred_(centred) { setMouseEnabled(true); }

void Bitmap::setPicture(PicturePtr pic) {
    pic_ = std::move(pic);
    markDisplayChanged();
}

Rect Bitmap::localBounds() const {
    if (!pic_) return {};
    double w = pic_->width(), h = pic_->height();
    return centred_ ? Rect{-w / 2, -h / 2, w, h} : Rect{0, 0, w, h};
}

RasterRef Bitmap::rasterRef(double scale) const {
    if (!pic_) return {};
    RasterRef r;
    r.area = localBounds();
    int level = pic_->levelFor(scale);
    r.key = pic_->key(level);
    // Opacity is known only once a mask has been adopted, so the same bitmap may report no
    // fillRect before its first decode and a full one after.
    if (pic_->opaque()) {
        r.opaque = true;
        r.fillRect = r.area;
    }
    return r;
}

std::shared_ptr<SDL_Surface> Bitmap::rasterize(double scale) const {
    return pic_ ? pic_->pixels(pic_->levelFor(scale)) : nullptr;
}

void Bitmap::readAhead(double scale) const {
    if (pic_) pic_->prefetch(pic_->levelFor(scale));
}

bool Bitmap::ready(double scale) const { return !pic_ || pic_->ready(pic_->levelFor(scale)); }

bool Bitmap::hitLocal(double lx, double ly) const {
    if (!pic_) return false;
    Rect b = localBounds();
    // Subtracting the bounds' corner moves the origin to the top left, as alphaAt() expects: the
    // centre of a centred 100 x 60 picture becomes (50, 30). Alpha below 16 of 255 does not count
    // as a hit, so faint edges let touches through.
    return pic_->alphaAt(lx - b.x, ly - b.y) >= 16;
}

}  // namespace glimmer
