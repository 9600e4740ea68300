/*
 * Runs the built glimmerdell program as a child process and judges it from outside, by its exit
 * code, its printed text and the files it leaves behind. Most tests write a script or settings
 * file, call run(), then read `output` and whatever landed in `dir`. Relative names such as
 * t.jsonl work on both sides because the command changes into `dir` before the program starts.
 * `output` holds only the latest run, so its checks must come before the next call. The stop
 * signal test forks for itself, since it needs the process id while the program is still running.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramFixture.h"

namespace {

namespace fs = std::filesystem;

class Binary : public drivertest::ProgramTest {
protected:
    Binary() : ProgramTest("bin") {}
    // The file is steps.script on every call, so a later script replaces the earlier one; the
    // expected messages below rely on that name.
    std::string script(const std::string& text) { return writeScript(text); }
    int run(const std::string& args, const std::string& env = "") { return runProgram(args, env); }
};

// The second argument lands right after `env` in the command line, so the -u options unset those
// variables for the child alone.
TEST_F(Binary, HelpNeedsNoDisplay) {
    EXPECT_EQ(run("--help", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 0);
    EXPECT_NE(output.find("usage: glimmerdell [options]"), std::string::npos) << output;
}

TEST_F(Binary, AWindowWithoutADisplaySaysHowToRunHeadless) {
    // The second set also drops XDG_RUNTIME_DIR, where a Wayland client looks for its default
    // socket even when WAYLAND_DISPLAY is unset.
    for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR"}) {
        EXPECT_EQ(run("--demo", env), 1);
        // rfind with position 0 can match only at the very start, so anything printed before the
        // message fails the check.
        EXPECT_EQ(output.rfind("glimmerdell: no display available", 0), 0u) << output;
        EXPECT_NE(output.find("--headless --script FILE"), std::string::npos) << output;
        // One line, whatever the drivers SDL tried on the way.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

TEST_F(Binary, VersionComesFromTheBuild) {
    EXPECT_EQ(run("--version", "-u DISPLAY -u WAYLAND_DISPLAY"), 0);
    // Compares the whole output, so a stray warning on either stream fails it as well as a wrong
    // version.
    EXPECT_EQ(output, std::string("glimmerdell ") + GLIMMER_VERSION + "\n");
}

// The order of precedence is --fps or --set over the settings file, and the file over the default
// of 60. A rate of 999 in the file gives 60, the same as having no file.
TEST_F(Binary, TheFrameRateComesFromTheSettingsUnlessFpsIsGiven) {
    struct Case {
        const char* settingsFile;  // nullptr: none
        const char* args;
        double fps;
    };
    const Case cases[] = {
        {nullptr, "", 60},
        {R"({"frameRate": 24})", "", 24},
        {R"({"frameRate": 24})", "--set frameRate=30", 30},
        {R"({"frameRate": 24})", "--fps 50", 50},
        {R"({"frameRate": 999})", "", 60},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.settingsFile ? c.settingsFile : "no file") + " " + c.args);
        // Each case starts from an empty config folder, so settings left by the case before cannot
        // decide its rate.
        fs::remove_all(dir / "config");
        fs::create_directories(dir / "config" / "glimmerdell");
        if (c.settingsFile) std::ofstream(dir / "config" / "glimmerdell" / "settings.json") << c.settingsFile;
        ASSERT_EQ(run(std::string("--headless --data-dir data --documents-dir docs --trace t.jsonl ") + c.args), 0) << output;
        std::ifstream trace(dir / "t.jsonl");
        std::string line, found;
        // Keeps the last frameRate line, the one in force when the run ended. With no such line
        // `found` stays empty and the check below fails.
        while (std::getline(trace, line))
            if (line.find("\"kind\":\"frameRate\"") != std::string::npos) found = line;
        // Fixed notation with one decimal turns 24 into "fps":24.0, the form looked for in the
        // trace; the decimal also keeps 24 from matching 240.
        std::ostringstream want;
        want << "\"fps\":" << std::fixed;
        want.precision(1);
        want << c.fps;
        EXPECT_NE(found.find(want.str()), std::string::npos) << found;
    }
}

// Unusable settings are not fatal: the run still exits with 0 and reports the problem in a single
// line.
TEST_F(Binary, ASettingsFileThatCannotBeUsedSaysSoOnStderr) {
    fs::create_directories(dir / "config" / "glimmerdell");
    std::ofstream(dir / "config" / "glimmerdell" / "settings.json") << "{ not json";
    ASSERT_EQ(run("--headless --data-dir data --documents-dir docs"), 0) << output;
    EXPECT_EQ(output.rfind("glimmerdell: settings file ", 0), 0u) << output;
    EXPECT_NE(output.find("ignored ("), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

    fs::remove(dir / "config" / "glimmerdell" / "settings.json");
    // The file has to be removed first, because create_directories cannot put a folder where a
    // regular file stands.
    fs::create_directories(dir / "config" / "glimmerdell" / "settings.json");  // a folder, not a file
    ASSERT_EQ(run("--headless --data-dir data --documents-dir docs"), 0) << output;
    EXPECT_NE(output.find("cannot be read"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST_F(Binary, AHeadlessScriptPassesShootsAndTraces) {
    std::string s = script(
        "frames 1\n"
        "tap demo.button\n"
        "expect visible demo.counter\n"
        "wait 100\n"
        "shot shots/one.png\n"
        "dump tree.txt\n");
    EXPECT_EQ(run("--headless --demo --screen 800x600 --seed 7 --trace t.jsonl --script " + s), 0) << output;
    // Nothing here creates the shots folder, so this also shows that the shot step makes missing
    // parent folders.
    SDL_Surface* png = IMG_Load((dir / "shots" / "one.png").string().c_str());
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 800);
    EXPECT_EQ(png->h, 600);
    SDL_FreeSurface(png);
    std::ifstream tree(dir / "tree.txt");
    std::stringstream t;
    t << tree.rdbuf();
    // The newline before and the space after pin the match to a whole name at the start of a line,
    // so a longer name that merely contains demo.button does not count.
    EXPECT_NE(t.str().find("\ndemo.button "), std::string::npos) << t.str();
    std::ifstream trace(dir / "t.jsonl");
    std::string line;
    int steps = 0;
    bool seeded = false;
    while (std::getline(trace, line)) {
        if (line.find("\"kind\":\"step\"") != std::string::npos) ++steps;
        if (line.find("\"kind\":\"start\"") != std::string::npos && line.find("\"seed\":7") != std::string::npos)
            seeded = true;
    }
    // One trace line per script step: frames, tap, expect, wait, shot and dump.
    EXPECT_EQ(steps, 6);
    EXPECT_TRUE(seeded);
}

TEST_F(Binary, ExitCodesTellPassFailAndMalformed) {
    struct Case {
        const char* steps;
        int code;
        const char* says;
    } cases[] = {
        {"wait 10\nexpect exists demo.button\n", 0, ""},
        {"wait 10\n# note\nexpect missing demo.button\n", 1, "steps.script:3: expect missing demo.button: on the display"},
        {"wait 10\ntap demo.nope\n", 1, "steps.script:2: tap demo.nope: no object demo.nope"},
        {"wait 10\nwiggle\n", 2, "steps.script:2: unknown step 'wiggle'"},
    };
    for (auto& c : cases) {
        std::string s = script(c.steps);
        EXPECT_EQ(run("--headless --demo --script " + s), c.code) << c.steps << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    EXPECT_EQ(run("--headless --script " + (dir / "absent.script").string()), 2);
    EXPECT_NE(output.find("cannot read the script"), std::string::npos) << output;
}

TEST_F(Binary, TheCommandLineRefusesWhatItCannotHonourWithOneLine) {
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--headless --set nosuchkey=1", "unknown key nosuchkey"},
        {"--headless --set frameRate=abc", "frameRate has the wrong type"},
        {"--headless --set frameRate=0", "frameRate out of range"},
        {"--headless --script " + dir.string(), "it is a folder"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.args << ": " << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_LE(std::count(output.begin(), output.end(), '\n'), 2) << output;
    }
}

TEST_F(Binary, AStopSignalEndsAHeadlessRunInsideALongWait) {
    // With two waits, a signal that merely cut the first one short would leave the run stuck in
    // the second.
    std::string s = script("wait 86400000\nwait 86400000\n");
    // `exec` replaces the shell with env, which in turn becomes the program, so the pid from
    // fork() is the program's own and the signal reaches it directly.
    std::string cmd = "cd '" + dir.string() + "' && exec env XDG_CONFIG_HOME='" + (dir / "config").string() +
                      "' SDL_AUDIODRIVER=dummy '" + exe + "' --headless --demo --trace t.jsonl --script " + s + " 2>/dev/null";
    // The signal goes once the first wait has begun, however slow the machine.
    auto waiting = [&] {
        // A trace that does not exist yet reads as empty, which simply means not waiting yet.
        std::ifstream trace(dir / "t.jsonl");
        std::string all((std::istreambuf_iterator<char>(trace)), {});
        return all.find("\"kind\":\"step\"") != std::string::npos;
    };
    for (int sig : {SIGTERM, SIGINT}) {
        // The trace of the SIGTERM round would make waiting() true at once, and SIGINT would go
        // out before the new run had begun its wait.
        fs::remove(dir / "t.jsonl");
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            // _exit leaves without running the test process's exit handlers or flushing its copied
            // buffers; 127 cannot be mistaken for the expected codes.
            _exit(127);
        }
        // Polls every 50 ms for at most 600 rounds, about 30 seconds, then sends the signal
        // regardless.
        for (int i = 0; i < 600 && !waiting(); ++i) ::usleep(50 * 1000);
        auto sent = std::chrono::steady_clock::now();
        ::kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal rather than ending the run";
        // The shell's convention for signals: 143 for SIGTERM (15) and 130 for SIGINT (2).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_LT(took, 10.0);
    }
}

TEST_F(Binary, AWindowLargerThanTheDisplayIsCappedToIt) {
    // SDL's dummy display is 1024x768; a window that fits keeps its size, a larger one its shape.
    const struct {
        const char* screen;
        // Both sides shrink by the same factor, the one the tighter side needs: 16384x1024 is cut
        // by 16 to fit the width, giving 1024x64, while 16384x16384 is bound by the height and
        // gives 768x768.
        int w, h;
    } cases[] = {{"4096x3072", 1024, 768}, {"16384x16384", 768, 768}, {"16384x1024", 1024, 64}, {"800x600", 800, 600}};
    for (auto& c : cases) {
        std::string s = script("frames 1\n");
        EXPECT_EQ(run(std::string("--demo --screen ") + c.screen + " --trace t.jsonl --script " + s,
                      "SDL_VIDEODRIVER=dummy"),
                  0)
            << output;
        std::ifstream trace(dir / "t.jsonl");
        std::string line;
        // The size checks run only on an open event, so without this flag a trace lacking one
        // would pass.
        bool opened = false;
        while (std::getline(trace, line)) {
            if (line.find("\"event\":\"open\"") == std::string::npos) continue;
            opened = true;
            auto number = [&](const std::string& key) {
                size_t at = line.find("\"" + key + "\":");
                // The 3 covers the two quotes and the colon around the key; atoi then stops at the
                // first character that is not a digit. A missing key gives -1, which no expected
                // size equals.
                return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
            };
            EXPECT_EQ(number("w"), c.w) << c.screen << ": " << line;
            EXPECT_EQ(number("h"), c.h) << c.screen << ": " << line;
        }
        EXPECT_TRUE(opened) << c.screen;
    }
}

// The limit is 4096 on the longer side, so 16384x8192 is divided by 4 to 4096x2048. Exactly 4096
// is still within it and must not bring up the message.
TEST_F(Binary, AHeadlessScreenIsBoundedAndKeepsItsShape) {
    const struct {
        const char* screen;
        int w, h;
        bool said;
    } cases[] = {{"16384x16384", 4096, 4096, true}, {"16384x8192", 4096, 2048, true}, {"2752x2064", 2752, 2064, false},
                 {"4096x4096", 4096, 4096, false}};
    for (auto& c : cases) {
        // Otherwise a run that wrote no picture could be judged by the one from the previous case.
        fs::remove(dir / "big.png");
        std::string s = script("frames 1\nshot big.png\n");
        EXPECT_EQ(run(std::string("--headless --demo --screen ") + c.screen + " --script " + s), 0) << output;
        SDL_Surface* png = IMG_Load((dir / "big.png").string().c_str());
        ASSERT_TRUE(png) << c.screen << ": " << IMG_GetError();
        EXPECT_EQ(png->w, c.w) << c.screen;
        EXPECT_EQ(png->h, c.h) << c.screen;
        SDL_FreeSurface(png);
        EXPECT_EQ(output.find("larger than 4096 on a side") != std::string::npos, c.said) << c.screen << ": " << output;
    }
}

TEST_F(Binary, AnAssetPackWhoseManifestDoesNotCheckIsRefusedInOneLine) {
    fs::create_directories(dir / "pack");
    // In turn: valid JSON that is not an object, symbols given as a list, and JSON that breaks off
    // early.
    for (const char* manifest : {"0", "{\"symbols\": [1]}", "{\"symbols\": {"}) {
        // The temporary stream closes at the end of the statement, so the manifest is fully on
        // disk before the program starts.
        std::ofstream(dir / "pack" / "manifest.json", std::ios::trunc) << manifest;
        EXPECT_EQ(run("--headless --demo --assets pack"), 2) << manifest << ": " << output;
        EXPECT_NE(output.find("manifest in pack does not check"), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
    // A bad symbol is only left out.
    std::ofstream(dir / "pack" / "manifest.json", std::ios::trunc)
        << R"({"symbols":{"bad":{"frames":[{"label":3}]},"good":{"children":[]}}})";
    EXPECT_EQ(run("--headless --demo --assets pack"), 0) << output;
}

TEST_F(Binary, AScriptAlsoDrivesTheWindow) {
    // SDL's dummy video driver, chosen on purpose, is a window that shows nothing.
    std::string s = script("frames 2\ntap demo.button\nwait 30\nexpect visible demo.counter\nback\n");
    EXPECT_EQ(run("--demo --screen 640x410 --trace t.jsonl --script " + s, "SDL_VIDEODRIVER=dummy"), 0) << output;
    std::ifstream trace(dir / "t.jsonl");
    std::string line, all;
    while (std::getline(trace, line)) all += line + "\n";
    EXPECT_NE(all.find("\"mode\":\"window\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"event\":\"firstFrame\""), std::string::npos) << all;
    // `back` is the script's last step, so its trace line shows that the script was carried
    // through to the end in window mode.
    EXPECT_NE(all.find("\"text\":\"back\""), std::string::npos) << all;
}

TEST_F(Binary, TheGalleryRendersAPackToSheets) {
    fs::create_directories(dir / "pack");
    std::ofstream(dir / "pack" / "manifest.json")
        << R"({"symbols":{"dot":{"children":[{"rect":{"w":50,"h":50,"fill":"#FF00FF"}}]},)"
        << R"("two":{"frames":[{"children":[]},{"label":"b","children":[]}]}}})";
    EXPECT_EQ(run("--assets pack --gallery gallery"), 0) << output;
    // `dot` has no frames list and counts as one frame, `two` adds its two even though they are
    // empty, and all three fit on one sheet.
    EXPECT_NE(output.find("3 frames of 2 symbols on 1 sheets"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(dir / "gallery" / "sheet-001.png"));
    EXPECT_TRUE(fs::exists(dir / "gallery" / "index.html"));
}

}  // namespace
