/*
 * Checks how reminders are stored, replaced, traced and retried when no session bus can be
 * reached, and how the recording double reports the same calls. Most tests build a
 * DesktopNotifications on a temporary folder, start it, schedule a series and drive it with tick()
 * and times of their own. The results are read from the object, from a second object opened on the
 * same folder, or from the trace history after a remembered position. Changes reach the disk
 * through tick() or save(), so a test calls one of them before it reads the file back. Write hooks
 * limit the space to make saving fail.
 */
#include "platform/services/Notifications.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;

constexpr int64_t kDay = 86400000;
constexpr int64_t kLaunch = 1766448000000;  // a launch on 23 December 2025

// A series like the game's: ids 2000 to 18000, the first five on days 1, 2, 3, 7 and 14.
std::vector<Reminder> series(int64_t now) {
    // Entry i becomes id 2000 + 1000 * i with the day as its extra: i = 3 gives id 5000, due on
    // day 7, extra "7". The loop bound of 17 has to match the length of this list.
    const int days[] = {1, 2, 3, 7, 14, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
    std::vector<Reminder> out;
    out.reserve(17);
    for (int i = 0; i < 17; ++i)
        out.push_back({2000 + 1000 * i, now + days[i] * kDay, "Glimmerdell", "Come play and get awesome items!", "Cool!",
                       std::to_string(days[i])});
    return out;
}

// `mark` is the history's size at an earlier moment, so records left by other tests are passed
// over. The matches are copied, so later tracing cannot disturb them.
std::vector<nlohmann::json> recordsSince(size_t mark, const char* kind) {
    std::vector<nlohmann::json> out;
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i)
        if (h[i]["kind"] == kind) out.push_back(h[i]);
    return out;
}

std::vector<std::string> traceTextsSince(size_t mark) {
    std::vector<std::string> out;
    for (auto& r : recordsSince(mark, "trace")) out.push_back(r["text"]);
    return out;
}

// Reminders come due with no session bus, so the test never puts anything on a real desktop.
class NoDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Either variable can lead GIO to a session bus, so both are removed. Those that had a
        // value are remembered; the others simply stay unset after the test.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
    }
    void launch(DesktopNotifications& n, int64_t now) {
        n.start(nullptr);
        // Clears what start() loaded from the folder, so the new series stands alone. Nothing is
        // written until the tick at the end.
        n.cancelAll();
        for (auto& r : series(now)) n.schedule(r);
        n.tick(now);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
    TempDir dir_;
};

TEST_F(NoDesktop, TwoLaunchesAnHourApartLeaveSeventeenRemindersFromTheSecond) {
    {
        DesktopNotifications n(dir_.path());
        launch(n, kLaunch);
    }
    DesktopNotifications n(dir_.path());
    n.start(nullptr);
    EXPECT_EQ(n.scheduled(), series(kLaunch)) << "the schedule survives the restart";
    n.cancelAll();
    // The ids are the same as in the first launch and the times one hour later, so leftovers of
    // the old series would show up in the comparison.
    for (auto& r : series(kLaunch + 3600000)) n.schedule(r);
    n.tick(kLaunch + 3600000);

    // The tick has already written the new series, so this object reads it from disk although `n`
    // is still open.
    DesktopNotifications after(dir_.path());
    after.start(nullptr);
    EXPECT_EQ(after.scheduled(), series(kLaunch + 3600000));
}

TEST_F(NoDesktop, EveryCallIsANotificationRecordWithItsFields) {
    DesktopNotifications n(dir_.path());
    size_t mark = Trace::get().history().size();
    n.start(nullptr);
    n.cancelAll();
    n.schedule({5000, kLaunch + 7 * kDay, "Glimmerdell", "Hooray! Let's work together!", "Cool!", "7"});
    auto recs = recordsSince(mark, "notification");
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0]["op"], "register");
    EXPECT_EQ(recs[1]["op"], "cancelAll");
    nlohmann::json expected = {{"kind", "notification"}, {"op", "schedule"}, {"id", 5000}, {"at", kLaunch + 7 * kDay},
                               {"title", "Glimmerdell"}, {"text", "Hooray! Let's work together!"},
                               {"action", "Cool!"}, {"extra", "7"}};
    // The "t" field is taken out so that the remaining fields can be compared as a whole, which
    // also catches unexpected extra ones.
    recs[2].erase("t");
    EXPECT_EQ(recs[2], expected);
}

TEST_F(NoDesktop, ADueReminderWithoutAServiceStaysDueAndIsTriedAgainAMinuteLater) {
    DesktopNotifications n(dir_.path());
    launch(n, kLaunch);
    size_t mark = Trace::get().history().size();
    // One millisecond before the first reminder is due, so nothing may be traced.
    n.tick(kLaunch + kDay - 1);
    EXPECT_TRUE(traceTextsSince(mark).empty());
    EXPECT_EQ(n.scheduled().size(), 17u);

    n.tick(kLaunch + 2 * kDay);  // the first two are due
    auto lines = traceTextsSince(mark);
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match at the start alone, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(lines[0].rfind("reminder 2000 due", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("reminder 3000 due", 0), 0u) << lines[1];
#ifdef GLIMMER_HAVE_LIBNOTIFY
    EXPECT_NE(lines[0].find("not shown: no session bus"), std::string::npos) << lines[0];
#endif
    EXPECT_EQ(n.scheduled().size(), 17u) << "nothing is dropped";

    // Not asked again every frame, but a minute later.
    mark = Trace::get().history().size();
    // The failed attempt was at two days exactly. 16 ms and 59 s later it is too early to try
    // again; at 60 s both reminders are tried once more.
    n.tick(kLaunch + 2 * kDay + 16);
    n.tick(kLaunch + 2 * kDay + 59 * 1000);
    EXPECT_TRUE(traceTextsSince(mark).empty());
    n.tick(kLaunch + 2 * kDay + 60 * 1000);
    EXPECT_EQ(traceTextsSince(mark).size(), 2u);

    DesktopNotifications again(dir_.path());
    n.save();
    again.start(nullptr);
    EXPECT_EQ(again.scheduled().size(), 17u);
}

TEST_F(NoDesktop, TicksWithoutChangesDoNotWriteTheSchedule) {
    DesktopNotifications n(dir_.path());
    launch(n, kLaunch);
    // Reads the counter from the file itself. It goes up by one with each write, so it shows how
    // often the schedule was saved.
    auto seqOnDisk = [&] {
        std::ifstream in(n.path());
        return nlohmann::json::parse(in)["seq"].get<int>();
    };
    const int seq = seqOnDisk();
    EXPECT_EQ(seq, 1) << "the whole launch is one write";
    for (int64_t t = kLaunch; t < kLaunch + 1000 * 16; t += 16) n.tick(t);
    EXPECT_EQ(seqOnDisk(), seq);
    // Replaces the series' own reminder 2000, so the count stays at 17. The next tick, 1 ms before
    // it is due, writes this one change.
    n.schedule({2000, kLaunch + 5, "Glimmerdell", "x", "Cool!", "1"});
    n.tick(kLaunch + 4);
    EXPECT_EQ(seqOnDisk(), seq + 1);
    n.tick(kLaunch + 5);  // due, but no service to show it: it stays, and the file with it
    EXPECT_EQ(seqOnDisk(), seq + 1);
    EXPECT_EQ(n.scheduled().size(), 17u);
}

TEST_F(NoDesktop, AReminderWithTheSameIdReplacesTheEarlierOne) {
    DesktopNotifications n(dir_.path());
    n.start(nullptr);
    n.schedule({2000, kLaunch + kDay, "Glimmerdell", "old", "Cool!", "1"});
    n.schedule({3000, kLaunch + 2 * kDay, "Glimmerdell", "other", "Cool!", "2"});
    n.schedule({2000, kLaunch + 3 * kDay, "Glimmerdell", "new", "Cool!", "1"});
    ASSERT_EQ(n.scheduled().size(), 2u);
    // The list is ordered by time. The new 2000 is due on day 3 and so comes after 3000 on day 2,
    // at index 1.
    EXPECT_EQ(n.scheduled()[1].text, "new");
    size_t mark = Trace::get().history().size();
    // Just past the time the replaced reminder had, and before either of the remaining two.
    n.tick(kLaunch + kDay + 1);
    EXPECT_TRUE(traceTextsSince(mark).empty()) << "the replaced time no longer fires";
}

TEST_F(NoDesktop, OpenedFromAReminderIsToldAtStartAndRecorded) {
    for (const std::optional<std::string>& extra : {std::optional<std::string>("7"), std::optional<std::string>()}) {
        DesktopNotifications n(dir_.path(), extra);
        std::vector<std::string> heard;
        size_t mark = Trace::get().history().size();
        n.start([&](const std::string& e) { heard.push_back(e); });
        EXPECT_EQ(n.openedFrom(), extra);
        auto recs = recordsSince(mark, "notification");
        if (extra) {
            EXPECT_EQ(heard, std::vector<std::string>{"7"});
            // The records are the registration and then the opening. Without an extra there is
            // just the registration.
            ASSERT_EQ(recs.size(), 2u);
            EXPECT_EQ(recs[1]["op"], "opened");
            EXPECT_EQ(recs[1]["extra"], "7");
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(recs.size(), 1u);
        }
    }
}

TEST_F(NoDesktop, ADamagedScheduleFileStartsEmptyAndIsKeptAside) {
    {
        DesktopNotifications n(dir_.path());
        launch(n, kLaunch);
    }
    std::string path = dir_ / "notifications.json";
    { std::ofstream(path, std::ios::trunc) << "{\"reminders\": [{\"id\": 20"; }
    // Removes the previous copy beside the file, so the reminders cannot be recovered from there.
    std::remove((path + ".prev").c_str());
    DesktopNotifications n(dir_.path());
    n.start(nullptr);
    EXPECT_TRUE(n.scheduled().empty());
    size_t mark = Trace::get().history().size();
    // The series ends on day 360, so at day 400 any reminder that had survived the damage would be
    // due and would leave a line.
    n.tick(kLaunch + 400 * kDay);
    for (auto& line : traceTextsSince(mark)) EXPECT_EQ(line.find("due"), std::string::npos) << line;
    std::ifstream kept(path + ".corrupt-1");
    EXPECT_TRUE(kept.good());
}

TEST_F(NoDesktop, AFailedWriteKeepsTheOldScheduleAndIsRetriedNextTick) {
    {
        DesktopNotifications n(dir_.path());
        launch(n, kLaunch);
    }
    WriteHooks hooks;
    // Ten bytes are too few for the series, so the write fails partway.
    hooks.spaceLeft = 10;
    {
        DesktopNotifications n(dir_.path(), std::nullopt, &hooks);
        n.start(nullptr);
        n.cancelAll();
        for (auto& r : series(kLaunch + kDay / 2)) n.schedule(r);
        EXPECT_NE(n.save(), "");
        DesktopNotifications reader(dir_.path());
        reader.start(nullptr);
        EXPECT_EQ(reader.scheduled(), series(kLaunch)) << "the old series is still whole";
        // Lifts the limit. The tick that follows has no new change to save; it succeeds because
        // the failed one is still pending.
        hooks.spaceLeft = SIZE_MAX;
        n.tick(kLaunch + kDay / 2);
    }
    DesktopNotifications reader(dir_.path());
    reader.start(nullptr);
    EXPECT_EQ(reader.scheduled(), series(kLaunch + kDay / 2));
}

TEST_F(NoDesktop, AScheduleThatCannotBeSavedIsRetriedWithAGrowingDelayNotEveryFrame) {
    WriteHooks hooks;
    hooks.spaceLeft = 0;
    int attempts = 0;
    hooks.beforeStep = [&](WriteStep s) {
        // Counts the step that creates the temporary file, which happens once per attempt, even
        // when the attempt then fails.
        if (s == WriteStep::CreateTemp) ++attempts;
    };
    DesktopNotifications n(dir_.path(), std::nullopt, &hooks);
    n.start(nullptr);
    for (auto& r : series(kLaunch)) n.schedule(r);
    int64_t t = kLaunch;
    // The wait doubles after each failure: 1, 2, 4, 8 and 16 s. The try after 31 s would come at
    // 63 s, beyond the 34 s covered here.
    for (; t < kLaunch + 34000; t += 16) n.tick(t);
    // Tries at 0, 1, 3, 7, 15 and 31 s.
    EXPECT_EQ(attempts, 6);
    hooks.spaceLeft = SIZE_MAX;
    // Ten minutes is just an upper limit; the loop stops at the seventh attempt.
    for (; t < kLaunch + 34000 + 10 * 60 * 1000; t += 16) {
        n.tick(t);
        if (attempts == 7) break;
    }
    EXPECT_EQ(attempts, 7) << "the next try, at 63 s, succeeds";
    DesktopNotifications reader(dir_.path());
    reader.start(nullptr);
    EXPECT_EQ(reader.scheduled(), series(kLaunch));
    for (int i = 0; i < 100; ++i) n.tick(t += 16);
    EXPECT_EQ(attempts, 7) << "a saved schedule is not written again";
}

TEST(RecordingNotifications, RecordsEveryCallAndFiresDueRemindersOnce) {
    RecordingNotifications n(true, "30");
    std::vector<std::string> heard;
    size_t mark = Trace::get().history().size();
    n.start([&](const std::string& e) { heard.push_back(e); });
    n.cancelAll();
    for (auto& r : series(kLaunch)) n.schedule(r);
    n.click("1");
    // Three reminders are due by day 3: 2000, 3000 and 4000. The second tick at the same time must
    // not fire them again.
    n.tick(kLaunch + 3 * kDay);
    n.tick(kLaunch + 3 * kDay);

    EXPECT_EQ(heard, (std::vector<std::string>{"30", "1"}));
    EXPECT_EQ(n.openedFrom(), "1");
    // One register, one opened from the start, one cancelAll, 17 schedules and one opened from the
    // click make 21. The first schedule is thus at index 3 and the click at index 20.
    ASSERT_EQ(n.calls().size(), 21u);
    EXPECT_EQ(n.calls()[0].op, "register");
    EXPECT_EQ(n.calls()[1].op, "opened");
    EXPECT_EQ(n.calls()[2].op, "cancelAll");
    EXPECT_EQ(n.calls()[3].reminder, series(kLaunch)[0]);
    EXPECT_EQ(n.calls()[20].extra, "1");
    ASSERT_EQ(n.fired().size(), 3u);
    EXPECT_EQ(n.fired()[2].id, 4000);
    EXPECT_EQ(n.scheduled().size(), 14u);
    EXPECT_EQ(recordsSince(mark, "notification").size(), n.calls().size());
    EXPECT_FALSE(RecordingNotifications(false).supported());
}

}  // namespace
}  // namespace glimmer
