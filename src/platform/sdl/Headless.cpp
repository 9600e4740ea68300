#include "platform/sdl/Headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Trace.h"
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
    int w = o.screenW.value_or(kHeadlessWidth), h = o.screenH.value_or(kHeadlessHeight);
    if (w > kHeadlessMaxSide || h > kHeadlessMaxSide) {
        const double k = double(kHeadlessMaxSide) / std::max(w, h);
        const int fw = std::max(1, int(w * k)), fh = std::max(1, int(h * k));
        const std::string line = "headless screen " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
                                 std::to_string(kHeadlessMaxSide) + " on a side, laid out at " + std::to_string(fw) +
                                 "x" + std::to_string(fh);
        std::fprintf(stderr, "glimmerdell: %s\n", line.c_str());
        trace(line);
        w = fw, h = fh;
    }
    rt.stage().setDeviceSize(w, h);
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
