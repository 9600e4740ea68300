#pragma once
// Headless runs: no window and no audio device, a device screen of the given size, virtual
// time, and the script's steps.
#include <string>

namespace glimmer {

class Runtime;
struct Options;
struct ParsedScript;

inline constexpr int kHeadlessWidth = 1280, kHeadlessHeight = 820;
// The longest side of a headless screen. Store screenshots (at most 2752 px on a side today) and
// 4K screens fit; a larger screen keeps its shape at this size, since every full-screen picture
// and capture costs width x height x 4 bytes (16384 x 16384 would be 1 GB each).
inline constexpr int kHeadlessMaxSide = 4096;

// Before SDL_Init: the dummy video driver, and no sound device unless one was asked for.
void prepareHeadlessEnvironment();
// The stage's device size from --screen (within kHeadlessMaxSide, with one line on stderr and in
// the trace when it had to shrink), else the headless default.
void layoutHeadless(Runtime& rt, const Options& o);
// The script if there is one (null: none), with its messages prefixed by `name`; the exit code.
int runHeadless(Runtime& rt, const ParsedScript* script, const std::string& name);

}  // namespace glimmer
