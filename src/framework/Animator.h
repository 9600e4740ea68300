#pragma once
// The framework's tween engine (its overlay fades run on it). Options that name no field of a
// tween are kept on it as extra values.
#include "framework/TweenEngine.h"

namespace vessa {

struct FrameworkTweens {
    static constexpr const char* engineName = "Animator";
    static constexpr const char* tweenName = "AnimationObject";
    static constexpr bool keepsExtraOptions = true;
};

using Animator = TweenEngine<FrameworkTweens>;
using AnimationObject = Tween<FrameworkTweens>;

struct Easing : EasingCurves {};

}  // namespace vessa
