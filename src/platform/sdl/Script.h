#pragma once
// The script driver: steps of input, time, pictures and checks run against a live runtime.
// Headless, time is virtual; in a window, the host runs the real loop between steps.
//
//   std::ifstream in("smoke.script");
//   int rc = runScript(Runtime::get(), in, {.name = "smoke.script"});  // 0 ok, 1 failed, 2 malformed
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace glimmer {

class Runtime;
class Stage;
class DisplayObject;

// A stage point ("640,410") or the tail of an object's path of instance names ("pannel.playBtn").
struct Target {
    bool isPoint = false;
    Point point;
    std::vector<std::string> names;
    std::string text;
};

struct Step {
    enum class Kind {
        Wait, Frames, Tap, Press, Move, Release, Drag, Back, Deactivate, Activate, Shot, Dump,
        ExpectState, ExpectVisible, ExpectHidden, ExpectExists, ExpectMissing, ExpectFrame
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string text;  // the step as written, without comment
    double ms = 0;
    int count = 0;
    Target a, b;
    std::string arg;  // file, or expected state
    bool hasTarget = false;
};

struct ParsedScript {
    std::vector<Step> steps;
    int errorLine = 0;  // first malformed line, 0 when none
    std::string error;
};

ParsedScript parseScript(std::istream& in);
bool parseTarget(const std::string& s, Target& out);

// How time passes between and within steps.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void wait(double ms) = 0;
    virtual void frames(int n) = 0;
    // The app asked to exit, or the window was closed: no more steps.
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

// Display queries of the driver, for its checks and for tests.
std::vector<std::string> pathParts(const DisplayObject& o);
// Every object on the display whose path ends with `names`, depth first in child order.
std::vector<DisplayObject*> objectsWithPath(Stage& stage, const std::vector<std::string>& names);
// It and all its ancestors are visible.
bool shownOnDisplay(const DisplayObject& o);
// The topmost shown object of those, or null.
DisplayObject* topmostShown(Stage& stage, const std::vector<std::string>& names);
// One line per object, depth first in child order.
void dumpDisplay(Stage& stage, std::ostream& out);

}  // namespace glimmer
