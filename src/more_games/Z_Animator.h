#pragma once
// The cross-promotion module's own tween engine: the panel's opening, closing and scrolling and
// the interstitial run on it, apart from the framework's engine. It accepts only the options
// that name its tweens' fields.
#include "framework/TweenEngine.h"

struct ModuleTweens {
    static constexpr const char* engineName = "Z_Animator";
    static constexpr const char* tweenName = "Z_AnimationObject";
    static constexpr bool keepsExtraOptions = false;
};

using Z_Animator = vessa::TweenEngine<ModuleTweens>;
using Z_AnimationObject = vessa::Tween<ModuleTweens>;

struct Z_Easing : vessa::EasingCurves {};
