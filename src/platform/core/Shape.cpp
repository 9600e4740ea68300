/*
 * Records drawing calls as a list of commands and works on that list only when asked. measure()
 * walks it once per change for the bounds, the content hash and the plain-rectangle case, which
 * rasterRef() uses to describe the picture without drawing it. rasterize() and hitLocal() both run
 * the commands through replay(), one painting each path and the other testing a point against it,
 * so what is seen and what is hit follow the same geometry.
 */
#include "platform/core/Shape.h"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/ContentKey.h"
#include "platform/core/Pixels.h"

namespace glimmer {

Shape::Shape() = default;

// A change to cmds_ must reset measured_, or the old bounds and hash would go on being used;
// clear() does the same for itself.
Shape& Shape::push(Cmd c) {
    cmds_.push_back(c);
    measured_ = false;
    markDisplayChanged();
    return *this;
}

Shape& Shape::lineStyle(double t, Color c) {
    Cmd k{Cmd::Line, {}, {}};
    k.v[0] = t;
    k.c = c;
    return push(k);
}
Shape& Shape::noLine() { return lineStyle(0, Color{0, 0, 0, 0}); }
Shape& Shape::beginFill(Color c) {
    Cmd k{Cmd::Fill, {}, {}};
    k.c = c;
    return push(k);
}
Shape& Shape::endFill() { return push(Cmd{Cmd::EndFill, {}, {}}); }
Shape& Shape::moveTo(double x, double y) {
    Cmd k{Cmd::Move, {}, {}};
    k.v[0] = x, k.v[1] = y;
    return push(k);
}
Shape& Shape::lineTo(double x, double y) {
    Cmd k{Cmd::LineTo, {}, {}};
    k.v[0] = x, k.v[1] = y;
    return push(k);
}
Shape& Shape::curveTo(double cx, double cy, double x, double y) {
    Cmd k{Cmd::Curve, {}, {}};
    k.v[0] = cx, k.v[1] = cy, k.v[2] = x, k.v[3] = y;
    return push(k);
}
Shape& Shape::drawRect(double x, double y, double w, double h) {
    Cmd k{Cmd::RectK, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = w, k.v[3] = h;
    return push(k);
}
Shape& Shape::drawRoundRect(double x, double y, double w, double h, double r) {
    Cmd k{Cmd::Round, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = w, k.v[3] = h, k.v[4] = r;
    return push(k);
}
Shape& Shape::drawCircle(double x, double y, double r) {
    Cmd k{Cmd::Circle, {}, {}};
    k.v[0] = x, k.v[1] = y, k.v[2] = r;
    return push(k);
}
Shape& Shape::clear() {
    cmds_.clear();
    measured_ = false;
    markDisplayChanged();
    return *this;
}

void Shape::measure() const {
    if (measured_) return;
    measured_ = true;
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0, pen = 0;
    // Grows the box around a point by `pad`, half the pen width, since a stroke lies half on each
    // side of its path. A 20 by 20 rectangle at (10, 10) with a pen of 4 gets bounds of 24 by 24
    // at (8, 8).
    auto add = [&](double x, double y, double pad) {
        // The first point seeds the box; starting from zeros would pull the origin into every
        // drawing's bounds.
        if (!any) { l = r = x; t = b = y; any = true; }
        l = std::min(l, x - pad);
        r = std::max(r, x + pad);
        t = std::min(t, y - pad);
        b = std::max(b, y + pad);
    };
    ContentKey key("shape");
    // One filled rectangle with no pen in force, and nothing else drawn, is a plain fill.
    int geometry = 0;
    bool filling = false, inked = false, plain = true;
    Color fill;
    for (auto& c : cmds_) {
        // All six values go in, used or not; push callers leave the unused ones at zero, so equal
        // drawings feed equal keys.
        key.add(int(c.kind));
        for (double v : c.v) key.add(v);
        key.add(uint64_t(c.c.r) << 24 | uint64_t(c.c.g) << 16 | uint64_t(c.c.b) << 8 | c.c.a);
        double p = pen / 2;
        switch (c.kind) {
            case Cmd::Line:
                // A fully transparent pen takes up no room in the bounds.
                pen = c.c.a ? c.v[0] : 0;
                inked = pen > 0;
                break;
            case Cmd::Fill: filling = true; fill = c.c; break;
            case Cmd::EndFill: filling = false; break;
            case Cmd::Move:
            case Cmd::LineTo: add(c.v[0], c.v[1], p); plain = false; break;
            // The control point is counted as if it were drawn. A quadratic stays inside the
            // triangle of its three points, so the box may be too large at the bend: from (0, 0)
            // by (10, 20) to (20, 0) the curve reaches only y = 10, the box 20.
            case Cmd::Curve: add(c.v[0], c.v[1], p); add(c.v[2], c.v[3], p); plain = false; break;
            case Cmd::RectK:
            case Cmd::Round:
                add(c.v[0], c.v[1], p);
                add(c.v[0] + c.v[2], c.v[1] + c.v[3], p);
                ++geometry;
                if (inked || !filling || !fill.a || c.v[2] <= 0 || c.v[3] <= 0) plain = false;
                // With no radius a round rectangle is an ordinary one and may still be a plain
                // fill.
                if (c.kind == Cmd::Round && c.v[4] > 0) plain = false;
                break;
            case Cmd::Circle:
                add(c.v[0] - c.v[2], c.v[1] - c.v[2], p);
                add(c.v[0] + c.v[2], c.v[1] + c.v[2], p);
                plain = false;
                break;
        }
    }
    bounds_ = any ? Rect{l, t, r - l, b - t} : Rect{};
    hash_ = key.value();
    solid_.reset();
    // Two rectangles do not qualify even in one colour, because a single fill of the bounds would
    // also cover any gap between them.
    if (plain && geometry == 1) solid_ = fill;
}

Rect Shape::localBounds() const {
    measure();
    return bounds_;
}

namespace {
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // At most half the shorter side, so opposite corners cannot overlap: 100 by 20 with a radius
    // of 30 gets 10.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Keeps cairo from drawing a line from the current point to the first arc. The arcs run
    // clockwise from the top right, and cairo joins each to the next with a straight edge.
    cairo_new_sub_path(cr);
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
    // Ends the current path and hands it to `paint`. Changes of pen or fill flush first, so a path
    // is painted in the style it was drawn with; moveTo does not, so several subpaths can share
    // one fill.
    auto flush = [&] {
        if (havePath && !stop) {
            // Set for hit tests as well as painting, since cairo_in_stroke() reads the same width,
            // caps and joins.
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
                // A flush empties cairo's path, but cx and cy remember where the pen stood. After
                // lineTo(10, 0) and a new lineStyle(), lineTo(10, 10) still starts at (10, 0).
                if (!havePath) cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, c.v[0], c.v[1]);
                cx = c.v[0]; cy = c.v[1];
                havePath = true;
                break;
            case Cmd::Curve: {
                if (!havePath) cairo_move_to(cr, cx, cy);
                // Quadratic to cubic.
                double x1 = cx + 2.0 / 3 * (c.v[0] - cx), y1 = cy + 2.0 / 3 * (c.v[1] - cy);
                // Each cubic control point lies two thirds of the way from an end to the
                // quadratic's control point: (0, 0) by (30, 30) to (60, 0) gives (20, 20) and (40,
                // 20).
                double x2 = c.v[2] + 2.0 / 3 * (c.v[0] - c.v[2]), y2 = c.v[3] + 2.0 / 3 * (c.v[1] - c.v[3]);
                cairo_curve_to(cr, x1, y1, x2, y2, c.v[2], c.v[3]);
                cx = c.v[2]; cy = c.v[3];
                havePath = true;
                break;
            }
            // The first flush paints any open path, the second gives the rectangle a paint call of
            // its own, so overlapping shapes are laid over each other and not filled as one path.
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
    // A path left open by the last command still has to be painted.
    flush();
}

// The raster of a drawing at a scale bucket: its pixel size and the local area it covers,
// one pixel of margin around the bounds.
struct Layout {
    double s;
    int w, h;
    Rect area;
};
// `area` is derived from the whole pixel size, not from the bounds, so that pixels map back
// exactly. Bounds of 10 by 5 in bucket 6 give s = 1.5 and 17 by 10 pixels, covering about 11.33 by
// 6.67 units from 0.67 units outside the corner.
Layout layoutFor(const Rect& b, int bucket) {
    double s = bucket / 4.0;
    int w = std::max(1, int(std::ceil(b.w * s)) + 2), h = std::max(1, int(std::ceil(b.h * s)) + 2);
    return {s, w, h, Rect{b.x - 1 / s, b.y - 1 / s, w / s, h / s}};
}
}  // namespace

// The key joins the drawing's hash with the scale bucket, so scales in one bucket share a raster.
// The area must come from the same layoutFor() call that rasterize() makes, or the picture would
// be placed wrongly.
RasterRef Shape::rasterRef(double scale) const {
    measure();
    if (bounds_.empty()) return {};
    RasterRef r;
    int bucket = scaleBucket(scale);
    r.area = layoutFor(bounds_, bucket).area;
    r.key = ContentKey("shape raster").add(hash_).add(bucket).value();
    if (solid_) {
        r.solid = true;
        r.fill = *solid_;
        // The bounds are the rectangle itself here: a solid drawing had no pen in force to widen
        // them.
        r.fillRect = bounds_;
        r.opaque = solid_->a == 255;
    }
    return r;
}

std::shared_ptr<SDL_Surface> Shape::rasterize(double scale) const {
    measure();
    if (bounds_.empty()) return nullptr;
    Layout L = layoutFor(bounds_, scaleBucket(scale));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, L.w, L.h);
    cairo_t* cr = cairo_create(surf);
    // Cairo applies the last transform first: the bounds' corner moves to the origin, is scaled,
    // then shifts by the one-pixel margin. With bounds_.x = 5 and s = 2, x = 8 lands on pixel 7.
    cairo_translate(cr, 1, 1);
    cairo_scale(cr, L.s, L.s);
    cairo_translate(cr, -bounds_.x, -bounds_.y);
    replay(cr, cmds_, [&](cairo_t* c, const Color& fill, bool filling, const Color& line, double pen) {
        if (filling && fill.a) {
            cairo_set_source_rgba(c, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, fill.a / 255.0);
            // Fill first, so the line lies over the fill's edge; preserving the path leaves it
            // there for the stroke.
            cairo_fill_preserve(c);
        }
        if (pen > 0 && line.a) {
            cairo_set_source_rgba(c, line.r / 255.0, line.g / 255.0, line.b / 255.0, line.a / 255.0);
            cairo_stroke_preserve(c);
        }
        return false;
    });
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    // Cairo reports a failed creation through the surface's status, not a null pointer, so this
    // one check after drawing covers it.
    auto out = cairo_surface_status(surf) == CAIRO_STATUS_SUCCESS ? fromCairo(surf) : nullptr;
    cairo_surface_destroy(surf);
    return out;
}

// Against the path itself, not a picture of it: exact and cheap for any size.
bool Shape::hitLocal(double lx, double ly) const {
    Rect b = localBounds();
    if (!b.contains(lx, ly)) return false;
    // Never drawn on: the fill and stroke tests need only a context, and they ignore the surface's
    // size. One is kept for all calls.
    static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    bool hit = false;
    replay(cr, cmds_, [&](cairo_t* c, const Color& fill, bool filling, const Color& line, double pen) {
        // Transparent fills and lines take no hits. Returning `hit` ends the replay at the first
        // path that contains the point.
        if (filling && fill.a && cairo_in_fill(c, lx, ly)) hit = true;
        if (!hit && pen > 0 && line.a && cairo_in_stroke(c, lx, ly)) hit = true;
        return hit;
    });
    cairo_destroy(cr);
    return hit;
}

}  // namespace glimmer
