#pragma once
// The pillar: the framework's root clip. When it first reaches the display it measures the
// device screen and keeps the ratios between the screen and its design size; clips derived
// from PillarClip follow those ratios whenever the pillar is invalidated.
//
//   auto pillar = glimmer::make<Pillar>(800, 600);
//   stage.addChild(pillar);            // init: gameWidth x gameHeight = the screen in pixels
//   pillar->correctStageScaleMode();   // the visible area in stage units, for a stage shown whole
//   pillar->invalidate();              // every resizeable clip of the pillar redraws
#include <functional>
#include <memory>
#include <string>

#include "framework/CoreClip.h"
#include "platform/core/Geometry.h"

namespace vessa {

class PillarClip;
class SoundManager;

// How the runtime presents its stage. Ours shows the logical stage whole, uniformly scaled and
// centred; other modes exist for hosts that present it otherwise.
enum class StageScaleMode { NoScale, ShowAll, ExactFit, NoBorder };
enum class StageAlign { Centred, TopLeft, Top, Left, Right, Bottom, TopRight, BottomLeft, BottomRight };
struct StageMode {
    StageScaleMode scaleMode = StageScaleMode::ShowAll;
    StageAlign align = StageAlign::Centred;
};

class Core : public CoreClip {
public:
    static inline const std::string EVENT_RENDER = "event_invalidate";

    Core(int width, int height, std::function<void()> finished_init_function = {});

    void init(int bw, int bh);
    void correctStageScaleMode();
    void invalidate();
    // Writes the current call stack to the trace and returns it.
    static std::string printStackTrace();

    int baseGameWidth = 0, baseGameHeight = 0;
    int gameWidth = 0, gameHeight = 0;
    int maxGameWidth = 0, maxGameHeight = 0;
    double ratioX = 1, ratioY = 1;
    double minRatio = 1, inverse_minRatio = 1;
    bool isInitiated = false;
    std::function<void()> onRescale;
    glimmer::Point zeroPoint;
    std::function<CoreClipPtr()> coreclip;
    std::function<std::shared_ptr<PillarClip>(const std::shared_ptr<Core>&)> baseclip;
    std::string version = "2.1";
    bool active = true;
    StageMode stageMode;
    // The sound manager the pillar's clips play through (its structure's).
    std::weak_ptr<SoundManager> soundManager;

private:
    void computeRatios();
    void correctAlignment(double sw, double sh);
    int designW_, designH_;
    glimmer::ListenerId added_ = 0;
};

class Pillar : public Core {
public:
    Pillar(int width, int height, std::function<void()> onInitFinished = {});
};

}  // namespace vessa
