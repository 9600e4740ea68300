#pragma once
// The module's network for tests of the whole app: the sample on a loopback server, a real
// HTTP client and a reachability monitor the test switches. Install it before the app starts;
// connect() then brings the panel to ready as a device with a fast network would see it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "more_games/MoreGames.h"
#include "more_games/PromoServices.h"
#include "more_games/support/PromoSample.h"
#include "platform/core/Runtime.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/Reachability.h"
#include "platform/services/Settings.h"
#include "services/support/Pump.h"

class ServedPromo {
public:
    ServedPromo() {
        glimmer::testing::noProxy();
        promo_sample::serve(server);
    }
    ~ServedPromo() { PromoServices::set({}); }

    void install() {
        PromoServices s;
        s.http = &http;
        s.settings = &settings;
        s.makeMonitor = [this](const std::string&) {
            auto r = std::make_unique<glimmer::RecordingReachability>();
            net = r.get();
            return r;
        };
        PromoServices::set(std::move(s));
    }

    std::string configUrl() const { return server.url(promo_sample::kDocumentPath); }

    // The network comes up; frames run (each waiting for the transfers) until the panel is
    // ready or `frames` have passed.
    bool connect(glimmer::Runtime& rt, MoreGames& panel, int frames = 600) {
        if (!net) return false;
        net->setAvailable(true);
        for (int i = 0; i < frames && !panel.isReady(); ++i) {
            rt.advanceFrames(1);
            if (!glimmer::testing::pumpUntil(http, [this] { return http.pending() == 0; })) return false;
        }
        return panel.isReady();
    }

    glimmer::testing::TestHttpServer server;
    glimmer::CurlHttpClient http;
    glimmer::MemorySettings settings{nlohmann::json{{"reachability", {{"url", "http://links.test/"}}}}};
    glimmer::RecordingReachability* net = nullptr;
};
