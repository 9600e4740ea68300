/*
 * Checks when the reachability monitor sends its probes and what it tells its listeners. In the
 * fixture a test moves a clock by hand, ticks the monitor and pumps a recording HTTP client, which
 * is answered by the test or by a preset route. A result reaches the listeners during the pump,
 * and a repeated result is not told again. One test sends real requests to a server on the local
 * machine, and the last one checks the recording double.
 */
#include <gtest/gtest.h>

#include "platform/services/HttpCurl.h"
#include "platform/services/HttpRecorder.h"
#include "platform/services/Reachability.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

constexpr const char* kUrl = "http://links.test/";

class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() {
        ReachabilityMonitor::Options o;
        o.url = kUrl;
        // This is the wait after a successful probe; retryMs is the shorter wait after a failed
        // one. Both are measured on the test's own clock.
        o.periodMs = 120000;
        o.retryMs = 30000;
        monitor = std::make_unique<ReachabilityMonitor>(http, [this] { return now; }, o);
        token = monitor->listen([this](const std::string& code) { reports.push_back(code); });
    }

    // One frame: time moves, the monitor ticks, HTTP delivers.
    void frame(int64_t ms = 1000) {
        // Time moves before the tick, so with frames of one second the first probe after start()
        // goes out at 1000, not at 0.
        now += ms;
        monitor->tick();
        http.pump();
    }
    void answerLast(bool ok) {
        ASSERT_FALSE(http.requests().empty());
        const uint64_t id = http.requests().back().id;
        if (ok)
            http.respond(id, HttpResponse{204, "", "", ""});
        else
            http.fail(id, HttpFailure{HttpFailure::Kind::Network, 0, "", "", "refused"});
        // respond() and fail() give the client an answer; the pump is what hands it to the
        // monitor.
        http.pump();
    }

    int64_t now = 0;
    // Declared before the monitor, which refers to it, so it is destroyed after the monitor.
    RecordingHttpClient http;
    std::unique_ptr<ReachabilityMonitor> monitor;
    std::vector<std::string> reports;
    // Keeps the listener registered; releasing it ends the reports.
    std::shared_ptr<void> token;
};

TEST_F(MonitorTest, FirstResultAndChangesOnlyAreTold) {
    // `told` is the full list of reports so far, not just the new ones. A step that repeats the
    // last result therefore leaves the list as it was.
    struct Step { bool ok; std::vector<std::string> told; };
    const std::string A = Reachability::kAvailable, U = Reachability::kUnavailable;
    const Step steps[] = {{false, {U}}, {false, {U}}, {true, {U, A}}, {true, {U, A}}, {false, {U, A, U}},
                          {true, {U, A, U, A}}};
    monitor->start();
    EXPECT_FALSE(monitor->available());
    for (const Step& s : steps) {
        // Run frames until the next probe goes out, then answer it.
        const size_t before = http.requests().size();
        // 200 frames are 200 seconds, enough for the longer wait of 120 s. The limit keeps a
        // monitor that never probes from hanging the test.
        for (int i = 0; i < 200 && http.requests().size() == before; ++i) frame();
        ASSERT_EQ(http.requests().size(), before + 1);
        answerLast(s.ok);
        EXPECT_EQ(reports, s.told);
        EXPECT_EQ(monitor->available(), s.ok);
    }
    EXPECT_EQ(http.requests().back().params.method, HttpMethod::Head);
    EXPECT_EQ(http.requests().back().params.url, kUrl);
}

TEST_F(MonitorTest, ProbesOftenWhileDownAndAtItsPeriodWhileUp) {
    // The route answers by itself, so each probe is sent and fails within the same frame.
    http.routeFailure(kUrl, HttpFailure{HttpFailure::Kind::Timeout, 0, "", "", "slow"});
    monitor->start();
    std::vector<int64_t> sentAt;
    auto run = [&](int64_t until) {
        while (now < until) {
            const size_t n = http.requests().size();
            frame();
            if (http.requests().size() > n) sentAt.push_back(now);
        }
    };
    run(100000);
    EXPECT_EQ(sentAt, (std::vector<int64_t>{1000, 31000, 61000, 91000}));
    // The service comes back at 100000, but the monitor does not notice until its next retry, 30 s
    // after the one at 91000.
    http.route(kUrl, HttpResponse{200, "", "", ""});
    sentAt.clear();
    run(400000);
    // The retry at 121000 finds the service; then every 120 s.
    EXPECT_EQ(sentAt, (std::vector<int64_t>{121000, 241000, 361000}));
    EXPECT_EQ(reports, (std::vector<std::string>{Reachability::kUnavailable, Reachability::kAvailable}));
}

TEST_F(MonitorTest, OneProbeAtATime) {
    monitor->start();
    for (int i = 0; i < 300; ++i) frame();  // five minutes without an answer
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_TRUE(monitor->probing());
    EXPECT_TRUE(reports.empty());
    // Answering the single probe is what frees the monitor to send another one later.
    answerLast(false);
    EXPECT_FALSE(monitor->probing());
}

TEST_F(MonitorTest, ServerErrorStatusMeansUnavailable) {
    monitor->start();
    frame();
    http.respond(http.requests().back().id, HttpResponse{503, "", "", "busy"});
    http.pump();
    EXPECT_EQ(reports, std::vector<std::string>{Reachability::kUnavailable});
}

TEST_F(MonitorTest, StopCancelsTheProbeInFlight) {
    monitor->start();
    frame();
    ASSERT_TRUE(monitor->probing());
    monitor->stop();
    EXPECT_TRUE(http.requests().back().cancelled);
    // A cancelled request no longer accepts an answer, so respond() reports false.
    EXPECT_FALSE(http.respond(http.requests().back().id, HttpResponse{200, "", "", ""}));
    // 100 seconds is well past the 30 s retry, so a stopped monitor that still probed would be
    // caught.
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_TRUE(reports.empty());
    // Starting again sends a probe at the next tick, without waiting out an earlier delay.
    monitor->start();
    frame();
    EXPECT_EQ(http.requests().size(), 2u);
}

TEST_F(MonitorTest, DestroyedMonitorIsNeverCalledBack) {
    monitor->start();
    frame();
    const uint64_t id = http.requests().back().id;
    // Destroying the monitor has to give up its request, or a late answer would call into an
    // object that is gone.
    monitor.reset();
    EXPECT_FALSE(http.respond(id, HttpResponse{200, "", "", ""}));
    http.pump();
    EXPECT_TRUE(reports.empty());
}

TEST_F(MonitorTest, ListenerMayLeaveWhileBeingTold) {
    std::vector<std::string> second;
    std::shared_ptr<void> other;
    other = monitor->listen([&](const std::string& code) {
        second.push_back(code);
        // The listener releases its own registration from inside the call, so the monitor has to
        // cope with its list changing while it goes through it.
        other.reset();
    });
    monitor->start();
    frame();
    answerLast(false);
    // 40 seconds cover the 30 s retry after the failure. After the success below, 130 seconds
    // cover the 120 s period.
    for (int i = 0; i < 40; ++i) frame();
    answerLast(true);
    EXPECT_EQ(second, std::vector<std::string>{Reachability::kUnavailable});
    EXPECT_EQ(reports.size(), 2u);
    token.reset();
    for (int i = 0; i < 130; ++i) frame();
    answerLast(false);
    EXPECT_EQ(reports.size(), 2u);
}

TEST(Reachability, WithoutAnAddressItIsUnavailableOnceAndNeverProbes) {
    RecordingHttpClient http;
    int64_t now = 0;
    // Default options carry no URL, so there is nothing to probe. The monitor reports unavailable
    // once after start() and leaves the client alone.
    ReachabilityMonitor monitor(http, [&] { return now; }, ReachabilityMonitor::Options{});
    std::vector<std::string> reports;
    auto token = monitor.listen([&](const std::string& c) { reports.push_back(c); });
    monitor.tick();
    EXPECT_TRUE(reports.empty());  // not started
    monitor.start();
    for (int i = 0; i < 1000; ++i, now += 1000) monitor.tick();
    EXPECT_EQ(reports, std::vector<std::string>{Reachability::kUnavailable});
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(monitor.available(), false);
}

TEST(Reachability, RealProbesOverLoopback) {
    noProxy();
    TestHttpServer server;
    HttpLimits fast = ReachabilityMonitor::probeLimits();
    // The silent address never answers, so that case ends by timeout; one second keeps it short.
    fast.connectTimeoutMs = fast.idleTimeoutMs = fast.totalTimeoutMs = 1000;
    CurlHttpClient http(fast);
    struct Case { std::string url; std::string told; };
    for (const Case& c : {Case{server.url("/text"), Reachability::kAvailable},
                          Case{server.url("/404"), Reachability::kUnavailable},
                          Case{server.refusedUrl(), Reachability::kUnavailable},
                          Case{server.url("/silent"), Reachability::kUnavailable}}) {
        ReachabilityMonitor::Options o;
        o.url = c.url;
        o.limits = fast;
        // This clock never moves, so no retry comes due and each case sees the result of one
        // probe.
        int64_t now = 0;
        ReachabilityMonitor monitor(http, [&] { return now; }, o);
        std::vector<std::string> reports;
        auto token = monitor.listen([&](const std::string& code) { reports.push_back(code); });
        monitor.start();
        // pumpUntil drives one object through pump(), so this joins the monitor's tick and the
        // client's pump into one frame, in that order.
        struct Frame {
            ReachabilityMonitor& m;
            HttpClient& h;
            void pump() { m.tick(); h.pump(); }
        } f{monitor, http};
        ASSERT_TRUE(pumpUntil(f, [&] { return !reports.empty(); })) << c.url;
        EXPECT_EQ(reports, std::vector<std::string>{c.told}) << c.url;
    }
    EXPECT_EQ(server.requests().front().method, "HEAD");
}

TEST(Reachability, RecordingTwinReportsWhatItIsTold) {
    RecordingReachability net;
    std::vector<std::string> reports;
    auto token = net.listen([&](const std::string& c) { reports.push_back(c); });
    net.setAvailable(true);
    net.tick();
    EXPECT_TRUE(reports.empty());  // not started
    net.start();
    net.tick();
    // Setting the value it already has must not lead to a second report.
    net.setAvailable(true);
    net.tick();
    net.setAvailable(false);
    net.tick();
    EXPECT_EQ(reports, (std::vector<std::string>{Reachability::kAvailable, Reachability::kUnavailable}));
    EXPECT_EQ(net.starts(), 1);
}

}  // namespace
