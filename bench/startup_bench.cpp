// Time from start to first frame: glimmerdell (the demo, and the app) beside an empty SDL
// program. Each run is spawned fresh; the first frame is the line each writes once it has
// presented (glimmerdell's trace record, empty_sdl's own line).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchScene.h"

extern char** environ;

namespace {

// Seconds until a line holding "firstFrame" arrives on the child's stdout; negative on failure.
double firstFrame(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string got;
    char buf[4096];
    double seconds = -1;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        got.append(buf, size_t(n));
        if (got.find("firstFrame") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            break;
        }
    }
    kill(pid, SIGTERM);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

void startToFirstFrame(benchmark::State& state, std::vector<std::string> args) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99)");
        return;
    }
    args[0] = benchscene::exeDir() + "/" + args[0];
    for (auto _ : state) {
        double s = firstFrame(args);
        if (s < 0) {
            state.SkipWithError(("no first frame from " + args[0]).c_str());
            break;
        }
        state.SetIterationTime(s);
    }
}

std::string scratch() {
    auto d = std::filesystem::temp_directory_path() / ("glimmer-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

}  // namespace

BENCHMARK_CAPTURE(startToFirstFrame, empty_sdl, std::vector<std::string>{"empty_sdl"})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startToFirstFrame, glimmerdell_demo,
                  std::vector<std::string>{"glimmerdell", "--demo", "--screen", "1280x820", "--trace", "/dev/stdout"})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startToFirstFrame, glimmerdell_app,
                  std::vector<std::string>{"glimmerdell", "--screen", "1280x820", "--trace", "/dev/stdout",
                                           "--data-dir", scratch() + "/data", "--documents-dir", scratch() + "/docs"})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same at 1920x1080, where the first screen's pictures are the largest the game draws.
BENCHMARK_CAPTURE(startToFirstFrame, empty_sdl_1080, std::vector<std::string>{"empty_sdl", "1920x1080"})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startToFirstFrame, glimmerdell_app_1080,
                  std::vector<std::string>{"glimmerdell", "--screen", "1920x1080", "--trace", "/dev/stdout",
                                           "--data-dir", scratch() + "/data", "--documents-dir", scratch() + "/docs"})
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
