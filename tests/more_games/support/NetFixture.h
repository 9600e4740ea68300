#pragma once
// The module against the suite's loopback server: a real HTTP client, a reachability monitor
// the test switches, and virtual time that waits for the network at every frame, as the
// headless game does, so a retry schedule is measured on the game's clock alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "more_games/PromoServices.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_NetworkController.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/Reachability.h"
#include "platform/services/Settings.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

class NetFixture : public ::testing::Test {
protected:
    NetFixture() {
        glimmer::testing::noProxy();
        rt.setFrameRate(30);
        glimmer::Trace::get().clearHistory();
        PromoServices s;
        s.http = &http;
        s.settings = &settings;
        s.makeMonitor = [this](const std::string& url) {
            probedUrl = url;
            auto r = std::make_unique<glimmer::RecordingReachability>();
            net = r.get();
            return r;
        };
        PromoServices::set(std::move(s));
    }
    ~NetFixture() override {
        Z_AdvancedNetworkController::reset();
        Z_NetworkController::unlink();
        PromoServices::set({});
    }

    // The monitor's next report, delivered on the next frame.
    void setNet(bool up) {
        Z_NetworkController::linkToNet();
        net->setAvailable(up);
        frame();
    }
    // One frame, then the network until nothing is in flight.
    void frame() {
        rt.advanceFrames(1);
        ASSERT_TRUE(glimmer::testing::pumpUntil(http, [this] { return http.pending() == 0; }));
    }
    // Frames until `ms` of virtual time have passed; `each` runs after every frame.
    template <class F>
    void run(int64_t ms, F each) {
        const int64_t until = rt.now() + ms;
        while (rt.now() < until) {
            frame();
            each();
        }
    }
    void run(int64_t ms) { run(ms, [] {}); }

    std::vector<std::string> traced(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& r : glimmer::Trace::get().history()) {
            std::string t = r.value("text", "");
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        }
        return out;
    }

    glimmer::Runtime rt;
    glimmer::testing::TestHttpServer server;
    glimmer::CurlHttpClient http;
    glimmer::MemorySettings settings{nlohmann::json{{"reachability", {{"url", "http://links.test/"}}}}};
    glimmer::RecordingReachability* net = nullptr;
    std::string probedUrl;
};
