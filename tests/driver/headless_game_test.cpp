// The real game run by the program headless, as QA and CI run it: what one seed deals, and what
// a whole round sounds like on virtual time.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <utility>

#include "ProgramFixture.h"

namespace {

namespace fs = std::filesystem;

class HeadlessGame : public drivertest::ProgramTest {
protected:
    HeadlessGame() : ProgramTest("game") {}

    // Runs `scriptFile` against the data folder `data`; the trace's records, one per line.
    std::vector<nlohmann::json> run(const std::string& scriptFile, const std::string& data, const std::string& args) {
        fs::create_directories(dir / data);
        std::string trace = (dir / (data + ".jsonl")).string();
        fs::remove(trace);
        std::string cmd = "cd '" + dir.string() + "' && env XDG_CONFIG_HOME='" + (dir / "config").string() +
                          "' SDL_AUDIODRIVER=dummy '" + exe + "' --headless --script '" + scriptFile +
                          "' --data-dir '" + (dir / data).string() + "' --documents-dir '" + (dir / data).string() +
                          "' --trace '" + trace + "' " + args + " > '" + (dir / "output.txt").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream log(dir / "output.txt");
        output.assign(std::istreambuf_iterator<char>(log), {});
        std::vector<nlohmann::json> out;
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line, nullptr, false));
        return out;
    }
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

// The matching cards a dump shows, in their order on the display: name and place.
using Cards = std::vector<std::pair<std::string, std::string>>;

Cards cardsIn(const fs::path& dump) {
    static const std::regex card(R"(\.(shapesElem\d+) frame=\S+ label=\S+ (x=\S+ y=\S+) )");
    Cards out;
    std::ifstream in(dump);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, card)) out.emplace_back(m[1], m[2]);
    return out;
}

// Taps that join each card with its partner.
std::string solve(const Cards& cards) {
    std::string taps;
    std::vector<bool> done(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        for (size_t j = i + 1; j < cards.size() && !done[i]; ++j) {
            if (done[j] || cards[j].first != cards[i].first) continue;
            done[i] = done[j] = true;
            for (size_t k : {i, j}) {
                std::smatch m;
                std::regex_match(cards[k].second, m, std::regex(R"(x=(\S+) y=(\S+))"));
                taps += "tap " + m[1].str() + "," + m[2].str() + "\n";
            }
        }
    }
    return taps;
}

std::string clientIdIn(const fs::path& data) {
    std::ifstream in(data / "glimmerdellInstall.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j.value("/payload/clientId"_json_pointer, std::string()) : std::string();
}

// The matching game alone, its first level, as dealt by --seed 7.
const char* kFirstLevel = R"(frames 2
tap choseGameBtn
tap pannel.shapes
tap pannel.numbers
tap pannel.difference
tap pannel.puzzle
tap pannel.letters
tap pannel.memory
tap pannel.logic
tap pannel.box
tap pannel.math
tap pannel.playBtn
wait 1200
tap myTutorialScreen
wait 1000
)";

// A seed deals one game: whatever the data folder holds (an install id or none, analytics
// configured or not) and however many frames the machine shows, so however many stars burst
// over the first level's pairs.
TEST_F(HeadlessGame, OneSeedDealsOneGameWhateverTheFolderAndTheFrameRate) {
    std::string probe = writeScript(std::string(kFirstLevel) + "dump level1.txt\n", "probe.script");
    run(probe, "probe", "--seed 7");
    ASSERT_EQ(code, 0);
    Cards first = cardsIn(dir / "level1.txt");
    ASSERT_EQ(first.size(), 8u);
    std::string script = writeScript(std::string(kFirstLevel) + "dump level1.txt\n" + solve(first) +
                                     "wait 2500\ndump level2.txt\n");
    const std::string analytics = " --set analytics.trackingId=G-TEST --set analytics.collectorUrl=http://127.0.0.1:9/collect";

    struct Case {
        const char* data;
        std::string args;
    };
    // "configured" makes an install id; "installed" already holds that id, as a later launch.
    const Case cases[] = {
        {"fresh", "--seed 7"},
        {"configured", "--seed 7" + analytics},
        {"installed", "--seed 7" + analytics},
        {"slow", "--seed 7 --fps 24"},
        {"slowest", "--seed 7 --fps 2"},
        {"fast", "--seed 7 --fps 240"},
    };
    Cards level2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.args);
        if (std::string(c.data) == "installed") {
            fs::create_directories(dir / c.data);
            fs::copy_file(dir / "configured" / "glimmerdellInstall.json", dir / c.data / "glimmerdellInstall.json");
        }
        fs::remove(dir / "level1.txt");
        fs::remove(dir / "level2.txt");
        run(script, c.data, c.args);
        ASSERT_EQ(code, 0) << output;
        EXPECT_EQ(cardsIn(dir / "level1.txt"), first);
        Cards second = cardsIn(dir / "level2.txt");
        ASSERT_EQ(second.size(), 8u) << "the first level was not solved";
        if (level2.empty()) level2 = second;
        EXPECT_EQ(second, level2);
    }
    EXPECT_NE(level2, first);
}

// The install id is the system's chance, not the seed's, and is kept only where it is sent.
TEST_F(HeadlessGame, AnInstallIdIsMadeOnlyWhenAnalyticsIsConfiguredAndDiffersPerInstall) {
    std::string script = writeScript("frames 2\n");
    const std::string analytics = " --set analytics.trackingId=G-TEST --set analytics.collectorUrl=http://127.0.0.1:9/collect";
    run(script, "plain", "--seed 7");
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(dir / "plain" / "glimmerdellInstall.json"));
    run(script, "trackingOnly", "--seed 7 --set analytics.trackingId=G-TEST");
    EXPECT_FALSE(fs::exists(dir / "trackingOnly" / "glimmerdellInstall.json"));

    run(script, "one", "--seed 7" + analytics);
    run(script, "two", "--seed 7" + analytics);
    std::string one = clientIdIn(dir / "one"), two = clientIdIn(dir / "two");
    EXPECT_EQ(one.size(), 36u) << one;
    EXPECT_EQ(two.size(), 36u) << two;
    EXPECT_NE(one, two);
    run(script, "one", "--seed 7" + analytics);
    EXPECT_EQ(clientIdIn(dir / "one"), one) << "an install keeps its id";
}

}  // namespace
