/*
 * Steps an emitter: the counter says how many particles are born, initializers fill each one in,
 * then actions change every particle and the result is copied to its art. Initializers and actions
 * run in the order they were added, and that order matters: `age` belongs before `deathAtZero`, or
 * a particle dies one step late. Randomness comes from the emitter's shared `Random`, so each draw
 * shifts those after it.
 */
#include "platform/core/Particles.h"

#include <cmath>

namespace glimmer {

// At rate 2.5 and t = 1 this gives 2 or 3 with equal chance, averaging the exact rate. The 1e-9
// threshold ignores rounding residue, and then no random number is drawn.
int SteadyCounter::update(Emitter& e, double t) {
    double n = rate_ * t;
    int whole = int(n);
    double frac = n - whole;
    if (frac > 1e-9 && e.random().next() < frac) ++whole;
    return whole;
}

// New particles also get this step's actions with the full `t`. If the canvas is gone, particles
// still live and move, but new art is not attached.
void Emitter::update(double t) {
    auto canvas = canvas_.lock();
    int born = counter_ ? counter_->update(*this, t) : 0;
    for (int i = 0; i < born; ++i) {
        auto p = std::make_shared<Particle>();
        for (auto& init : initializers_) init(*this, *p);
        if (canvas && p->art) {
            int index = int(random_.next() * canvas->numChildren());
            canvas->addChildAt(p->art, index);
        }
        particles_.push_back(p);
    }
    for (auto& p : particles_) {
        for (auto& a : actions_) a(*this, *p, t);
        if (p->dead) {
            if (p->art) p->art->removeFromParent();
            // The dead particle stays in the list until the loop ends, since erasing here would
            // upset the iteration.
            continue;
        }
        if (p->art) {
            p->art->setPosition(p->x, p->y);
            p->art->setRotation(p->rotation);
            p->art->setAlpha(p->alpha);
            p->art->setScale(p->scale);
        }
    }
    std::erase_if(particles_, [](const std::shared_ptr<Particle>& p) { return p->dead; });
}

namespace particles {

// `weights` is read for every name but the last, which takes whatever remains. With weights 1 and
// 3, a draw of 0.5 gives r = 2, then 1 after the first weight, so the second name is picked.
Emitter::Initializer art(std::vector<std::string> names, std::vector<double> weights,
                         std::function<DisplayPtr(const std::string&)> make) {
    double total = 0;
    for (double w : weights) total += w;
    return [names = std::move(names), weights = std::move(weights), make = std::move(make), total](Emitter& e, Particle& p) {
        if (names.empty()) return;
        double r = e.random().next() * total;
        size_t i = 0;
        for (; i + 1 < names.size(); ++i) {
            r -= weights[i];
            if (r < 0) break;
        }
        p.art = make(names[i]);
        if (auto* c = dynamic_cast<Container*>(p.art.get())) c->setMouseChildren(false);
        if (p.art) p.art->setMouseEnabled(false);
    };
}

Emitter::Initializer atPoint() {
    return [](Emitter& e, Particle& p) {
        p.x = e.point.x;
        p.y = e.point.y;
    };
}

Emitter::Initializer ringVelocity(double inner, double outer, double centreDeg, double spreadDeg) {
    return [=](Emitter& e, Particle& p) {
        double dir = (centreDeg + (e.random().next() * 2 - 1) * spreadDeg) * M_PI / 180;
        double speed = inner + (outer - inner) * std::sqrt(e.random().next());
        // With y growing downwards, 0 degrees gives (0, -speed) and 90 gives (speed, 0).
        p.vx = std::sin(dir) * speed;
        p.vy = -std::cos(dir) * speed;
    };
}

Emitter::Initializer lifetime(double lo, double hi) {
    return [=](Emitter& e, Particle& p) {
        // `life` counts down while `lifetime` keeps the starting value, which the curves need to
        // work out age.
        p.lifetime = p.life = lo + (hi - lo) * e.random().next();
    };
}

Emitter::Action age() {
    return [](Emitter&, Particle& p, double t) { p.life = std::max(0.0, p.life - t); };
}

Emitter::Action deathAtZero() {
    return [](Emitter&, Particle& p, double) {
        if (p.life <= 0) p.dead = true;
    };
}

namespace {
// Ramps from 0 to 1 over the first `in` units and back over the last `out`. With lifetime 10, in 2
// and out 4, age 1 gives 0.5 and 1 unit left gives 0.25. A zero `in` or `out` skips its ramp, so
// nothing is divided by zero.
double curve(const Particle& p, double in, double out) {
    double a = p.lifetime - p.life;
    if (a < in) return a / in;
    if (p.life < out) return p.life / out;
    return 1;
}
}  // namespace

Emitter::Action scaleCurve(double in, double out) {
    return [=](Emitter&, Particle& p, double) { p.scale = curve(p, in, out); };
}

Emitter::Action alphaCurve(double in, double out) {
    return [=](Emitter&, Particle& p, double) { p.alpha = curve(p, in, out); };
}

Emitter::Action accelerate(double ax, double ay) {
    return [=](Emitter&, Particle& p, double t) {
        p.vx += ax * t;
        p.vy += ay * t;
    };
}

Emitter::Action move() {
    return [](Emitter&, Particle& p, double t) {
        p.x += p.vx * t;
        p.y += p.vy * t;
    };
}

// Movement to the right is 0 before the offset and straight up is -90, so art drawn pointing up
// needs an offset of 90.
Emitter::Action rotateToDirection(double offsetDeg) {
    return [=](Emitter&, Particle& p, double) { p.rotation = std::atan2(p.vy, p.vx) * 180 / M_PI + offsetDeg; };
}

}  // namespace particles
}  // namespace glimmer
