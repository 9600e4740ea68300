#pragma once
// A small 2D particle engine: an emitter with an emission clock, initialisers run on each new
// particle, actions run on every particle each step, and a display handler that keeps each
// particle's art in a clip. Time is in the engine's own units; the caller decides how many
// pass per frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Display.h"
#include "platform/core/Random.h"

namespace glimmer {

struct Particle {
    double x = 0, y = 0, vx = 0, vy = 0;
    double rotation = 0;  // degrees
    double scale = 1, alpha = 1;
    double life = 0, lifetime = 0;
    bool dead = false;
    DisplayPtr art;
};

class Emitter;

// Emission clock: how many particles are born in a step of `t` units.
class Counter {
public:
    virtual ~Counter() = default;
    virtual int update(Emitter& e, double t) = 0;
};

// A steady rate per unit: the whole part of rate x t, and one more with the chance of the
// fraction.
class SteadyCounter : public Counter {
public:
    explicit SteadyCounter(double ratePerUnit) : rate_(ratePerUnit) {}
    int update(Emitter& e, double t) override;

private:
    double rate_;
};

class Emitter {
public:
    using Initializer = std::function<void(Emitter&, Particle&)>;
    using Action = std::function<void(Emitter&, Particle&, double t)>;

    explicit Emitter(Random& random) : random_(random) {}
    virtual ~Emitter() = default;

    void setCounter(std::unique_ptr<Counter> c) { counter_ = std::move(c); }
    void addInitializer(Initializer i) { initializers_.push_back(std::move(i)); }
    void addAction(Action a) { actions_.push_back(std::move(a)); }
    // Art is kept in `canvas`: inserted at a random depth at birth, removed at death.
    void setCanvas(std::weak_ptr<Container> canvas) {
        if (auto c = canvas.lock()) c->setParticleCanvas(true);
        canvas_ = std::move(canvas);
    }

    // One step of `t` units: births first, then every particle's actions.
    void update(double t);

    Point point;  // the emission point
    Random& random() { return random_; }
    const std::vector<std::shared_ptr<Particle>>& particles() const { return particles_; }

private:
    Random& random_;
    std::unique_ptr<Counter> counter_;
    std::vector<Initializer> initializers_;
    std::vector<Action> actions_;
    std::vector<std::shared_ptr<Particle>> particles_;
    std::weak_ptr<Container> canvas_;
};

// Stock initialisers and actions.
namespace particles {
// Art: one of the library symbols, by weight, made by `make`.
Emitter::Initializer art(std::vector<std::string> names, std::vector<double> weights,
                         std::function<DisplayPtr(const std::string&)> make);
Emitter::Initializer atPoint();
// Velocity in a ring sector: direction around `centreDeg` (0 = up, clockwise) +- spreadDeg,
// speed r = inner + (outer - inner) x sqrt(u): even over the ring's area.
Emitter::Initializer ringVelocity(double inner, double outer, double centreDeg, double spreadDeg);
Emitter::Initializer lifetime(double lo, double hi);

Emitter::Action age();
Emitter::Action deathAtZero();
Emitter::Action scaleCurve(double fadeIn, double fadeOut);
Emitter::Action alphaCurve(double fadeIn, double fadeOut);
Emitter::Action accelerate(double ax, double ay);
Emitter::Action move();
Emitter::Action rotateToDirection(double offsetDeg);
}  // namespace particles

}  // namespace glimmer
