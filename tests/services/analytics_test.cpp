#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "platform/base/Trace.h"
#include "platform/services/Analytics.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/HttpRecorder.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

constexpr const char* kCollector = "http://collector.test/batch";
constexpr const char* kClient = "6f1c2a9e-0d4b-4c8e-9a51-3b7f2e6d1c40";

using Fields = std::map<std::string, std::string>;

AnalyticsConfig config(std::string collector, std::string client, std::string app = "") {
    AnalyticsConfig c;
    c.collectorUrl = std::move(collector);
    c.clientId = std::move(client);
    c.appName = std::move(app);
    return c;
}

std::string formDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// One POST body: a hit per line, each a form-encoded field list.
std::vector<Fields> hitsOf(const std::string& body) {
    std::vector<Fields> hits;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        Fields f;
        std::istringstream parts(line);
        std::string kv;
        while (std::getline(parts, kv, '&')) {
            auto eq = kv.find('=');
            f[formDecode(kv.substr(0, eq))] = formDecode(kv.substr(eq + 1));
        }
        hits.push_back(f);
    }
    return hits;
}

struct AnalyticsRecords {
    std::vector<Trace::Json> got;
    std::shared_ptr<void> token = Trace::get().listen([this](const Trace::Json& r) {
        if (r["kind"] != "analytics") return;
        Trace::Json c = r;
        c.erase("t");
        got.push_back(c);
    });
};

void sendTheAppsCalls(Analytics& a) {
    a.screenView("com.quillonmedia.glimmerdell/intro");
    a.event("Notifications", "Pushed");
    a.event("DailyReward", ": ", "4");
}

TEST(Analytics, EveryCallIsTracedTheSameWayByBothImplementations) {
    using J = Trace::Json;
    const std::vector<J> expected = {
        J{{"kind", "analytics"}, {"type", "screenview"}, {"name", "com.quillonmedia.glimmerdell/intro"}},
        J{{"kind", "analytics"}, {"type", "event"}, {"category", "Notifications"}, {"action", "Pushed"}},
        J{{"kind", "analytics"}, {"type", "event"}, {"category", "DailyReward"}, {"action", ": "}, {"label", "4"}},
    };
    RecordingHttpClient http;
    AnalyticsClient unstarted(http, config(kCollector, kClient));
    AnalyticsClient started(http, config(kCollector, kClient));
    started.start("UA-1-1");
    RecordingAnalytics recording;
    for (Analytics* a : std::initializer_list<Analytics*>{&unstarted, &started, &recording}) {
        AnalyticsRecords rec;
        sendTheAppsCalls(*a);
        EXPECT_EQ(rec.got, expected);
    }
    ASSERT_EQ(recording.hits().size(), 3u);
    EXPECT_EQ(recording.screenViews(), std::vector<std::string>{"com.quillonmedia.glimmerdell/intro"});
    EXPECT_FALSE(recording.hits()[1].label);
    EXPECT_EQ(recording.hits()[2].label, "4");
}

TEST(Analytics, NothingGoesOutUnlessFullyConfigured) {
    struct Case { const char* name; AnalyticsConfig config; std::optional<std::string> trackingId; };
    const Case cases[] = {
        {"never started", config(kCollector, kClient), std::nullopt},
        {"empty tracking id", config(kCollector, kClient), ""},
        {"no collector", config("", kClient), "UA-1-1"},
        {"no client id", config(kCollector, ""), "UA-1-1"},
    };
    for (const Case& c : cases) {
        RecordingHttpClient http;
        AnalyticsClient a(http, c.config);
        if (c.trackingId) a.start(*c.trackingId);
        sendTheAppsCalls(a);
        a.pump();
        http.pump();
        EXPECT_FALSE(a.sending()) << c.name;
        EXPECT_TRUE(http.requests().empty()) << c.name;
    }
}

TEST(Analytics, HitsOfAFrameGoOutTogether) {
    RecordingHttpClient http;
    AnalyticsClient a(http, config(kCollector, kClient, "Glimmerdell"));
    a.start("UA-77-1");
    a.setAdvertisingIdCollection(true);
    a.screenView("com.quillonmedia.glimmerdell/matching-game");
    a.event("Notifications", "Clicked", "7");
    a.event("x & y", "a=b", "caf\xC3\xA9 100%");
    EXPECT_TRUE(http.requests().empty());  // nothing before the frame's pump
    a.pump();
    ASSERT_EQ(http.requests().size(), 1u);
    const auto& params = http.requests()[0].params;
    EXPECT_EQ(params.method, HttpMethod::Post);
    EXPECT_EQ(params.url, kCollector);
    EXPECT_EQ(params.contentType, "application/x-www-form-urlencoded");
    const std::vector<Fields> hits = hitsOf(params.body);
    const Fields common = {{"v", "1"}, {"tid", "UA-77-1"}, {"cid", kClient}, {"an", "Glimmerdell"}};
    auto with = [&](Fields extra) {
        Fields f = common;
        f.insert(extra.begin(), extra.end());
        return f;
    };
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], with({{"t", "screenview"}, {"cd", "com.quillonmedia.glimmerdell/matching-game"}}));
    EXPECT_EQ(hits[1], with({{"t", "event"}, {"ec", "Notifications"}, {"ea", "Clicked"}, {"el", "7"}}));
    EXPECT_EQ(hits[2], with({{"t", "event"}, {"ec", "x & y"}, {"ea", "a=b"}, {"el", "caf\xC3\xA9 100%"}}));
    // No field could carry a device or advertising identifier.
    for (const Fields& h : hits)
        for (const auto& [k, v] : h)
            EXPECT_TRUE((std::set<std::string>{"v", "tid", "cid", "t", "cd", "ec", "ea", "el", "an"}.count(k))) << k;
    a.pump();
    EXPECT_EQ(http.requests().size(), 1u);  // nothing new, nothing sent
}

TEST(Analytics, BigBurstsAreSplitAcrossFramesAndQueueIsBounded) {
    RecordingHttpClient http;
    AnalyticsConfig cfg = config(kCollector, kClient);
    cfg.maxBatch = 20;
    cfg.maxQueue = 30;
    AnalyticsClient a(http, cfg);
    a.start("UA-1-1");
    for (int i = 0; i < 45; ++i) a.event("c", std::to_string(i));
    EXPECT_EQ(a.queued(), 30u);
    std::vector<size_t> sizes;
    for (int f = 0; f < 4; ++f) {
        a.pump();
        sizes.push_back(http.requests().size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 2, 2}));
    const auto first = hitsOf(http.requests()[0].params.body), second = hitsOf(http.requests()[1].params.body);
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(first.front().at("ea"), "15");  // the oldest fifteen were dropped
    EXPECT_EQ(second.back().at("ea"), "44");
}

TEST(Analytics, TwoTrackersKeepTheirOwnAccounts) {
    RecordingHttpClient http;
    AnalyticsClient app(http, config(kCollector, kClient)), promo(http, config(kCollector, kClient));
    app.start("UA-APP-1");
    promo.start("UA-PROMO-2");
    app.screenView("s");
    promo.event("panel-more-games-icon", "com.x/view/icon-p0", "From:glimmerdell");
    app.pump();
    promo.pump();
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(hitsOf(http.requests()[0].params.body).at(0).at("tid"), "UA-APP-1");
    EXPECT_EQ(hitsOf(http.requests()[1].params.body).at(0).at("tid"), "UA-PROMO-2");
}

TEST(Analytics, HitsReachACollectorOverTheNetworkAndFailuresAreIgnored) {
    noProxy();
    TestHttpServer server;
    server.serve("/batch", 200, "");
    CurlHttpClient http;
    AnalyticsClient a(http, config(server.url("/batch"), kClient));
    AnalyticsClient offline(http, config(server.refusedUrl(), kClient));
    a.start("UA-9-9");
    offline.start("UA-9-9");
    sendTheAppsCalls(a);
    sendTheAppsCalls(offline);
    a.pump();
    offline.pump();
    ASSERT_TRUE(pumpUntil(http, [&] { return http.pending() == 0; }));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    const auto hits = hitsOf(reqs[0].body);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].at("el"), "4");
}

TEST(Analytics, ClientIdIsARandomVersionFourUuid) {
    std::mt19937 a(7), b(7), c(8);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::string ida = makeClientId([&] { return u(a); });
    const std::string idb = makeClientId([&] { return u(b); });
    const std::string idc = makeClientId([&] { return u(c); });
    EXPECT_TRUE(std::regex_match(ida, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << ida;
    EXPECT_EQ(ida, idb);
    EXPECT_NE(ida, idc);
    // A source at its extremes still gives valid digits.
    EXPECT_EQ(makeClientId([] { return 0.0; }), "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(makeClientId([] { return 0.9999999; }), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

}  // namespace
