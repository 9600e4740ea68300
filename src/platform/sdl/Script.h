#pragma once
// The script driver: steps of input, time, pictures and checks run against a live runtime.
// Headless, time is virtual; in a window, the host runs the real loop between steps.
//
//   std::ifstream in("smoke.script");
//   int rc = runScript(Runtime::get(), in, {.name = "smoke.script"});  // 0 ok, 1 failed, 2 malformed
//
// A stop signal (SIGTERM, SIGINT) ends a headless run between frames, even inside a long wait;
// the exit code is then 128 plus the signal's number.
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/sdl/DisplayQueries.h"
#include "platform/sdl/ScriptParse.h"

namespace glimmer {

class Runtime;

// How time passes between and within steps.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void wait(double ms) = 0;
    virtual void frames(int n) = 0;
    // The app asked to exit, the window was closed, or a stop signal came: no more steps.
    virtual bool stopped() = 0;
};

struct ScriptEnv {
    std::string name = "script";        // prefix of messages: "name:LINE: ..."
    ScriptHost* host = nullptr;         // null: the runtime's virtual time
    std::ostream* out = nullptr;        // `dump` without a file; null: stdout
    std::ostream* err = nullptr;        // failures; null: stderr
    std::function<std::string()> state; // null: the app's state hook
};

// Parses the whole script first (a malformed line runs nothing), then runs it.
int runScript(Runtime& rt, std::istream& in, const ScriptEnv& env = {});
int runScript(Runtime& rt, const ParsedScript& script, const ScriptEnv& env = {});

// SIGTERM and SIGINT set a flag that headless runs check between frames (a window hears them
// from SDL as a quit). Installed by the program; the flag is also set by hand in tests.
void catchStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
void setStopSignal(int sig);

}  // namespace glimmer
