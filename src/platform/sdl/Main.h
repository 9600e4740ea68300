#pragma once
// The program around the runtime: the command line, the window loop, the headless driver,
// the gallery and the demo. The app plugs in through the hooks below before runMain.
//
//   int main(int argc, char** argv) {
//       glimmer::setAppFactory([](const glimmer::Options& o) { return glimmer::make<DocumentClass>(o); });
//       return glimmer::runMain(argc, argv);
//   }
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/Options.h"

namespace glimmer {

class DisplayObject;

// Builds the app's root once the runtime, the library and the stage exist; the root is added
// to the stage. Without a factory the demo scene runs.
using AppFactory = std::function<std::shared_ptr<DisplayObject>(const Options&)>;
void setAppFactory(AppFactory f);
bool hasAppFactory();

// The app's mode without a window (`--deliver-reminders`): runs instead of everything else and
// gives the exit code. Without one the mode says it is not available.
using DeliveryMode = std::function<int(const Options&)>;
void setDeliveryMode(DeliveryMode f);

// The navigation state as the app knows it, read by `expect state`. The app records its own
// state changes in the trace ({"kind":"state","value":…}).
using StateProvider = std::function<std::string()>;
void setStateProvider(StateProvider p);
// The app's state, or "" when no provider is set.
std::string appState();

// Service work that needs the loop even when nothing moves (network completions, sounds that
// end): `pump` runs every frame; `wakeWithinMs` tells the idle window how long it may sleep
// (negative: as long as it likes). Gone with its owner.
struct FramePump {
    std::function<void()> pump;
    std::function<double()> wakeWithinMs;
};
void addFramePump(std::weak_ptr<void> owner, FramePump p);
// Runs the live pumps (the runtime calls this each frame once runMain set it up).
void runFramePumps();
// The shortest sleep any live pump allows, or negative.
double framePumpWakeMs();

// The options of the current run (valid inside runMain).
const Options& currentOptions();

int runMain(int argc, char** argv);

}  // namespace glimmer
