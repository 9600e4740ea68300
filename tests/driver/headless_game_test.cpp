// The real game run by the program headless, as QA and CI run it: what one seed deals, and what
// a whole round sounds like on virtual time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class HeadlessGame : public ::testing::Test {
protected:
    void SetUp() override {
        const char* build = std::getenv("GLIMMER_BUILD_DIR");
#ifdef GLIMMER_TEST_BUILD_DIR
        if (!build) build = GLIMMER_TEST_BUILD_DIR;
#endif
        if (!build) GTEST_SKIP() << "GLIMMER_BUILD_DIR is not set (run through ctest)";
        exe = (fs::path(build) / "glimmerdell").string();
        if (!fs::exists(exe)) GTEST_SKIP() << exe << " is not built";
        dir = fs::temp_directory_path() / ("glimmer-game-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs `scriptFile` against the data folder `data`; the trace's records, one per line.
    std::vector<nlohmann::json> run(const std::string& scriptFile, const std::string& data, const std::string& args) {
        fs::create_directories(dir / data);
        std::string trace = (dir / (data + ".jsonl")).string();
        fs::remove(trace);
        std::string cmd = "cd '" + dir.string() + "' && env XDG_CONFIG_HOME='" + (dir / "config").string() +
                          "' SDL_AUDIODRIVER=dummy '" + exe + "' --headless --script '" + scriptFile +
                          "' --data-dir '" + (dir / data).string() + "' --documents-dir '" + (dir / data).string() +
                          "' --trace '" + trace + "' " + args + " > /dev/null 2>&1";
        int status = std::system(cmd.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::vector<nlohmann::json> out;
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line, nullptr, false));
        return out;
    }
    std::string writeScript(const std::string& text) {
        fs::path f = dir / "steps.script";
        std::ofstream(f) << text;
        return f.string();
    }

    std::string exe;
    fs::path dir;
    int code = -1;
};

TEST_F(HeadlessGame, AWholeTenGameRoundDropsNoSound) {
    std::string script = std::string(GLIMMER_TEST_SOURCE_DIR) + "/tests/e2e/round_all_ten.script";
    auto trace = run(script, "round", "--seed 7");
    ASSERT_EQ(code, 0);
    int plays = 0;
    for (auto& r : trace) {
        if (!r.is_object()) continue;
        if (r.value("kind", "") == "sound" && r.value("op", "") == "play") ++plays;
        if (r.value("kind", "") == "trace") {
            EXPECT_EQ(r.value("text", "").find("no free channel"), std::string::npos) << r.dump();
        }
    }
    // Ten games' instructions, praise and the reward: twice as many plays as there are channels.
    EXPECT_GT(plays, 60);
}

}  // namespace
