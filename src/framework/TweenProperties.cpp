/*
 * Maps property names to getter and setter pairs, so tweens can move display objects by name.
 * Reading and writing both look the name up in one table, so a property that can be read can also
 * be written; the tween constructor relies on this when it probes names by reading.
 */
#include "framework/TweenEngine.h"

namespace vessa {

namespace {
struct Accessor {
    const char* name;
    double (*get)(const glimmer::DisplayObject&);
    void (*set)(glimmer::DisplayObject&, double);
};

// A new tweenable property needs only a row here. The lambdas capture nothing, which lets them
// convert to plain function pointers.
constexpr Accessor kAccessors[] = {
    {"x", [](const glimmer::DisplayObject& o) { return o.x(); }, [](glimmer::DisplayObject& o, double v) { o.setX(v); }},
    {"y", [](const glimmer::DisplayObject& o) { return o.y(); }, [](glimmer::DisplayObject& o, double v) { o.setY(v); }},
    {"scaleX", [](const glimmer::DisplayObject& o) { return o.scaleX(); },
     [](glimmer::DisplayObject& o, double v) { o.setScaleX(v); }},
    {"scaleY", [](const glimmer::DisplayObject& o) { return o.scaleY(); },
     [](glimmer::DisplayObject& o, double v) { o.setScaleY(v); }},
    {"alpha", [](const glimmer::DisplayObject& o) { return o.alpha(); },
     [](glimmer::DisplayObject& o, double v) { o.setAlpha(v); }},
    {"rotation", [](const glimmer::DisplayObject& o) { return o.rotation(); },
     [](glimmer::DisplayObject& o, double v) { o.setRotation(v); }},
    {"width", [](const glimmer::DisplayObject& o) { return o.width(); },
     [](glimmer::DisplayObject& o, double v) { o.setWidth(v); }},
    {"height", [](const glimmer::DisplayObject& o) { return o.height(); },
     [](glimmer::DisplayObject& o, double v) { o.setHeight(v); }},
};

// Names match exactly, including case; an unknown one gives null.
const Accessor* find(const std::string& name) {
    for (auto& a : kAccessors)
        if (name == a.name) return &a;
    return nullptr;
}
}  // namespace

// On an unknown name out keeps its earlier value.
bool readProperty(const glimmer::DisplayObject& o, const std::string& name, double& out) {
    auto* a = find(name);
    if (!a) return false;
    out = a->get(o);
    return true;
}

bool writeProperty(glimmer::DisplayObject& o, const std::string& name, double value) {
    auto* a = find(name);
    if (!a) return false;
    a->set(o, value);
    return true;
}

}  // namespace vessa
