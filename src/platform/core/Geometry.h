/*
 * Value types for 2D layout in double precision: points, axis-aligned rectangles and affine
 * transforms. A transform is composed from position, scale and rotation, chained by
 * multiplication, and then carries points and rectangles from one coordinate space to another; its
 * inverse carries them back.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace glimmer {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    // Left and top edges belong to the rectangle, right and bottom do not, so two that touch do
    // not both claim the shared edge. A NaN coordinate fails the comparisons and counts as
    // outside.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Rect united(const Rect& o) const {
        // An empty side is dropped along with its position; otherwise a default rectangle would
        // stretch the union to the origin.
        if (empty()) return o;
        if (o.empty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
};

// 2x3 affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
        double r = rotationDeg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    // this * o: apply o first, then this.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A flattened object (scale 0) has no inside: every point maps nowhere.
        if (std::fabs(det) < 1e-12) {
            const double nan = std::nan("");
            return {nan, nan, nan, nan, nan, nan};
        }
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The old shift is undone through the inverse axes: scale 2 with tx 10 gives ia 0.5 and a
        // new tx of -5, so 14 maps back to 2.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Rect mapRect(const Rect& r) const {
        // Under rotation or a negative scale any corner can become the extreme one, so all four
        // are mapped and boxed.
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
    // The scale of one unit along the axes, for picking a picture's resolution.
    double scale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
};

}  // namespace glimmer
