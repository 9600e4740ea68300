/*
 * Turns the command line into an Options value, supplies the help and version texts, and locates
 * the asset pack. Parsing runs left to right and stops at the first bad argument with a one-line
 * reason, so a caller gets either a complete set of options or none. Nothing is started or opened
 * while parsing; runMain acts on the result and later passes it to findAssetPack.
 */
#include "platform/sdl/Options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/services/Settings.h"

namespace glimmer {

namespace {
// Succeeds only if the whole string is a number: "12x", " 12", "+12" and values beyond 64 bits all
// fail. The output counts only when this returns true, since "12x" still stores 12 before failing.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also accepts "inf" and "nan", so the finite check is what keeps them out.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

// Splits at the first x of either case. "1280x820" gives 1280 and 820, while "10x20x30" fails
// because "20x30" is not a number. The outputs are written only on success.
bool parseScreenSize(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(s.substr(0, x), a) || !parseUnsigned(s.substr(x + 1), b)) return false;
    // The upper bound also keeps the narrowing to int below from losing anything.
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = int(a), h = int(b);
    return true;
}

// When an option is repeated the last one wins, except --set, whose entries add up in the order
// given.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    // Lets each branch report and leave in one return; the caller may pass null for the error.
    auto fail = [&](std::string why) -> std::optional<Options> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        // --name=value is the same as --name value.
        if (a.rfind("--", 0) == 0) {
            // Cuts at the first equals sign only, so --set=volume=3 becomes the option --set with
            // the value "volume=3".
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
        }
        // Yields the inline value if there is one, otherwise consumes the next argument by
        // advancing the loop index. That argument is taken whatever it looks like: "--script
        // --demo" names a file called --demo. It fails only when no argument is left, so callers
        // that need a non-empty value test for that themselves.
        auto take = [&](std::string& into) -> bool {
            if (inlineValue) {
                into = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // True when nothing was attached with an equals sign, which is how "--mute=1" gets refused
        // instead of being read as plain --mute.
        auto flag = [&]() { return !inlineValue; };
        std::string v;
        if (a == "--help" || a == "-h") {
            if (!flag()) return fail(a + " takes no value");
            o.help = true;
        } else if (a == "--version") {
            if (!flag()) return fail(a + " takes no value");
            o.version = true;
        } else if (a == "--fullscreen" || a == "--window") {
            if (!flag()) return fail(a + " takes no value");
            // Stays unset when neither option is given, which lets runMain choose by whether a
            // screen size was passed.
            o.fullscreen = a == "--fullscreen";
        } else if (a == "--mute") {
            if (!flag()) return fail(a + " takes no value");
            o.mute = true;
        } else if (a == "--deliver-reminders") {
            if (!flag()) return fail(a + " takes no value");
            o.deliverReminders = true;
        } else if (a == "--headless") {
            if (!flag()) return fail(a + " takes no value");
            o.headless = true;
        } else if (a == "--demo") {
            if (!flag()) return fail(a + " takes no value");
            o.demo = true;
        } else if (a == "--script") {
            if (!take(o.script) || o.script.empty()) return fail("--script needs a FILE");
        } else if (a == "--screen") {
            int w = 0, h = 0;
            if (!take(v) || !parseScreenSize(v, w, h)) return fail("--screen needs WxH in pixels, e.g. 1280x820");
            // The two are set together, and runMain relies on that: it tests only the width before
            // reading both.
            o.screenW = w, o.screenH = h;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!take(v) || !parseUnsigned(v, s)) return fail("--seed needs a whole number");
            // Stored only when given, so a seed of 0 remains distinct from no seed at all.
            o.seed = s;
        } else if (a == "--fps") {
            double f = 0;
            if (!take(v) || !parseNumber(v, f) || f < 1 || f > 240) return fail("--fps needs a number from 1 to 240");
            o.fps = f;
        } else if (a == "--data-dir") {
            if (!take(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a DIR");
        } else if (a == "--documents-dir") {
            if (!take(o.documentsDir) || o.documentsDir.empty()) return fail("--documents-dir needs a DIR");
        } else if (a == "--trace") {
            if (!take(o.traceFile) || o.traceFile.empty()) return fail("--trace needs a FILE");
        } else if (a == "--gallery") {
            if (!take(o.galleryDir) || o.galleryDir.empty()) return fail("--gallery needs a DIR");
        } else if (a == "--assets") {
            if (!take(o.assetsDir) || o.assetsDir.empty()) return fail("--assets needs a DIR");
        } else if (a == "--set") {
            // The search for an equals sign runs first and fails on an empty string, so front()
            // has a character to read. The key must not be empty, but "key=" gets past this test.
            if (!take(v) || v.find('=') == std::string::npos || v.front() == '=')
                return fail("--set needs key=value");
            // checkOverride returns the reason for a refusal, and an empty string lets the setting
            // through. Checking here turns a bad override into a usage error before the run
            // begins.
            if (std::string why = checkOverride(v); !why.empty()) return fail("--set " + v + ": " + why);
            o.sets.push_back(v);
        } else if (a == "--opened-from-notification") {
            // Unlike the file and folder options, an empty value is accepted here.
            if (!take(v)) return fail("--opened-from-notification needs a value");
            o.openedFromNotification = v;
        } else {
            // Quotes the argument as typed, including any =value part that was cut from a. The
            // index still points at it because no value has been taken.
            return fail("unknown option " + args[i]);
        }
    }
    return o;
}

// Skips argv[0], the program's name, so the list holds only real arguments.
std::optional<Options> parseOptions(int argc, char** argv, std::string* error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args, error);
}

// Printed exactly as laid out, line breaks included. The option names, ranges and defaults are
// repeated here by hand, so a change in parseOptions or in the headless screen size needs the same
// change in this text.
std::string usageText() {
    return R"(usage: glimmerdell [options]

  --help                      this text
  --version                   the version, then exit
  --fullscreen                start full screen (the default); F11 switches at any time
  --window                    start in a window
  --mute                      start with sound and music off
  --headless                  no window and no audio device; runs the script, then exits
  --script FILE               run the steps of FILE, then exit (in a window too): 0 when all
                              hold, 1 when a step fails, 2 when a line is malformed
  --screen WxH                device screen in pixels (headless default 1280x820; in a window,
                              a resizable window of that size instead of full screen)
  --seed N                    seed of the random source
  --fps N                     display frames per second (1 to 240; default: the frameRate
                              setting, else 60)
  --data-dir DIR              where the stores and the app state live
  --documents-dir DIR         where saved pictures go
  --trace FILE                write the JSON-lines trace to FILE
  --gallery DIR               render every library symbol and frame to PNG sheets in DIR
  --assets DIR                the asset pack (default: next to the executable)
  --set key=value             override a setting (repeatable)
  --opened-from-notification EXTRA
                              start as if a reminder with this extra was tapped
  --deliver-reminders         show the reminders that are due as desktop notifications, then
                              exit without a window (run by the installed timer)
  --demo                      show the runtime's demo scene

script steps, one per line (# starts a comment):
  wait MS | frames N | tap T | press T | move T | release T | drag T1 T2 [MS]
  back | deactivate | activate | shot FILE | dump [FILE]
  expect state VALUE | expect visible|hidden|exists|missing PATH | expect frame PATH N
  a target T is X,Y in stage units or a dotted path of instance names (pannel.playBtn)
)";
}

#ifndef GLIMMER_VERSION
#error "GLIMMER_VERSION comes from the project version in CMakeLists.txt"
#endif
std::string versionText() { return std::string("glimmerdell ") + GLIMMER_VERSION + "\n"; }

// Returns the first candidate folder that holds a manifest.json, or an empty string. Each folder
// examined is added to tried, up to and including the one that matches, so that the caller can say
// where it looked.
std::string findAssetPack(const Options& o, const std::string& exeDir, std::vector<std::string>* tried) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    // A folder given by the user replaces the default places: if it holds no pack, the search does
    // not fall back on them.
    if (!o.assetsDir.empty()) {
        candidates.push_back(o.assetsDir);
    } else if (!exeDir.empty()) {
        candidates.push_back((fs::path(exeDir) / "assets").string());
        // The layout of an installed program, with the executable in bin and its data in share
        // under the same prefix. The ".." is folded away in the returned path.
        candidates.push_back((fs::path(exeDir) / ".." / "share" / "glimmerdell" / "assets").string());
    }
    for (auto& c : candidates) {
        if (tried) tried->push_back(c);
        // With an error code passed in, a folder that cannot be examined counts as having no
        // manifest instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(fs::path(c) / "manifest.json", ec)) return fs::path(c).lexically_normal().string();
    }
    return {};
}

}  // namespace glimmer
