#pragma once
// The app as the program runs it: the real services chosen from the command line and the
// settings, then the root DocumentClass.
#include <memory>

namespace glimmer {
struct Options;
class DisplayObject;
}  // namespace glimmer

// Makes the services (they live for the rest of the process) and the app's root.
std::shared_ptr<glimmer::DisplayObject> makeGlimmerdell(const glimmer::Options& options);

// `--deliver-reminders`: shows what came due while the game was closed, then exits; a click on
// the reminder starts the game as `--opened-from-notification EXTRA`.
int deliverGlimmerdellReminders(const glimmer::Options& options);
