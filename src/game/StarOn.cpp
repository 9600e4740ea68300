#include "game/StarOn.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

StarEmitterOn::StarEmitterOn(Random& random) : Emitter(random) {
    setCounter(std::make_unique<SteadyCounter>(1.0));
    addInitializer(particles::art({"bubbleParticle1", "bubbleParticle2", "bubbleParticle3", "bubbleParticle4"},
                                  {1, 1, 1, 1},
                                  [](const std::string& name) -> DisplayPtr { return Runtime::get().library().create(name); }));
    addInitializer(particles::atPoint());
    addInitializer(particles::ringVelocity(5, 15, 0, 180));
    addInitializer(particles::lifetime(15, 35));
    addAction(particles::age());
    addAction(particles::deathAtZero());
    addAction(particles::scaleCurve(15, 30));
    addAction(particles::alphaCurve(10, 10));
    addAction(particles::accelerate(0, 0.1));
    addAction(particles::move());
    addAction(particles::rotateToDirection(90));
}

StarOn::StarOn() {
    // A burst never blocks a tap on what lies under it.
    setMouseEnabled(false);
    setMouseChildren(false);
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

StarOn::~StarOn() = default;

void StarOn::added() {
    if (emitter_) return;
    emitter_ = std::make_unique<StarEmitterOn>(Runtime::get().effects());
    emitter_->setCanvas(std::static_pointer_cast<Container>(shared_from_this()));
}

void StarOn::StartEmit(int Xpos, int Ypos) {
    // A start before the clip reaches the display still has an emitter to aim.
    if (!emitter_) added();
    myX = Xpos;
    myY = Ypos;
    emitter_->point = {double(Xpos), double(Ypos)};
    if (!renderLoopId_) {
        // Higher priority: the step always runs before the stop count of the same frame.
        renderLoopId_ = on(ev::EnterFrame, [this](Event&) { renderLoop(); }, false, 1);
    }
    _emitting_time = 0;
}

void StarOn::renderLoop() {
    emitter_->update(StarEmitterOn::unitsPerFrame);
    emitter_->point = {double(myX), double(myY)};
}

void StarOn::StopEmit() {
    if (!stopLoopId_) stopLoopId_ = on(ev::EnterFrame, [this](Event&) { StopLoop(); }, false, 0);
}

void StarOn::StopLoop() {
    ++_emitting_time;
    if (_emitting_time >= hideAfterFrames && _emitting_time < stopAfterFrames && emitter_) {
        // Particles of the next step are born out of sight, so the visible ones fade out.
        emitter_->point = {2000, 2000};
    }
    if (_emitting_time >= stopAfterFrames) unregisterLoops();
}

void StarOn::megaStopEmit() { unregisterLoops(); }

void StarOn::unregisterLoops() {
    if (renderLoopId_) off(renderLoopId_);
    if (stopLoopId_) off(stopLoopId_);
    renderLoopId_ = stopLoopId_ = 0;
}
