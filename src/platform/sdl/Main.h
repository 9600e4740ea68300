#pragma once
namespace glimmer {
// The command line of the game: window or headless, scripts, gallery.
int runMain(int argc, char** argv);
}
