// The program headless against the suite's loopback server: virtual time waits for what is in
// flight, so a script sees what a device with a fast network would see, however slow the
// server is in real time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ProgramFixture.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;

class HeadlessNetwork : public drivertest::ProgramTest {
protected:
    HeadlessNetwork() : ProgramTest("net") {}
    void SetUp() override {
        ProgramTest::SetUp();
        glimmer::testing::noProxy();
    }

    // Runs the script headless with the promotion pointed at the server; the exit code.
    int run(const std::string& steps) {
        writeScript(steps);
        return runProgram("--headless --script steps.script --trace t.jsonl --data-dir data --documents-dir docs"
                          " --set promo.configUrl=" + server.url("/cfg.xml") +
                          " --set reachability.url=" + server.url("/ping"));
    }

    // Virtual times of the trace lines that begin with `prefix`.
    std::vector<int64_t> tracedAt(const std::string& prefix) const {
        std::vector<int64_t> at;
        std::ifstream in(dir / "t.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("kind", "") == "trace" && j.value("text", "").rfind(prefix, 0) == 0)
                at.push_back(j.value("t", int64_t(-1)));
        }
        return at;
    }

    // Answers after `ms` of real time.
    void slow(const std::string& path, int ms, std::string body, std::string type) {
        server.route(path, [ms, body, type](const auto&, auto& c) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            c.respond(200, body, type);
        });
    }

    glimmer::testing::TestHttpServer server;
};

TEST_F(HeadlessNetwork, ASlowServerStillAnswersWithinAShortVirtualWait) {
    slow("/ping", 300, "ok", "text/plain");
    // No interstitial pictures: the interstitial says so the moment its document arrives.
    slow("/cfg.xml", 1200, "<moregames><interstitial/></moregames>", "text/xml");
    ASSERT_EQ(run("frames 2\nwait 300\n"), 0) << output;
    EXPECT_EQ(server.count("/cfg.xml"), 2u) << "the panel's and the interstitial's";
    const auto at = tracedAt("#CrossPromotion# There is no interstitial avaiable");
    ASSERT_EQ(at.size(), 1u) << output;
    // The probe, then the document: a frame each, whatever they took in real time.
    EXPECT_LE(at[0], 200) << "virtual milliseconds";
    EXPECT_GE(server.count("/ping"), 1u);
}

TEST_F(HeadlessNetwork, TheSameRunGivesTheSameTimesAgain) {
    slow("/ping", 50, "ok", "text/plain");
    slow("/cfg.xml", 400, "<moregames><interstitial/></moregames>", "text/xml");
    std::vector<int64_t> first;
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir / "data");
        ASSERT_EQ(run("frames 2\nwait 500\n"), 0) << output;
        const auto at = tracedAt("#CrossPromotion# There is no interstitial avaiable");
        ASSERT_EQ(at.size(), 1u) << output;
        if (i == 0)
            first = at;
        else
            EXPECT_EQ(at, first);
    }
}

}  // namespace
