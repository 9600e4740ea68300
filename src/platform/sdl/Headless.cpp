#include "platform/sdl/Headless.h"

#include <cstdlib>

#include "platform/core/Runtime.h"
#include "platform/sdl/Options.h"
#include "platform/sdl/Script.h"

namespace glimmer {

void prepareHeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A chosen driver (the disk writer that records what would play) is kept.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void layoutHeadless(Runtime& rt, const Options& o) {
    rt.stage().setDeviceSize(o.screenW.value_or(kHeadlessWidth), o.screenH.value_or(kHeadlessHeight));
}

int runHeadless(Runtime& rt, const ParsedScript* script, const std::string& name) {
    // Start-up work that waits for the first frame gets it, as in a window.
    rt.advanceFrames(1);
    if (!script) return 0;
    ScriptEnv env;
    env.name = name;
    return runScript(rt, *script, env);
}

}  // namespace glimmer
