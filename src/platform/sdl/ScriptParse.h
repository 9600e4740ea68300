#pragma once
// The script language read into steps, before anything runs: a malformed line is an error with
// its line number, and nothing of the script runs.
//
//   std::istringstream in("frames 1\ntap pannel.playBtn\nwait 500\n");
//   ParsedScript ps = parseScript(in);
//   if (ps.errorLine) report(ps.errorLine, ps.error);
//
// Blanks are spaces, tabs, form feeds, vertical tabs and carriage returns, the same in every
// step, so a script written with Windows line endings reads as it does on Linux. Times and
// counts are bounded by a day of virtual time, so no step can run for ever.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace glimmer {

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

// The longest wait or drag, and the most frames of one step: a day at the highest frame rate.
inline constexpr double kMaxStepMs = 24.0 * 60 * 60 * 1000;
inline constexpr int kMaxStepFrames = 24 * 60 * 60 * 240;

ParsedScript parseScript(std::istream& in);
bool parseTarget(const std::string& s, Target& out);

}  // namespace glimmer
