#pragma once
// Headless runs: no window and no audio device, a device screen of the given size, virtual
// time, and the script's steps.
#include <string>

namespace glimmer {

class Runtime;
struct Options;
struct ParsedScript;

inline constexpr int kHeadlessWidth = 1280, kHeadlessHeight = 820;

// Before SDL_Init: the dummy video driver, and no sound device unless one was asked for.
void prepareHeadlessEnvironment();
// The stage's device size from --screen, else the headless default.
void layoutHeadless(Runtime& rt, const Options& o);
// The script if there is one (null: none), with its messages prefixed by `name`; the exit code.
int runHeadless(Runtime& rt, const ParsedScript* script, const std::string& name);

}  // namespace glimmer
