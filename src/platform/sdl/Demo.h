#pragma once
// A scene that shows the runtime at work: pictures that move, fade and turn, text, a tween
// that loops, and a button whose taps are counted. Library pictures when the pack has them,
// vector shapes otherwise.
//
// Named parts (for scripts): demo.background, demo.title, demo.pictures.pic1..pic6,
// demo.spinner, demo.button, demo.counter.
#include <memory>

#include "platform/core/Display.h"

namespace glimmer {

class Runtime;

ContainerPtr makeDemoScene(Runtime& rt);

}  // namespace glimmer
