#pragma once
// The command line of glimmerdell, parsed once and handed to the app, which reads the folders,
// the settings overrides and the notification extra from here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glimmer {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    std::string script;        // steps to run, in a window or headless
    std::optional<int> screenW, screenH;
    std::optional<bool> fullscreen;  // --fullscreen / --window; unset: full screen unless --screen
    bool mute = false;               // start with sound and music off
    bool deliverReminders = false;   // show the reminders that are due, then exit (no window)
    std::optional<uint64_t> seed;
    std::optional<double> fps;
    std::string dataDir;       // stores and app state; empty: the platform's own folder
    std::string documentsDir;  // empty: the desktop's documents folder
    std::string traceFile;
    std::string galleryDir;
    std::string assetsDir;     // empty: found next to the executable
    std::vector<std::string> sets;  // "key=value" settings overrides, in order
    std::optional<std::string> openedFromNotification;
};

// Parses argv[1..]; on a bad command line returns nothing and says why in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
std::optional<Options> parseOptions(int argc, char** argv, std::string* error);

// "1280x820" as width and height, both at least 1.
bool parseScreenSize(const std::string& s, int& w, int& h);

// The --help text.
std::string usageText();
// "glimmerdell 0.1.0", the one version of the build.
std::string versionText();

// Where the asset pack is: --assets, else <exe dir>/assets, else <exe dir>/../share/glimmerdell/assets.
// Empty when none of them holds a manifest.
std::string findAssetPack(const Options& o, const std::string& exeDir, std::vector<std::string>* tried = nullptr);

}  // namespace glimmer
