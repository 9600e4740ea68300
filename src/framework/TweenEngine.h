#pragma once
// The frame-driven tween engine of the framework and of the cross-promotion module. Each copy
// (a `Copy` tag) is its own engine: one instance per runtime, its own running set and its own
// per-frame step, registered only while something runs. Values move in quanta of a thousandth
// of the distance; durations and delays are whole milliseconds of the runtime's clock.
//
//   auto t = Animator::main()->add(clip, 500, {{"alpha", 0.8}},
//                                  {{"ease", Easing::easeIn}, {"endFunction", [w] { ... }}});
//
// A tween holds its object weakly: once the object is gone, or has left the display after
// being on it, the tween stops without touching it again (no end value, no end function).
// Callbacks run inside the step and may enlist, kill or pause any tween, this one included.
#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Display.h"

namespace vessa {

using Params = std::vector<std::any>;
using EndFunction = std::function<void(const Params&)>;
// (start value, elapsed ms, duration, ratio value, factor) -> the property's value.
using EaseFn = double (*)(double start, int64_t dt, double duration, double ratio, int factor);

// The six curves; each returns start + int(q * factor) * ratio for its progress q.
struct EasingCurves {
    static double normal(double start, int64_t dt, double duration, double ratio, int factor);
    static double easeIn(double start, int64_t dt, double duration, double ratio, int factor);
    static double easeOut(double start, int64_t dt, double duration, double ratio, int factor);
    static double easeInOut(double start, int64_t dt, double duration, double ratio, int factor);
    static double elasticOut(double start, int64_t dt, double duration, double ratio, int factor);
    static double strongElasticOut(double start, int64_t dt, double duration, double ratio, int factor);
    // The quantised step shared by the curves.
    static double quantised(double start, double q, double ratio, int factor);
};

// The display properties a tween can move, by name.
bool readProperty(const glimmer::DisplayObject& o, const std::string& name, double& out);
bool writeProperty(glimmer::DisplayObject& o, const std::string& name, double value);

template <class Copy>
class TweenEngine;
template <class Copy>
class Tween;

// One named value of a tween's options. Numbers, texts, curves, callbacks, parameter lists and
// links convert on their own; anything else is kept as it is.
template <class Copy>
class TweenOption {
public:
    using TweenPtr = std::shared_ptr<Tween<Copy>>;

    TweenOption(bool v) : value_(v) {}
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    TweenOption(T v) : value_(double(v)) {}
    TweenOption(const char* s) : value_(std::string(s)) {}
    TweenOption(std::string s) : value_(std::move(s)) {}
    TweenOption(EaseFn f) : value_(f) {}
    TweenOption(TweenPtr t) : value_(std::vector<TweenPtr>{std::move(t)}) {}
    TweenOption(std::vector<TweenPtr> list) : value_(std::move(list)) {}
    TweenOption(Params p) : value_(std::move(p)) {}
    template <class F>
        requires(std::invocable<F&> && !std::is_convertible_v<F, EaseFn>)
    TweenOption(F f) : value_(std::function<void()>(std::move(f))) {}
    template <class F>
        requires(std::invocable<F&, const Params&> && !std::invocable<F&> && !std::is_convertible_v<F, EaseFn>)
    TweenOption(F f) : value_(EndFunction(std::move(f))) {}
    TweenOption(std::any a) : value_(std::move(a)) {}

    const std::any& value() const { return value_; }

private:
    std::any value_;
};

template <class Copy>
class Tween : public std::enable_shared_from_this<Tween<Copy>> {
public:
    using Engine = TweenEngine<Copy>;
    using Ptr = std::shared_ptr<Tween>;
    using Properties = std::map<std::string, double>;
    using Options = std::vector<std::pair<std::string, TweenOption<Copy>>>;

    Tween(const glimmer::DisplayPtr& object, int64_t animationTime, Properties targetProperties, Options options = {});

    std::weak_ptr<glimmer::DisplayObject> object;
    Properties targetProperties;
    Properties initialProperties;
    Properties ratioData;
    int64_t animationTime = 0;
    int64_t timeStarted = 0;
    bool hasStarted = false;
    bool active = false;
    bool isPaused = false;
    int64_t timePaused = 0;
    std::weak_ptr<Engine> animator;
    double ratioGrow = 0.001;
    int ratioSize = 1000;
    EaseFn ease = EasingCurves::normal;
    std::function<void()> onFrame;
    EndFunction endFunction;
    Params endParameters;
    int64_t delay = 0;
    int64_t $delay = 0;
    int64_t lastTime = 0;
    std::vector<Ptr> link;
    std::string id;
    int64_t mininumDt = 20;
    // Options that name no field (kept only by copies that keep extras).
    std::map<std::string, std::any> extras;

    const std::any* extra(const std::string& name) const;

    Ptr enlist(Engine& engine);
    void compute(int64_t time);
    void doStep(int64_t dt);
    bool checkDelay(int64_t time);
    void lastCompute();
    void triggerEnd();
    void kill(bool doEndFunction = false, bool doLink = false);
    void pause();
    void resume();
    void reset();

private:
    friend Engine;
    void applyOption(const std::string& name, const std::any& value);
    // The object while it may still be moved; stops the tween for good when it may not.
    glimmer::DisplayPtr target();
    void abandon();
    bool seenOnStage_ = false;
    bool listed_ = false;  // in its engine's running set
};

template <class Copy>
class TweenEngine : public glimmer::Container {
public:
    using TweenT = Tween<Copy>;
    using Ptr = typename TweenT::Ptr;
    using Properties = typename TweenT::Properties;
    using Options = typename TweenT::Options;

    // The engine of this copy for the current runtime, made on first use.
    static TweenEngine* summon();
    static TweenEngine* main() { return summon(); }
    // The engine is not replaceable: the attempt changes nothing and is traced.
    static void setMain(const void* other);

    Ptr add(const glimmer::DisplayPtr& object, int64_t time, Properties properties, Options options = {});
    Ptr create(const glimmer::DisplayPtr& object, int64_t time, Properties properties, Options options = {});
    Ptr enlist(const Ptr& tween);
    // Out of the running set, then its links start.
    void remove(const Ptr& tween);
    // Out of the running set only.
    void removeAnimation(const Ptr& tween);
    void pause(const Ptr& tween);
    void resume(const Ptr& tween);
    int getAnimationsNumber() const { return animationList_size; }
    bool isPausedHere(const TweenT* tween) const;

    int animationList_size = 0;
    bool traceOn = false;
    int k = 0;
    void tracer(const std::string& msg) const;
    bool traceAt(int limit);

    // Drawn never; exists for the per-frame event.
    glimmer::Rect localBounds() const override { return {}; }
    bool hitLocal(double, double) const override { return false; }

private:
    friend TweenT;
    void step();
    void add_(const Ptr& tween);
    bool take(TweenT* tween);
    void startLinks(const Ptr& tween);
    void frameOn();
    void frameOff();

    std::vector<Ptr> running_;
    std::vector<Ptr> paused_;
    glimmer::ListenerId frame_ = 0;
};

}  // namespace vessa

#include "framework/TweenEngineImpl.h"
