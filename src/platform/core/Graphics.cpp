// Leaves: baked pictures, vector shapes (Cairo) and text (SDL_ttf), each rasterised once per
// content and scale into straight-alpha RGBA32 surfaces.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <cairo.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "platform/base/Trace.h"
#include "platform/core/Display.h"
#include "platform/core/Render.h"

namespace glimmer {

namespace {
// One counter serves pictures, shapes and text, so a key names one set of pixels across all three.
// It is atomic, so calls from different threads still get different keys.
std::atomic<uint64_t> g_rasterKey{1};
uint64_t newKey() { return g_rasterKey++; }

// Returns the scale in quarters, rounded up and held to 1..32, that is 0.25 to 8. Scale 1.1 gives
// ceil(4.4) = 5, a raster at 1.25. The 1e-6 absorbs rounding noise, so 1.0000001 stays in bucket 4
// instead of jumping to 5.
int scaleBucket(double scale) {
    // Quarter steps up to 4x: enough for crisp edges without a raster per frame of a tween.
    return std::clamp(int(std::ceil(scale * 4.0 - 1e-6)), 1, 32);
}
}  // namespace

// ---------------------------------------------------------------- Picture

Picture::Picture(std::string f1, std::string f2, double w, double h) : w_(w), h_(h) {
    // Nothing is read here: level() loads a file when it is first asked for, so a bad path shows
    // up then. Slot 0 is the base image, slot 1 the one rasterFor() turns to for larger scales.
    files_[0] = std::move(f1);
    files_[1] = std::move(f2);
    key_[0] = newKey();
    key_[1] = newKey();
}

// The density is pixels per local unit: a surface 200 pixels wide at density 2 gives a width of
// 100. A null surface leaves slot 0 empty, and level(0) then marks it failed because there is no
// file name either.
Picture::Picture(const std::shared_ptr<SDL_Surface>& surface, double density) {
    surfaces_[0] = surface ? toStraightRgba(surface.get()) : nullptr;
    if (surfaces_[0]) {
        w_ = surfaces_[0]->w / density;
        h_ = surfaces_[0]->h / density;
    }
    // There is no second image, so level(1) can answer null at once.
    failed_[1] = true;
    key_[0] = newKey();
    key_[1] = newKey();
}

bool Picture::valid() const { return level(0) != nullptr; }

// Loads on first use and remembers the outcome, including failure, so a missing file is tried and
// traced once rather than on each draw. The caller shares ownership of the surface with the
// picture.
std::shared_ptr<SDL_Surface> Picture::level(int i) const {
    if (surfaces_[i] || failed_[i]) return surfaces_[i];
    if (files_[i].empty()) {
        failed_[i] = true;
        return nullptr;
    }
    SDL_Surface* raw = IMG_Load(files_[i].c_str());
    if (!raw) {
        failed_[i] = true;
        trace("picture: cannot load " + files_[i] + ": " + IMG_GetError());
        return nullptr;
    }
    surfaces_[i] = toStraightRgba(raw);
    SDL_FreeSurface(raw);
    return surfaces_[i];
}

// The area stays w_ by h_ whichever image is chosen; only the pixel density differs. For a width
// of 100 and a base image 100 pixels wide the density is 1, so scale 1 keeps the base and scale
// 1.5 asks for the second image.
Raster Picture::rasterFor(double scale) const {
    Rect area{0, 0, w_, h_};
    double density1 = (w_ > 0 && level(0)) ? level(0)->w / w_ : 1;
    // The one percent slack keeps rounding noise in the scale from switching images. The scale is
    // tested first, so the second file is not loaded until something is drawn large enough to want
    // it.
    int pick = (scale > density1 * 1.01 && level(1)) ? 1 : 0;
    auto s = level(pick);
    if (!s && pick == 1) {
        pick = 0;
        s = level(0);
    }
    return {s, area, key_[pick]};
}

int Picture::alphaAt(double lx, double ly) const {
    // A flattened object's inverse matrix yields NaN, and converting that to int is undefined, so
    // it has to be turned away before the pixel arithmetic.
    if (!std::isfinite(lx) || !std::isfinite(ly)) return 0;
    auto s = level(0);
    if (!s || w_ <= 0 || h_ <= 0) return 0;
    // Local units become pixels of the base image: with a width of 50 and a surface of 100 pixels,
    // lx 10 reads column 20. The base image is used at any display scale, so hits do not change
    // with zoom.
    int px = int(lx / w_ * s->w), py = int(ly / h_ * s->h);
    if (px < 0 || py < 0 || px >= s->w || py >= s->h) return 0;
    return static_cast<const uint8_t*>(s->pixels)[py * s->pitch + px * 4 + 3];
}

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap(PicturePtr pic, bool centred) : pic_(std::move(pic)), centred_(centred) { setMouseEnabled(true); }

// A null picture is accepted: the bitmap then has empty bounds, an empty raster and no hits.
void Bitmap::setPicture(PicturePtr pic) {
    pic_ = std::move(pic);
    markDisplayChanged();
}

Rect Bitmap::localBounds() const {
    if (!pic_) return {};
    double w = pic_->width(), h = pic_->height();
    return centred_ ? Rect{-w / 2, -h / 2, w, h} : Rect{0, 0, w, h};
}

Raster Bitmap::raster(double scale) const {
    if (!pic_) return {};
    Raster r = pic_->rasterFor(scale);
    // The picture places its area at the origin, so it is replaced to take centring into account.
    // The key is left as it is: bitmaps showing the same image of one picture share it.
    r.area = localBounds();
    return r;
}

bool Bitmap::hitLocal(double lx, double ly) const {
    if (!pic_) return false;
    Rect b = localBounds();
    // Subtracting the bounds' corner turns bitmap coordinates into picture coordinates, which
    // start at 0,0 even when centred. Alpha below 16 of 255 counts as a miss, so a faint fringe
    // does not catch the mouse.
    return pic_->alphaAt(lx - b.x, ly - b.y) >= 16;
}

// ---------------------------------------------------------------- Shape

Shape::Shape() = default;

// Each drawing call ends here. The cached rasters show the old command list, so they are dropped
// at every scale and rebuilt on demand.
void Shape::changed() {
    ++version_;
    cache_.clear();
    markDisplayChanged();
}

// Drawing calls only record commands; replay() later turns them into paths. A line style therefore
// holds for the commands after it, until the next line style.
Shape& Shape::lineStyle(double t, Color c) {
    Cmd k{Cmd::Line, {}, {}};
    k.v[0] = t;
    k.c = c;
    cmds_.push_back(k);
    changed();
    return *this;
}
// Either zero alone switches the stroke off: painting and hit testing require both a width and
// some alpha, and localBounds() counts a transparent pen as width 0.
Shape& Shape::noLine() { return lineStyle(0, Color{0, 0, 0, 0}); }
Shape& Shape::beginFill(Color c) {
    Cmd k{Cmd::Fill, {}, {}};
    k.c = c;
    cmds_.push_back(k);
    changed();
    return *this;
}
Shape& Shape::endFill() {
    cmds_.push_back(Cmd{Cmd::EndFill, {}, {}});
    changed();
    return *this;
}
Shape& Shape::moveTo(double x, double y) {
    Cmd k{Cmd::Move, {}, {}};
    k.v[0] = x, k.v[1] = y;
    cmds_.push_back(k);
    changed();
    return *this;
}
Shape& Shape::lineTo(double x, double y) {
    Cmd k{Cmd::LineTo, {}, {}};
    k.v[0] = x, k.v[1] = y;
    cmds_.push_back(k);
    changed();
    return *this;
}
// The control point goes into the first two slots and the end point into the next two. The start
// is not stored; replay() takes it from where the pen was.
Shape& Shape::curveTo(double cx, double cy, double x, double y) {
    Cmd k{Cmd::Curve, {}, {}};
    k.v[0] = cx, k.v[1] = cy, k.v[2] = x, k.v[3] = y;
    cmds_.push_back(k);
    changed();
    return *this;
}
Shape& Shape::drawRect(double x, double y, double w, double h) {
    Cmd k{Cmd::RectK, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = w, k.v[3] = h;
    cmds_.push_back(k);
    changed();
    return *this;
}
Shape& Shape::drawRoundRect(double x, double y, double w, double h, double r) {
    Cmd k{Cmd::Round, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = w, k.v[3] = h, k.v[4] = r;
    cmds_.push_back(k);
    changed();
    return *this;
}
Shape& Shape::drawCircle(double x, double y, double r) {
    Cmd k{Cmd::Circle, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = r;
    cmds_.push_back(k);
    changed();
    return *this;
}
// Styles are commands too, so clearing also forgets the current line and fill.
Shape& Shape::clear() {
    cmds_.clear();
    changed();
    return *this;
}

// Walks the commands with the pen width in force at each one and pads every point by half of it. A
// circle of radius 10 at the origin with a pen of 4 gives -12 to 12, so 24 wide.
Rect Shape::localBounds() const {
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0, pen = 0, maxPen = 0;
    auto add = [&](double x, double y, double pad) {
        // The first point seeds the box; without this the initial zeros would pull the origin into
        // the bounds of a shape drawn elsewhere.
        if (!any) { l = r = x; t = b = y; any = true; }
        l = std::min(l, x - pad);
        r = std::max(r, x + pad);
        t = std::min(t, y - pad);
        b = std::max(b, y + pad);
    };
    for (auto& c : cmds_) {
        double p = pen / 2;
        switch (c.kind) {
            case Cmd::Line: pen = c.c.a ? c.v[0] : 0; maxPen = std::max(maxPen, pen); break;
            case Cmd::Move:
            case Cmd::LineTo: add(c.v[0], c.v[1], p); break;
            // A quadratic curve stays within the triangle of its start, control and end points, so
            // including the control point covers it. The box may be larger than the curve really
            // is.
            case Cmd::Curve: add(c.v[0], c.v[1], p); add(c.v[2], c.v[3], p); break;
            case Cmd::RectK:
            case Cmd::Round: add(c.v[0], c.v[1], p); add(c.v[0] + c.v[2], c.v[1] + c.v[3], p); break;
            case Cmd::Circle: add(c.v[0] - c.v[2], c.v[1] - c.v[2], p); add(c.v[0] + c.v[2], c.v[1] + c.v[2], p); break;
            default: break;
        }
    }
    if (!any) return {};
    return {l, t, r - l, b - t};
}

namespace {
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side so opposite corners cannot overlap: 100 by 20
    // with radius 30 uses 10 and gets fully round ends.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    // The corners run from top right to bottom right, bottom left and top left. Cairo joins each
    // arc to the end of the last one with a straight line, which draws the sides, so the order
    // matters.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Plays the drawing commands into `cr`; `paint` is called for each finished path with the pen
// and fill in force (line width and joins already set) and may stop the replay by returning true.
using PaintFn = std::function<bool(cairo_t*, const Color& fill, bool filling, const Color& line, double pen)>;
void replay(cairo_t* cr, const std::vector<Shape::Cmd>& cmds, const PaintFn& paint) {
    using Cmd = Shape::Cmd;
    Color fill{0, 0, 0, 0}, line{0, 0, 0, 0};
    double pen = 0, cx = 0, cy = 0;
    bool filling = false, havePath = false, stop = false;
    // Ends the current path and paints it. It has to run before a style changes, or the path would
    // be painted with the style that follows it. The path is emptied even when nothing is painted.
    auto flush = [&] {
        if (havePath && !stop) {
            cairo_set_line_width(cr, pen);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            stop = paint(cr, fill, filling, line, pen);
        }
        cairo_new_path(cr);
        havePath = false;
    };
    for (auto& c : cmds) {
        if (stop) break;
        switch (c.kind) {
            case Cmd::Line: flush(); pen = c.v[0]; line = c.c; break;
            case Cmd::Fill: flush(); fill = c.c; filling = true; break;
            case Cmd::EndFill: flush(); filling = false; break;
            case Cmd::Move: cairo_move_to(cr, c.v[0], c.v[1]); cx = c.v[0]; cy = c.v[1]; havePath = true; break;
            case Cmd::LineTo:
                // A style change empties Cairo's path but not the remembered pen position, so the
                // line continues from where the last one ended.
                if (!havePath) cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, c.v[0], c.v[1]);
                cx = c.v[0]; cy = c.v[1];
                havePath = true;
                break;
            case Cmd::Curve: {
                if (!havePath) cairo_move_to(cr, cx, cy);
                // Quadratic to cubic.
                double x1 = cx + 2.0 / 3 * (c.v[0] - cx), y1 = cy + 2.0 / 3 * (c.v[1] - cy);
                // Each cubic control point lies two thirds of the way from an end to the quadratic
                // one: for start 0, control 3 and end 6 they are 2 and 4.
                double x2 = c.v[2] + 2.0 / 3 * (c.v[0] - c.v[2]), y2 = c.v[3] + 2.0 / 3 * (c.v[1] - c.v[3]);
                cairo_curve_to(cr, x1, y1, x2, y2, c.v[2], c.v[3]);
                cx = c.v[2]; cy = c.v[3];
                havePath = true;
                break;
            }
            // Closed shapes are flushed on both sides, so each is painted by itself and does not
            // merge with an open path. The remembered pen position does not move, and a later
            // lineTo starts from the earlier one.
            case Cmd::RectK: flush(); cairo_rectangle(cr, c.v[0], c.v[1], c.v[2], c.v[3]); havePath = true; flush(); break;
            case Cmd::Round: flush(); roundRectPath(cr, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4]); havePath = true; flush(); break;
            case Cmd::Circle:
                flush();
                cairo_new_sub_path(cr);
                cairo_arc(cr, c.v[0], c.v[1], c.v[2], 0, 2 * M_PI);
                havePath = true;
                flush();
                break;
        }
    }
    // The last open path has no command after it to trigger painting.
    flush();
}
}  // namespace

Raster Shape::raster(double scale) const {
    int bucket = scaleBucket(scale);
    if (auto it = cache_.find(bucket); it != cache_.end()) return it->second;
    Rect b = localBounds();
    // A shape without area has nothing to rasterise. This covers an empty command list and also a
    // straight horizontal or vertical line with no visible pen.
    if (b.empty()) return {};
    double s = bucket / 4.0;
    // The two extra pixels leave a one-pixel margin on each side for antialiased edges. Bounds 10
    // wide at bucket 5 (scale 1.25) need ceil(12.5) + 2 = 15 pixels.
    int w = std::max(1, int(std::ceil(b.w * s)) + 2), h = std::max(1, int(std::ceil(b.h * s)) + 2);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    // Cairo applies the last transform to points first: the bounds' corner moves to the origin,
    // the result is scaled, and then it shifts by one real pixel. Swapping the steps would scale
    // the margin.
    cairo_translate(cr, 1, 1);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -b.x, -b.y);
    replay(cr, cmds_, [&](cairo_t* c, const Color& fill, bool filling, const Color& line, double pen) {
        if (filling && fill.a) {
            cairo_set_source_rgba(c, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, fill.a / 255.0);
            // Preserving the path lets the stroke reuse it, and filling first puts the line on top
            // of the fill.
            cairo_fill_preserve(c);
        }
        if (pen > 0 && line.a) {
            cairo_set_source_rgba(c, line.r / 255.0, line.g / 255.0, line.b / 255.0, line.a / 255.0);
            cairo_stroke_preserve(c);
        }
        return false;
    });
    cairo_destroy(cr);
    // Cairo may still hold pending drawing; it must reach the memory before the pixels are read
    // directly.
    cairo_surface_flush(surf);
    auto out = fromCairo(surf);
    cairo_surface_destroy(surf);
    // The margin is converted back to local units so the drawing lands where it was asked for. In
    // the example of 15 pixels at 1.25, the area is 12 wide and starts 0.8 left of the bounds.
    Rect area{b.x - 1 / s, b.y - 1 / s, w / s, h / s};
    Raster r{out, area, newKey()};
    cache_[bucket] = r;
    return r;
}

// Against the path itself, not a picture of it: exact and cheap for any size.
bool Shape::hitLocal(double lx, double ly) const {
    Rect b = localBounds();
    // Points outside the bounds are rejected without building any path.
    if (!b.contains(lx, ly)) return false;
    // The hit tests work on path geometry and draw nothing, so one pixel is enough for shapes of
    // any size. The surface is made once and kept, while each call gets a fresh context with no
    // leftover path.
    static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    bool hit = false;
    replay(cr, cmds_, [&](cairo_t* c, const Color& fill, bool filling, const Color& line, double pen) {
        if (filling && fill.a && cairo_in_fill(c, lx, ly)) hit = true;
        if (!hit && pen > 0 && line.a && cairo_in_stroke(c, lx, ly)) hit = true;
        // The first hit ends the replay.
        return hit;
    });
    cairo_destroy(cr);
    return hit;
}

// ---------------------------------------------------------------- TextField

namespace {
// Shared by all text fields; maps a family name to a font file, with an empty answer meaning it
// knows none.
std::function<std::string(const std::string&)> g_fontResolver;

// Open fonts by file and pixel size, closed when the process ends.
struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    // Fonts must be closed before the library shuts down. Failed opens are stored as null, hence
    // the check.
    ~FontCache() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (TTF_WasInit()) TTF_Quit();
    }
};
FontCache g_fontCache;
auto& g_fonts = g_fontCache.fonts;

// Returns a font owned by the cache, which callers must not close, or null. Without an answer from
// the resolver the family is used as a file name. The key holds the resolved file, so a new
// resolver that points elsewhere leads to a new entry.
TTF_Font* fontFor(const std::string& family, int px) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    std::string file = g_fontResolver ? g_fontResolver(family) : std::string();
    if (file.empty()) file = family;
    auto key = std::make_pair(file, px);
    if (auto it = g_fonts.find(key); it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) trace("text: cannot open font " + family + " (" + file + ")");
    // Failure is stored as well, so a missing font is traced once per file and size.
    g_fonts[key] = f;
    return f;
}

// Greedy word wrap at `maxW` pixels; explicit newlines always break.
std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int maxW) {
    std::vector<std::string> out;
    std::stringstream paras(text);
    std::string para;
    while (std::getline(paras, para, '\n')) {
        // Without a width the paragraph keeps its spacing as typed. Wrapping splits on white space
        // and joins with single spaces, so runs of spaces collapse there.
        if (maxW <= 0) {
            out.push_back(para);
            continue;
        }
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string tryLine = line.empty() ? word : line + " " + word;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, tryLine.c_str(), &w, &h);
            // A word too wide for the limit gets a line of its own and is not split, since an
            // empty line accepts any word. The caller has to allow for lines wider than maxW.
            if (w > maxW && !line.empty()) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
        }
        // A blank paragraph still adds an empty line, which keeps its height in the layout.
        out.push_back(line);
    }
    if (out.empty()) out.push_back("");
    return out;
}
}  // namespace

// Applies to every text field. Rasters already cached keep the font they were drawn with.
void TextField::setFontResolver(std::function<std::string(const std::string&)> fn) {
    g_fontResolver = std::move(fn);
}

TextField::TextField() = default;
TextField::TextField(std::string text, Style s) : text_(std::move(text)), style_(std::move(s)) {}

void TextField::changed() {
    ++version_;
    cache_.clear();
    // The bounds come from a raster, so they have to go together with the cache.
    bounds_.reset();
    markDisplayChanged();
}
void TextField::setText(std::string t) {
    // Setting the same text again keeps the cached rasters, so callers may do it every frame at
    // little cost.
    if (t == text_) return;
    text_ = std::move(t);
    changed();
}
void TextField::setStyle(Style s) {
    style_ = std::move(s);
    changed();
}
// Centring moves only the area, but the area is stored inside each cached raster, so those must be
// dropped too.
void TextField::setCentred(bool c) {
    centred_ = c;
    changed();
}

namespace {
// A stroked letter's inner edge closes small holes (e, a, o, P, g): the outline is cleared
// wherever the letter itself leaves a hole, so only its outside is outlined. Both surfaces are
// RGBA32; the letter lies `off` pixels in from the outline's corner.
void openCounters(SDL_Surface* ring, const SDL_Surface* fill, int off) {
    const int w = ring->w, h = ring->h;
    // Takes outline coordinates and shifts them into the letter. Half-opaque or more counts as
    // ink; anything beyond the letter's surface does not.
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
        // A pixel is marked before it is queued, so it enters the list at most once and the fill
        // ends.
        if (outside[k] || ink(x, y)) return;
        outside[k] = 1;
        todo.push_back(int(k));
    };
    // The fill starts from all four borders, so it reaches the outside even if the letter touches
    // one of them.
    for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
        const int k = todo.back();
        todo.pop_back();
        const int x = k % w, y = k / w;
        // Only the four direct neighbours are visited; a diagonal step could slip through a thin
        // stroke into a hole.
        reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
    }
    auto* p = static_cast<uint8_t*>(ring->pixels);
    // What is neither reached nor ink is an enclosed hole, and its alpha is cleared. Outline under
    // the ink stays, as the letter is drawn over it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!outside[size_t(y) * size_t(w) + size_t(x)] && !ink(x, y)) p[y * ring->pitch + x * 4 + 3] = 0;
}
}  // namespace

Raster TextField::raster(double scale) const {
    int bucket = scaleBucket(scale);
    if (auto it = cache_.find(bucket); it != cache_.end()) return it->second;
    double s = bucket / 4.0;
    // The font is opened at the bucket's size rather than stretched: size 32 at scale 1.1 uses
    // 1.25 and opens at 40 pixels.
    int px = std::max(1, int(std::lround(style_.size * s)));
    TTF_Font* f = fontFor(style_.font, px);
    if (!f) return {};
    int outline = int(std::lround(style_.outline * s));
    // The outline takes room on both sides of a line. Width 200 and outline 2 at scale 1.25 give
    // 250 - 2 * 3 = 244 pixels for the words. Zero turns wrapping off.
    int wrap = style_.width > 0 ? int(style_.width * s) - 2 * outline : 0;
    auto lines = wrapLines(f, text_, wrap);
    int lineSkip = TTF_FontLineSkip(f) + int(std::lround(style_.leading * s));
    std::vector<int> widths;
    int maxW = 0;
    for (auto& l : lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, l.empty() ? " " : l.c_str(), &w, &h);
        // One width is stored per line, blank ones included, because alignment looks it up by line
        // index.
        widths.push_back(w);
        maxW = std::max(maxW, w);
    }
    // A fixed width is a minimum: the box grows when a single word is wider than the wrap limit,
    // so it is not cut off.
    int boxW = (style_.width > 0 ? std::max(int(style_.width * s), maxW + 2 * outline) : maxW + 2 * outline);
    // Leading belongs between lines, so the last line's share is taken off. Three lines with a
    // font skip of 40 and leading of 5 give 3 * 45 - 5 = 130, plus the outline.
    int boxH = lineSkip * int(lines.size()) - int(std::lround(style_.leading * s)) + 2 * outline;
    boxW = std::max(boxW, 1);
    boxH = std::max(boxH, 1);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(canvas, nullptr, 0);
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        int x = outline;
        if (style_.align == Align::Center) x = (boxW - widths[i]) / 2;
        if (style_.align == Align::Right) x = boxW - widths[i] - outline;
        int y = int(i) * lineSkip + outline;
        // Takes over the surface it is given and frees it after converting. Null passes through,
        // so a line that fails to render is skipped.
        auto rgba = [](SDL_Surface* g) -> SDL_Surface* {
            if (!g) return nullptr;
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(g);
            return conv;
        };
        auto blit = [&](SDL_Surface* conv, int dx, int dy) {
            if (!conv) return;
            // SDL's blit keeps the destination alpha; compose alpha by hand for a clean edge.
            blendOver(canvas, conv, dx, dy);
            SDL_FreeSurface(conv);
        };
        SDL_Color c{style_.color.r, style_.color.g, style_.color.b, 255};
        SDL_Surface* fill = rgba(TTF_RenderUTF8_Blended(f, lines[i].c_str(), c));
        if (outline > 0) {
            // The outline is a setting on the shared cached font. It must go back to 0, or the
            // next line's fill, and other text using this font, would come out outlined.
            TTF_SetFontOutline(f, outline);
            SDL_Color oc{style_.outlineColor.r, style_.outlineColor.g, style_.outlineColor.b, 255};
            SDL_Surface* ring = rgba(TTF_RenderUTF8_Blended(f, lines[i].c_str(), oc));
            TTF_SetFontOutline(f, 0);
            if (ring && fill) openCounters(ring, fill, outline);
            // The outlined text is larger by the outline on each side, so it starts that much
            // earlier to line up. It goes down first so that the fill covers its inner half.
            blit(ring, x - outline, y - outline);
        }
        blit(fill, x, y);
    }
    auto shared = std::shared_ptr<SDL_Surface>(canvas, SDL_FreeSurface);
    // Text is rendered opaque and faded here as a whole, so the outline does not show through the
    // letters. With a style alpha of 128, a pixel of 200 becomes 200 * 128 / 255 = 100.
    if (style_.color.a < 255) {
        auto* p = static_cast<uint8_t*>(canvas->pixels);
        for (int i = 0; i < canvas->h * canvas->pitch; i += 4) p[i + 3] = uint8_t(p[i + 3] * style_.color.a / 255);
    }
    Rect area{0, 0, boxW / s, boxH / s};
    if (centred_) area.x = -area.w / 2, area.y = -area.h / 2;
    Raster r{shared, area, newKey()};
    cache_[bucket] = r;
    return r;
}

Rect TextField::localBounds() const {
    // Bounds are taken from the raster at scale 1, so asking for them may render the text. They
    // are kept until something changes and do not vary with the display scale.
    if (!bounds_) bounds_ = raster(1.0).area;
    return *bounds_;
}

// The whole box counts, including gaps between letters, which makes small text easy to click.
bool TextField::hitLocal(double lx, double ly) const { return localBounds().contains(lx, ly); }

}  // namespace glimmer
