#pragma once
// Pictures and the leaf that shows one. A baked picture decodes only the level drawn, and only
// for its texture, ahead of the frame where it can (on the decode pool's threads); what stays is
// a small alpha mask for hit tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DecodePool.h"
#include "platform/core/Display.h"

namespace glimmer {

// A baked picture of the library or a picture made in memory (downloaded, captured).
class Picture {
public:
    // From files at 1x and 2x of the logical size w x h; either file may be empty.
    Picture(std::string file1x, std::string file2x, double w, double h);
    // From memory (any surface, kept as straight-alpha RGBA32), logical size = pixels / density.
    Picture(const std::shared_ptr<SDL_Surface>& surface, double density = 1.0);

    double width() const { return w_; }
    double height() const { return h_; }
    // The level to draw at this on-screen scale, chosen from the baked sizes without decoding.
    int levelFor(double scale) const;
    uint64_t key(int level) const;
    // The pixels of a level, decoded anew (a picture from memory hands its own), or the decode
    // prefetch() asked for, waited for if under way. Nothing is kept but the hit-test mask; a
    // level that cannot be read is reported once and not chosen again.
    std::shared_ptr<SDL_Surface> pixels(int level) const;
    // Decode the level on the pool's threads for a pixels() soon; the same pixels either way.
    void prefetch(int level) const;
    // The level was decoded or asked for before.
    bool asked(int level) const;
    // pixels(level) would not wait: its decode is done, or there is nothing to read.
    bool ready(int level) const;
    // Alpha 0..255 at a local point (origin top-left), 0 outside.
    int alphaAt(double lx, double ly) const;
    // Known once a level has been decoded: no pixel lets anything through.
    bool opaque() const { return opaque_; }
    bool valid() const;

    // Decodes done so far in this process (start-up and memory checks).
    static size_t decodeCount();

private:
    struct Level {
        std::string file;
        double density = 1;
        uint64_t key = 0;
        mutable bool failed = false;
        mutable bool asked = false;
    };
    void adoptMask(const PictureDecode& d) const;
    std::vector<Level> levels_;
    std::shared_ptr<SDL_Surface> memory_;
    double w_ = 0, h_ = 0;
    mutable std::vector<uint8_t> mask_;
    mutable int maskW_ = 0, maskH_ = 0;
    mutable bool opaque_ = false;
};

using PicturePtr = std::shared_ptr<Picture>;

// A picture centred on its origin unless told otherwise.
class Bitmap : public Leaf {
public:
    explicit Bitmap(PicturePtr pic = nullptr, bool centred = true);
    void setPicture(PicturePtr pic);
    const PicturePtr& picture() const { return pic_; }
    Rect localBounds() const override;
    RasterRef rasterRef(double scale) const override;
    std::shared_ptr<SDL_Surface> rasterize(double scale) const override;
    void readAhead(double scale) const override;
    bool ready(double scale) const override;
    bool hitLocal(double lx, double ly) const override;

private:
    PicturePtr pic_;
    bool centred_;
};

}  // namespace glimmer
