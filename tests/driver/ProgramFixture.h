#pragma once
// The built program, run as a user would, in a scratch folder of its own; CTest says where the
// build is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace drivertest {

class ProgramTest : public ::testing::Test {
protected:
    // `tag` names the scratch folder, so that suites running side by side never share one.
    explicit ProgramTest(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override {
        const char* build = std::getenv("GLIMMER_BUILD_DIR");
#ifdef GLIMMER_TEST_BUILD_DIR
        if (!build) build = GLIMMER_TEST_BUILD_DIR;
#endif
        if (!build) GTEST_SKIP() << "GLIMMER_BUILD_DIR is not set (run through ctest)";
        exe = (std::filesystem::path(build) / "glimmerdell").string();
        if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
        dir = std::filesystem::temp_directory_path() /
              ("glimmer-" + tag_ + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "config");
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::string writeScript(const std::string& text, const std::string& name = "steps.script") {
        const std::filesystem::path f = dir / name;
        std::ofstream(f) << text;
        return f.string();
    }

    // Runs the program with `args` from the scratch folder, its settings under config/; the exit
    // code, with stdout and stderr together in `output`.
    int runProgram(const std::string& args, const std::string& env = "") {
        const std::string cmd = "cd '" + dir.string() + "' && env " + env + " XDG_CONFIG_HOME='" +
                                (dir / "config").string() + "' SDL_AUDIODRIVER=dummy '" + exe + "' " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        output.clear();
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string exe, output;
    std::filesystem::path dir;

private:
    std::string tag_;
};

}  // namespace drivertest
