/*
 * Checks what a TrackManager passes on to an analytics tracker, and that it passes on nothing
 * until it has been started with a tracker to use. The fixture replaces the tracker factory with
 * one that hands over a RecordingAnalytics and keeps a raw pointer to it, so a test can read back
 * the hits in the order they were sent.
 */
#include <gtest/gtest.h>

#include "more_games/TrackManager.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"
#include "platform/services/Analytics.h"
#include "platform/services/Settings.h"

using namespace glimmer;

class TrackManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrackManager::setTrackerFactory([this] {
            // Ownership leaves with the returned pointer; recorder only looks on, and stays null
            // until the factory is first called.
            auto a = std::make_unique<RecordingAnalytics>();
            recorder = a.get();
            return a;
        });
    }
    // The factory captures this fixture, so it has to be gone before the fixture is.
    void TearDown() override { TrackManager::setTrackerFactory(nullptr); }

    Runtime rt;
    RecordingAnalytics* recorder = nullptr;
};

TEST_F(TrackManagerTest, EveryReportIsDroppedBeforeStart) {
    TrackManager t;
    t.trackScreen("panel");
    t.trackAction("Installed games number", 2);
    t.trackGameAccess("panel-more-games-icon", "/view/icon-p0", "From:");
    t.trackError("bad");
    EXPECT_EQ(recorder, nullptr) << "no tracker is even made";
    EXPECT_FALSE(t.started());
}

TEST_F(TrackManagerTest, ReportsBecomePageViewsAndEventsOnTheModulesOwnAccount) {
    MemorySettings settings(nlohmann::json{{"promo", {{"trackingId", "G-PROMO"}}}});
    TrackManager t;
    Trace::get().clearHistory();
    t.start(&rt.stage(), TrackManager::moduleTrackingId(settings));
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->trackingIds(), std::vector<std::string>{"G-PROMO"});
    EXPECT_EQ(t.current_id, "G-PROMO");

    const std::string gameId;  // a host without a game id
    const int index = 3;
    t.trackScreen("more-games");
    t.trackGameAccess("panel-more-games-icon", std::string() + "/view/icon-p" + std::to_string(index), "From:" + gameId);
    t.trackAction("Installed games number", 0);
    t.trackError("no banner");

    auto& h = recorder->hits();
    // Four reports give four hits in call order, so start() sends none of its own. A number
    // travels as text: the count 0 arrives as the action "0".
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].type, "screenview");
    EXPECT_EQ(h[0].name, "more-games");
    EXPECT_EQ(h[1].category, "panel-more-games-icon");
    EXPECT_EQ(h[1].action, "/view/icon-p3");
    EXPECT_EQ(h[1].label, "From:");
    EXPECT_EQ(h[2].category, "Installed games number");
    EXPECT_EQ(h[2].action, "0");
    EXPECT_EQ(h[2].label, "event");
    EXPECT_EQ(h[3].category, "ERROR");
    EXPECT_EQ(h[3].action, "no banner");
    EXPECT_EQ(h[3].label, "error");
    bool line = false;
    for (auto& r : Trace::get().history())
        if (r.value("text", "") == "-- track screen: more-games") line = true;
    EXPECT_TRUE(line);
}

TEST_F(TrackManagerTest, WithoutAnAnalyticsServiceItStaysSilent) {
    // With no factory there is no tracker for start() to take, so the manager must still count as
    // not started.
    TrackManager::setTrackerFactory(nullptr);
    TrackManager t;
    t.start(&rt.stage(), "G-PROMO");
    t.trackScreen("x");
    EXPECT_FALSE(t.started());
}
