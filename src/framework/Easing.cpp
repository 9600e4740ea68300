/*
 * Computes a tween's value at a moment: each curve turns elapsed time into a fraction of the way,
 * and quantised turns that into whole steps from the start value.
 */
#include <cmath>

#include "framework/TweenEngine.h"

namespace vessa {

namespace {
double cube(double v) { return v * v * v; }
// A duration of zero or less counts as finished, which avoids a division by zero.
double progress(int64_t dt, double duration) { return duration > 0 ? double(dt) / duration : 1.0; }
}  // namespace

// `ratio` is the change per step: start 20, q 0.2504, ratio 0.1 and factor 1000 give 250 steps and
// the value 45.
double EasingCurves::quantised(double start, double q, double ratio, int factor) {
    // A product like 0.066 * 1000 may land a hair under 66; that must not cost a whole step.
    return start + std::trunc(q * factor + 1e-9) * ratio;
}

double EasingCurves::normal(double b, int64_t dt, double d, double r, int f) {
    return quantised(b, progress(dt, d), r, f);
}

double EasingCurves::easeIn(double b, int64_t dt, double d, double r, int f) {
    return quantised(b, cube(progress(dt, d)), r, f);
}

double EasingCurves::easeOut(double b, int64_t dt, double d, double r, int f) {
    return quantised(b, cube(progress(dt, d) - 1) + 1, r, f);
}

double EasingCurves::easeInOut(double b, int64_t dt, double d, double r, int f) {
    const double t2 = 2 * progress(dt, d);
    // A quarter of the time gives 0.0625, three quarters 0.9375.
    const double q = t2 < 1 ? cube(t2) / 2 : (cube(t2 - 2) + 2) / 2;
    return quantised(b, q, r, f);
}

double EasingCurves::elasticOut(double b, int64_t dt, double d, double r, int f) {
    // Peaks near 1.236 at about 0.89 of the time, then falls back to 1 at the end.
    return quantised(b, 1.23607 * std::sin(2.19911 * cube(progress(dt, d))), r, f);
}

double EasingCurves::strongElasticOut(double b, int64_t dt, double d, double r, int f) {
    // The same shape with a peak near 1.70.
    return quantised(b, 1.7013 * std::sin(2.51327 * cube(progress(dt, d))), r, f);
}

}  // namespace vessa
