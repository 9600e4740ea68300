#pragma once
// Vector drawing, rasterised with Cairo per content and scale; one solid axis-aligned
// rectangle is a fill instead. Hit tests go against the path itself.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Display.h"

namespace glimmer {

class Shape : public Leaf {
public:
    Shape();
    // The pen and the fill apply to what is drawn after them.
    Shape& lineStyle(double thickness, Color c);
    Shape& noLine();
    Shape& beginFill(Color c);
    Shape& endFill();
    Shape& moveTo(double x, double y);
    Shape& lineTo(double x, double y);
    Shape& curveTo(double cx, double cy, double x, double y);  // quadratic
    Shape& drawRect(double x, double y, double w, double h);
    Shape& drawRoundRect(double x, double y, double w, double h, double radius);
    Shape& drawCircle(double x, double y, double r);
    Shape& clear();

    Rect localBounds() const override;
    RasterRef rasterRef(double scale) const override;
    std::shared_ptr<SDL_Surface> rasterize(double scale) const override;
    bool hitLocal(double lx, double ly) const override;

    struct Cmd {
        enum Kind { Line, Fill, EndFill, Move, LineTo, Curve, RectK, Round, Circle } kind;
        double v[6] = {0, 0, 0, 0, 0, 0};
        Color c;
    };

private:
    Shape& push(Cmd c);
    void measure() const;
    std::vector<Cmd> cmds_;
    // Worked out once per change of the drawing.
    mutable bool measured_ = false;
    mutable Rect bounds_;
    mutable uint64_t hash_ = 0;
    mutable std::optional<Color> solid_;  // the drawing is one plain filled rectangle
};

}  // namespace glimmer
