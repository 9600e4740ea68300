#pragma once
// A short burst of sparkling stars at a point, or a steady sparkle until stopped. Driven by
// displayed frames: each frame the emitter moves on by two of its time units.
#include <memory>

#include "platform/core/Display.h"
#include "platform/core/Particles.h"

// The star emitter: two births per frame at `point`, each flying off in a random direction,
// growing and fading in, falling a little, and fading out before it dies.
class StarEmitterOn : public glimmer::Emitter {
public:
    explicit StarEmitterOn(glimmer::Random& random);

    static constexpr double unitsPerFrame = 2;
};

class StarOn : public glimmer::Clip {
public:
    StarOn();
    ~StarOn() override;

    // Starts, or restarts, emission at (Xpos, Ypos) in this clip's units.
    void StartEmit(int Xpos, int Ypos);
    // Ends the effect 30 frames after the last start.
    void StopEmit();
    // Stops all per-frame work now; particles stay where they are.
    void megaStopEmit();

    StarEmitterOn* emitter() const { return emitter_.get(); }
    bool emitting() const { return renderLoopId_ != 0; }
    bool stopping() const { return stopLoopId_ != 0; }
    int emittingTime() const { return _emitting_time; }

    static constexpr int hideAfterFrames = 10;
    static constexpr int stopAfterFrames = 30;

private:
    void added();
    void renderLoop();
    void StopLoop();
    void unregisterLoops();

    std::unique_ptr<StarEmitterOn> emitter_;
    int _emitting_time = 0;
    int myX = 0, myY = 0;
    glimmer::ListenerId renderLoopId_ = 0;
    glimmer::ListenerId stopLoopId_ = 0;
};
