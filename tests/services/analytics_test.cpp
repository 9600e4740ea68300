/*
 * Checks how analytics calls turn into trace records and HTTP requests for two collector
 * protocols. Calls on a started and fully configured client queue hits; its pump() hands a batch
 * to the HTTP client, whose own pump() then moves the sockets. The Collector fixture supplies a
 * local server that records what arrives, so tests compare methods, queries, headers and bodies
 * exactly. Other tests need no server and cover tracing, settings and the making of identifiers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/Trace.h"
#include "platform/services/Analytics.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/HttpRecorder.h"
#include "platform/services/Settings.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

using namespace glimmer;
using namespace glimmer::testing;
using nlohmann::json;

namespace {

constexpr const char* kClient = "6f1c2a9e-0d4b-4c8e-9a51-3b7f2e6d1c40";
// The first sixteen hex digits of kClient with the dashes removed.
constexpr const char* kVisitor = "6f1c2a9e0d4b4c8e";
// The plus and the slash must be percent-encoded in a query, so a missing encoding step changes
// the expected text.
constexpr const char* kSecret = "s3cr+t/key";

// Defaults give a complete configuration. Tests override the secret to leave it empty or to tell
// two accounts apart.
AnalyticsConfig config(AnalyticsProtocol protocol, std::string collector, std::string secret = kSecret,
                       std::string client = kClient) {
    AnalyticsConfig c;
    c.protocol = protocol;
    c.collectorUrl = std::move(collector);
    c.apiSecret = std::move(secret);
    c.clientId = std::move(client);
    return c;
}

void sendTheAppsCalls(Analytics& a) {
    a.screenView("com.quillonmedia.glimmerdell/intro");
    // One event without a label and one with, so both forms pass through each implementation.
    a.event("Notifications", "Pushed");
    a.event("DailyReward", ": ", "4");
}

// The frame loop's order: the tracker hands its hits over, then the client drives the sockets.
void frames(AnalyticsClient& a, CurlHttpClient& http, int n = 1) {
    for (int i = 0; i < n; ++i) {
        a.pump();
        http.pump();
    }
}

// Pumping the tracker inside the condition matters: a queue longer than one batch needs further
// pumps to empty. Both counts must be zero, since an empty queue may still have requests on the
// wire.
bool settle(AnalyticsClient& a, CurlHttpClient& http) {
    return pumpUntil(http, [&] {
        a.pump();
        return a.queued() == 0 && http.pending() == 0;
    });
}

struct Collector : ::testing::Test {
    Collector() {
        noProxy();
        server.serve("/mp/collect", 204, "");
        server.serve("/matomo.php", 200, "{\"status\":\"success\"}", "application/json");
    }
    // Members are destroyed in reverse order, so the HTTP client goes before the server it talks
    // to. Trackers are locals of the tests and go before both.
    TestHttpServer server;
    CurlHttpClient http;
};

TEST(Analytics, EveryCallIsTracedTheSameWayByBothImplementations) {
    using J = Trace::Json;
    const std::vector<J> expected = {
        J{{"kind", "analytics"}, {"type", "screenview"}, {"name", "com.quillonmedia.glimmerdell/intro"}},
        J{{"kind", "analytics"}, {"type", "event"}, {"category", "Notifications"}, {"action", "Pushed"}},
        J{{"kind", "analytics"}, {"type", "event"}, {"category", "DailyReward"}, {"action", ": "}, {"label", "4"}},
    };
    RecordingHttpClient http;
    // Left unstarted on purpose: a call is traced whether or not the client may send it.
    AnalyticsClient unstarted(http, config(AnalyticsProtocol::Ga4, "http://collector.test/mp/collect"));
    AnalyticsClient started(http, config(AnalyticsProtocol::Matomo, "http://collector.test/matomo.php"));
    started.start("3");
    RecordingAnalytics recording;
    for (Analytics* a : std::initializer_list<Analytics*>{&unstarted, &started, &recording}) {
        std::vector<J> got;
        auto token = Trace::get().listen([&](const J& r) {
            if (r["kind"] != "analytics") return;
            J c = r;
            // The t field is not part of the expected records, so it is removed from the copy
            // before comparing.
            c.erase("t");
            got.push_back(c);
        });
        sendTheAppsCalls(*a);
        EXPECT_EQ(got, expected);
    }
    ASSERT_EQ(recording.hits().size(), 3u);
    EXPECT_EQ(recording.screenViews(), std::vector<std::string>{"com.quillonmedia.glimmerdell/intro"});
    // A missing label stays absent rather than becoming an empty string.
    EXPECT_FALSE(recording.hits()[1].label);
    EXPECT_EQ(recording.hits()[2].label, "4");
}

TEST_F(Collector, NothingAtAllIsSentUnlessProtocolTrackingIdAndCollectorAreSet) {
    const std::string ga4 = server.url("/mp/collect"), matomo = server.url("/matomo.php");
    struct Case {
        const char* name;
        json settings;
        std::string trackingId;
        // Most cases keep this default; the last one overrides it with an empty id, the one piece
        // it lacks.
        std::string clientId = kClient;
    };
    const Case cases[] = {
        {"default settings", json::object(), ""},
        {"default settings, started", json::object(), "G-TEST123"},
        {"no protocol", {{"analytics", {{"collectorUrl", ga4}, {"apiSecret", kSecret}}}}, "G-TEST123"},
        {"protocol none", {{"analytics", {{"protocol", "none"}, {"collectorUrl", ga4}}}}, "G-TEST123"},
        {"an old protocol", {{"analytics", {{"protocol", "ua"}, {"collectorUrl", ga4}}}}, "UA-1-1"},
        {"ga4 without a secret", {{"analytics", {{"protocol", "ga4"}, {"collectorUrl", ga4}}}}, "G-TEST123"},
        {"ga4 without a collector", {{"analytics", {{"protocol", "ga4"}, {"apiSecret", kSecret}}}}, "G-TEST123"},
        {"ga4 without a tracking id",
         {{"analytics", {{"protocol", "ga4"}, {"collectorUrl", ga4}, {"apiSecret", kSecret}}}}, ""},
        {"matomo without a site id", {{"analytics", {{"protocol", "matomo"}, {"collectorUrl", matomo}}}}, ""},
        {"matomo without a client id", {{"analytics", {{"protocol", "matomo"}, {"collectorUrl", matomo}}}}, "3", ""},
    };
    for (const Case& c : cases) {
        MemorySettings settings(c.settings);
        AnalyticsConfig cfg = analyticsConfig(settings);
        // The client id comes from the case and not from the settings, so it is filled in after
        // they are read.
        cfg.clientId = c.clientId;
        AnalyticsClient a(http, cfg);
        a.start(c.trackingId);
        sendTheAppsCalls(a);
        frames(a, http, 3);
        EXPECT_FALSE(a.sending()) << c.name;
        // Hits are dropped rather than held back: a queue that waited for a later start would not
        // be empty here.
        EXPECT_EQ(a.queued(), 0u) << c.name;
        EXPECT_EQ(http.pending(), 0u) << c.name;
    }
    // One check after the loop covers all the cases, as they share the fixture's server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Collector, Ga4TakesScreenViewsAndEventsAsOneJsonPostWithItsKeysInTheQuery) {
    AnalyticsClient a(http, config(AnalyticsProtocol::Ga4, server.url("/mp/collect")));
    a.start("G-TEST123");
    // Turning this on must leave the request as it is: the exact body below has no field for it.
    a.setAdvertisingIdCollection(true);
    a.screenView("com.quillonmedia.glimmerdell/matching-game");
    a.event("Notifications", "Clicked", "7");
    a.event("x & y", "a=b");
    ASSERT_TRUE(settle(a, http));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mp/collect");
    // In the secret, + becomes %2B and / becomes %2F; left raw, a plus could be read back as a
    // space.
    EXPECT_EQ(r.query, "measurement_id=G-TEST123&api_secret=s3cr%2Bt%2Fkey");
    EXPECT_EQ(r.headers.at("content-type"), "application/json");
    // The JSON library sorts object keys, so action comes before category whatever the order of
    // insertion, and the text can be compared whole. Characters such as & and = stay as they are
    // inside JSON strings, and an event without a label has no label key.
    EXPECT_EQ(r.body,
              R"({"client_id":"6f1c2a9e-0d4b-4c8e-9a51-3b7f2e6d1c40","events":[)"
              R"({"name":"screen_view","params":{"screen_name":"com.quillonmedia.glimmerdell/matching-game"}},)"
              R"({"name":"app_event","params":{"action":"Clicked","category":"Notifications","label":"7"}},)"
              R"({"name":"app_event","params":{"action":"a=b","category":"x & y"}}]})");
    // Nothing names the device, the child or the machine.
    EXPECT_EQ(r.headers.count("cookie") + r.headers.count("accept-language"), 0u);
    EXPECT_EQ(r.headers.at("user-agent"), "Glimmerdell/0.1");
}

TEST_F(Collector, MatomoTakesItsHitsAsOneBulkPostWithAVisitorIdFromTheInstall) {
    // The empty secret shows that this protocol sends without one, unlike the other.
    AnalyticsClient a(http, config(AnalyticsProtocol::Matomo, server.url("/matomo.php"), ""));
    a.start("3");
    a.screenView("com.quillonmedia.glimmerdell/intro");
    // Covers the encoding byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9,
    // the space a plus and the percent sign %25.
    a.event("DailyReward", ": ", "caf\xC3\xA9 100%");
    a.event("Notifications", "Pushed");
    ASSERT_TRUE(settle(a, http));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/matomo.php");
    // All parameters travel in the body, one query string per hit, so the URL itself carries none.
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.headers.at("content-type"), "application/json");
    EXPECT_EQ(r.body, R"({"requests":[)"
                      R"("?idsite=3&rec=1&apiv=1&_id=6f1c2a9e0d4b4c8e&action_name=com.quillonmedia.glimmerdell%2Fintro",)"
                      R"("?idsite=3&rec=1&apiv=1&_id=6f1c2a9e0d4b4c8e&e_c=DailyReward&e_a=%3A+&e_n=caf%C3%A9+100%25",)"
                      R"("?idsite=3&rec=1&apiv=1&_id=6f1c2a9e0d4b4c8e&e_c=Notifications&e_a=Pushed"]})");
    EXPECT_EQ(r.headers.count("cookie") + r.headers.count("accept-language"), 0u);
    EXPECT_EQ(r.headers.at("user-agent"), "Glimmerdell/0.1");
}

// Only the fields of the wire formats ever appear: no uid, cip, ua, resolution or language.
TEST_F(Collector, HitsCarryOnlyTheirProtocolsOwnFields) {
    AnalyticsClient g(http, config(AnalyticsProtocol::Ga4, server.url("/mp/collect")));
    AnalyticsClient m(http, config(AnalyticsProtocol::Matomo, server.url("/matomo.php"), ""));
    g.start("G-TEST123");
    m.start("3");
    sendTheAppsCalls(g);
    sendTheAppsCalls(m);
    // Settling the trackers one after the other fixes the order of arrival: the second is not
    // pumped until the first is done, so reqs[0] is the GA4 request.
    ASSERT_TRUE(settle(g, http));
    ASSERT_TRUE(settle(m, http));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    json ga4 = json::parse(reqs[0].body);
    std::set<std::string> top, params, matomo;
    for (auto& [k, v] : ga4.items()) top.insert(k);
    for (auto& e : ga4["events"])
        for (auto& [k, v] : e["params"].items()) params.insert(k);
    // Held in a named variable because the loop below refers into it; a temporary could be
    // destroyed before the loop ran.
    const json bulk = json::parse(reqs[1].body);
    for (auto& q : bulk["requests"]) {
        std::string s = q.get<std::string>().substr(1);
        // Splits the query at each &. For "idsite=3&rec=1" the first pass takes positions 0 to 7
        // and moves to 9; the second finds no &, so min() turns npos into the size, 14, and moving
        // to 15 ends the loop.
        for (size_t at = 0; at <= s.size();) {
            size_t amp = std::min(s.find('&', at), s.size());
            std::string kv = s.substr(at, amp - at);
            matomo.insert(kv.substr(0, kv.find('=')));
            at = amp + 1;
        }
    }
    EXPECT_EQ(top, (std::set<std::string>{"client_id", "events"}));
    EXPECT_EQ(params, (std::set<std::string>{"screen_name", "category", "action", "label"}));
    EXPECT_EQ(matomo, (std::set<std::string>{"idsite", "rec", "apiv", "_id", "action_name", "e_c", "e_a", "e_n"}));
}

TEST_F(Collector, EachProtocolBatchesUpToItsLimitOneRequestAFrame) {
    struct Case {
        AnalyticsProtocol protocol;
        const char* path;
        int hits;
        std::vector<size_t> perRequest;
    };
    const Case cases[] = {
        {AnalyticsProtocol::Ga4, "/mp/collect", 30, {25, 5}},
        {AnalyticsProtocol::Ga4, "/mp/collect", 25, {25}},
        {AnalyticsProtocol::Matomo, "/matomo.php", 120, {50, 50, 20}},
    };
    for (const Case& c : cases) {
        // A server for each case keeps its request list free of the batches of earlier cases.
        TestHttpServer s;
        s.serve(c.path, 200, "");
        AnalyticsClient a(http, config(c.protocol, s.url(c.path)));
        a.start(c.protocol == AnalyticsProtocol::Ga4 ? "G-TEST123" : "3");
        for (int i = 0; i < c.hits; ++i) a.event("c", std::to_string(i));
        // A single pump with several batches queued in some cases must still start just one
        // request.
        a.pump();
        EXPECT_EQ(http.pending(), 1u) << "one request a frame";
        ASSERT_TRUE(settle(a, http));
        std::vector<size_t> sizes;
        for (auto& r : s.requests()) {
            json b = json::parse(r.body);
            const json& list = c.protocol == AnalyticsProtocol::Ga4 ? b["events"] : b["requests"];
            sizes.push_back(list.size());
        }
        // Two requests may be on the wire at once, so they can arrive in either order.
        std::sort(sizes.rbegin(), sizes.rend());
        EXPECT_EQ(sizes, c.perRequest) << c.path << " " << c.hits;
    }
}

TEST_F(Collector, AStallingCollectorNeitherBlocksFramesNorGrowsTheQueue) {
    AnalyticsConfig cfg = config(AnalyticsProtocol::Ga4, server.url("/silent"));
    // The loop below makes 800 hits. Two requests of at most 25 can take 50 and the queue keeps
    // 300, so at least 450 must be dropped.
    cfg.maxQueue = 300;
    AnalyticsClient a(http, cfg);
    a.start("G-TEST123");
    // A child playing for a long while: far more hits than the queue keeps.
    for (int f = 0; f < 400; ++f) {
        a.event("c", std::to_string(f));
        a.event("d", std::to_string(f));
        frames(a, http);
        ASSERT_LE(a.queued(), 300u);
        ASSERT_LE(http.pending(), 2u);
    }
    // Two requests wait on the collector; the rest waits in the queue, no more than it keeps.
    ASSERT_TRUE(pumpUntil(http, [&] { return server.count("/silent") == 2; }));
    EXPECT_EQ(a.inFlight(), 2u);
    EXPECT_EQ(a.queued(), 300u);
    frames(a, http, 50);
    EXPECT_EQ(server.count("/silent"), 2u) << "nothing more is sent while both wait";
}

TEST_F(Collector, ARefusingCollectorDropsItsHitsAndNeverShowsTheSecret) {
    std::vector<std::string> lines;
    // The listener writes into lines, which is declared first and therefore outlives the token.
    auto token = Trace::get().listen([&](const Trace::Json& r) { lines.push_back(r.dump()); });
    AnalyticsClient a(http, config(AnalyticsProtocol::Ga4, server.refusedUrl()));
    a.start("G-TEST123");
    // Sixty hits need three batches, 25, 25 and 10, so sending has to carry on after the first
    // refusal.
    for (int i = 0; i < 60; ++i) a.event("c", std::to_string(i));
    ASSERT_TRUE(settle(a, http));
    EXPECT_EQ(a.inFlight(), 0u);
    frames(a, http, 5);
    EXPECT_EQ(http.pending(), 0u) << "failed hits are not retried";
    bool failureTraced = false;
    for (auto& l : lines) {
        // Searches for the part ahead of the plus sign, which reads the same raw or
        // percent-encoded, so either form would be found.
        EXPECT_EQ(l.find("s3cr"), std::string::npos) << l;
        failureTraced |= l.find("failed") != std::string::npos;
    }
    EXPECT_TRUE(failureTraced);
}

TEST_F(Collector, TwoTrackersKeepTheirOwnAccounts) {
    AnalyticsClient app(http, config(AnalyticsProtocol::Ga4, server.url("/mp/collect"), "app-secret"));
    AnalyticsClient promo(http, config(AnalyticsProtocol::Ga4, server.url("/mp/collect"), "promo-secret"));
    app.start("G-APP");
    promo.start("G-PROMO");
    app.screenView("s");
    // Finished before the second tracker gets its event, so the requests below can be matched by
    // index.
    ASSERT_TRUE(settle(app, http));
    promo.event("panel-more-games-icon", "com.x/view/icon-p0", "From:glimmerdell");
    ASSERT_TRUE(settle(promo, http));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].query, "measurement_id=G-APP&api_secret=app-secret");
    EXPECT_EQ(reqs[1].query, "measurement_id=G-PROMO&api_secret=promo-secret");
}

TEST(Analytics, SettingsChooseTheProtocolAndItsKeys) {
    MemorySettings s(json{{"analytics",
                           {{"protocol", "ga4"}, {"collectorUrl", "https://c.example/mp/collect"}, {"apiSecret", "k"}}}});
    AnalyticsConfig c = analyticsConfig(s);
    EXPECT_EQ(c.protocol, AnalyticsProtocol::Ga4);
    EXPECT_EQ(c.collectorUrl, "https://c.example/mp/collect");
    EXPECT_EQ(c.apiSecret, "k");
    // Empty settings choose no protocol, so analytics stays off unless it is configured.
    EXPECT_EQ(analyticsConfig(MemorySettings()).protocol, AnalyticsProtocol::None);
    // "none" is a recognised name with a value of its own, unlike the unknown names below, which
    // give no value at all.
    for (auto [name, p] : {std::pair{"none", AnalyticsProtocol::None}, std::pair{"ga4", AnalyticsProtocol::Ga4},
                           std::pair{"matomo", AnalyticsProtocol::Matomo}})
        EXPECT_EQ(parseAnalyticsProtocol(name), p) << name;
    // Names must match exactly: another case, a trailing space or an empty string is refused.
    for (const char* name : {"", "GA4", "ua", "matomo "}) EXPECT_FALSE(parseAnalyticsProtocol(name)) << name;
}

TEST(Analytics, ClientIdIsARandomVersionFourUuidAndMatomoSeesItsFirstSixteenDigits) {
    // Two generators share a seed and the third differs, which shows that the id depends on the
    // supplied source alone.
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
    // Two digits are constrained: the version digit stays 4, and the one opening the fourth group
    // runs from 8 to b, so the lowest source gives 8 and the highest b instead of f.
    EXPECT_EQ(makeClientId([] { return 0.9999999; }), "ffffffff-ffff-4fff-bfff-ffffffffffff");

    EXPECT_EQ(matomoVisitorId(kClient), kVisitor);
    // Upper-case digits are lowered, so the same id written either way gives the same visitor.
    EXPECT_EQ(matomoVisitorId("6F1C2A9E-0D4B-4C8E-9A51-3B7F2E6D1C40"), kVisitor);
    // An id that is not a UUID still yields sixteen hex digits. They must repeat for the same
    // input, or one install would appear as several visitors.
    EXPECT_TRUE(std::regex_match(matomoVisitorId("install-7"), std::regex("[0-9a-f]{16}")));
    EXPECT_EQ(matomoVisitorId("install-7"), matomoVisitorId("install-7"));
    EXPECT_NE(matomoVisitorId("install-7"), matomoVisitorId("install-8"));
}

}  // namespace
