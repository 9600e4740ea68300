/*
 * Measures the screen when the pillar reaches the display and turns it into ratios against the
 * design size. The constructor waits for the pillar's arrival, init takes the device size, and
 * correctStageScaleMode may then convert that size to stage units. Both end in computeRatios,
 * which calls onRescale; clips are told to redraw only by a separate call of invalidate.
 */
#include "framework/Core.h"

#include <algorithm>
#include <cmath>

#include "framework/Animator.h"
#include "framework/PillarClip.h"
#include "platform/base/Trace.h"
#include "platform/core/Stage.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VESSA_HAVE_BACKTRACE 1
#endif

namespace vessa {

namespace {
std::string pointText(const glimmer::Point& p) { return "(x=" + num(p.x) + ", y=" + num(p.y) + ")"; }
// Sizes come out whole; a product a hair above a whole number is that number.
int ceilWhole(double v) { return int(std::ceil(v - 1e-9)); }
}  // namespace

Core::Core(int width, int height, std::function<void()> finished_init_function)
    : onRescale(std::move(finished_init_function)), designW_(width), designH_(height) {
    Animator::summon();
    added_ = addEventListener(glimmer::ev::AddedToStage, [this](glimmer::Event& e) {
        // The arrival of another object does not count, and the listener goes before init runs, so
        // this path initialises the pillar once.
        if (e.targetObject() != this || isInitiated) return;
        removeEventListener(glimmer::ev::AddedToStage, added_);
        init(designW_, designH_);
    });
}

void Core::init(int bw, int bh) {
    baseGameWidth = bw;
    baseGameHeight = bh;
    if (auto* s = stage()) {
        gameWidth = s->deviceWidth();
        gameHeight = s->deviceHeight();
    }
    zeroPoint = {0, 0};
    computeRatios();
    isInitiated = true;
    glimmer::trace("######## Vessa Core Initialised " + version + " #######");
    glimmer::trace("## RatioX:" + num(ratioX) + "   RationY:" + num(ratioY));
    glimmer::trace("## Base width:" + num(baseGameWidth) + "   Base height:" + num(baseGameHeight));
    glimmer::trace("## Game width:" + num(gameWidth) + "   Game height:" + num(gameHeight));
}

// A design of 800 by 600 on a 1920 by 1080 screen gives ratioX 2.4, ratioY 1.8 and minRatio 1.8. A
// zero design size gives ratio 1 instead of a division by zero. During init, onRescale runs while
// isInitiated is still false.
void Core::computeRatios() {
    maxGameWidth = std::max(gameWidth, baseGameWidth);
    maxGameHeight = std::max(gameHeight, baseGameHeight);
    ratioX = baseGameWidth ? double(gameWidth) / baseGameWidth : 1;
    ratioY = baseGameHeight ? double(gameHeight) / baseGameHeight : 1;
    minRatio = std::min(ratioX, ratioY);
    inverse_minRatio = minRatio != 0 ? 1 / minRatio : 1;
    if (onRescale) onRescale();
}

void Core::correctStageScaleMode() {
    if (!onStage()) return;
    switch (stageMode.scaleMode) {
        case StageScaleMode::NoScale:
            computeRatios();
            break;
        case StageScaleMode::ShowAll: {
            glimmer::trace("### Scale mode SHOW ALL. Correcting ratios");
            const double sw = glimmer::Stage::kWidth, sh = glimmer::Stage::kHeight;
            if (gameWidth <= 0 || gameHeight <= 0) return;
            // The larger ratio makes the area cover the whole stage. For example, a stage of 800
            // by 600 and a screen of 1920 by 1080 give r = 0.5556 and an area of 1067 by 600. A
            // second call then finds r = 1 and changes nothing.
            const double r = std::max(sw / gameWidth, sh / gameHeight);
            gameWidth = ceilWhole(r * gameWidth);
            gameHeight = ceilWhole(r * gameHeight);
            // Comes before computeRatios so that onRescale already sees the new position and
            // zeroPoint.
            correctAlignment(sw, sh);
            glimmer::trace(num(gameWidth) + " <wh> " + num(gameHeight) + " >> " + num(baseGameWidth) + " >> " +
                           num(baseGameHeight));
            computeRatios();
            glimmer::trace("##New: RatioX:" + num(ratioX) + "   RationY:" + num(ratioY));
            break;
        }
        default:
            break;
    }
}

void Core::correctAlignment(double sw, double sh) {
    if (!onStage()) return;
    if (stageMode.align != StageAlign::Centred) return;
    // An area of 1067 by 600 on a stage of 800 by 600 has dx 267, so the pillar moves to x -133.5
    // and zeroPoint.x is 133.5: the stage's left edge in the pillar's coordinates.
    const double dx = gameWidth - sw, dy = gameHeight - sh;
    setPosition(-dx / 2, -dy / 2);
    zeroPoint = {dx / 2, dy / 2};
    glimmer::trace(
        "### Align is undefined. Correcting pillar coordonates (outside pillar items will not be affected). Zero "
        "Point:" +
        pointText(zeroPoint));
}

void Core::invalidate() {
    // Keeps the pillar alive should a listener release its last owner. The pillar must be held by
    // a shared_ptr, or shared_from_this throws.
    auto keep = shared_from_this();
    fireEvent(EVENT_RENDER);
}

std::string Core::printStackTrace() {
    std::string stack;
#ifdef VESSA_HAVE_BACKTRACE
    void* frames[48];
    int n = backtrace(frames, 48);
    if (char** names = backtrace_symbols(frames, n)) {
        // Frame 0 is this function itself, so the list starts at its caller. The names share one
        // allocated block, which a single free releases.
        for (int i = 1; i < n; ++i) stack += std::string("\tat ") + names[i] + "\n";
        free(names);
    }
#endif
    glimmer::trace("----- STRACK TRACE >" + stack);
    return stack;
}

Pillar::Pillar(int width, int height, std::function<void()> onInitFinished) : Core(width, height, std::move(onInitFinished)) {
    coreclip = [] { return std::make_shared<CoreClip>(); };
    baseclip = [](const std::shared_ptr<Core>& p) { return std::make_shared<PillarClip>(p); };
}

}  // namespace vessa
