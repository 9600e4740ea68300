/*
 * Checks the order in which the screen manager calls a screen's hooks, and how requests queue
 * while a switch is under way. Test screens write each hook to a shared log, and the fixture adds
 * "finished" to it whenever the manager reports a loaded screen, so one list shows how the two
 * interleave. Screens reach the manager as a name and a factory, and are built only when their
 * turn comes. The manager's stacker, which does the queueing, is also tested alone at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/Structure.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
using namespace vessa;

namespace {
// Points at the running test's log, since screens built by the manager have no access to the
// fixture. Null between tests, when notes are dropped.
std::vector<std::string>* g_log = nullptr;
void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// A screen that logs its hooks; with `frames` > 0 its entrance and exit animate that long.
class LoggingScreen : public CoreScreen {
public:
    LoggingScreen(BaseScreenManager& m, std::string name, int frames) : CoreScreen(m), frames_(frames) {
        _name = std::move(name);
    }
    void create(BaseScreenManager& m, int) override {
        note(_name + ".create");
        m.screenContainer->addChild(self());
    }
    void onPreload(const std::any& p) override {
        note(_name + ".preload:" + (p.has_value() ? std::any_cast<std::string>(p) : std::string("-")));
    }
    void onLoad(const std::any&) override { animate("load"); }
    void onUnload(const std::any&) override { animate("unload"); }
    void onLoadFinish() override { note(_name + ".loadFinish"); }
    void onUnloadFinish() override { note(_name + ".unloadFinish"); }
    void destroy() override {
        note(_name + ".destroy");
        removeFromParent();
    }

private:
    void animate(const std::string& what) {
        note(_name + "." + what);
        if (frames_ <= 0) return;
        startAnimating();
        // The wait ends 1 ms short of the last frame, so rounding of frame times cannot push it
        // one frame later. For 3 frames at 60 a second it is 50 - 1 = 49 ms.
        after(frames_ * 1000.0 / 60 - 1, [this] { stopAnimating(); });
    }
    int frames_;
};

template <int Frames>
struct Named {
    static ScreenClass make(const std::string& name) {
        // The name is captured by value because the factory may run long after make() returns,
        // once earlier requests are done.
        return {name, [name](BaseScreenManager& m) { return std::make_shared<LoggingScreen>(m, name, Frames); }};
    }
};

// Fails in its constructor, so the manager never gets a screen to call hooks on.
class Throws : public CoreScreen {
public:
    explicit Throws(BaseScreenManager& m) : CoreScreen(m) { throw std::runtime_error("no art"); }
};
}  // namespace

class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        structure = make<Structure>(800, 600);
        rt.stage().addChild(structure);
        manager().addEventListener(BaseScreenManager::FINISHED_LOAD_SCREEN, [this](Event& e) {
            log.push_back("finished");
            EXPECT_NE(SpecialEvent::parameterOf(e), nullptr) << "listeners always receive a SpecialEvent";
        });
    }
    // The log is the fixture's last member and is destroyed before the structure, so the pointer
    // must be cleared before the screens go.
    void TearDown() override { g_log = nullptr; }
    ScreenManager& manager() { return *structure->screenManager; }

    Runtime rt;
    std::shared_ptr<Structure> structure;
    std::vector<std::string> log;
};

TEST_F(ScreenManagerTest, TheFirstScreenLoadsAtOnceAndFinishesOnTheNextFrame) {
    int invalidations = 0;
    structure->pillar->attachEvent(Core::EVENT_RENDER, [&](Event&) { ++invalidations; });
    manager().loadScreen(Named<0>::make("intro"), std::string("hello"));
    EXPECT_EQ(log, (std::vector<std::string>{"intro.create", "intro.preload:hello", "intro.load"}));
    EXPECT_EQ(invalidations, 1);
    rt.advanceFrames(1);
    EXPECT_EQ(log.back(), "intro.loadFinish");
    EXPECT_EQ(log[log.size() - 2], "finished");
    EXPECT_FALSE(manager().stacker.checkProgress());
    EXPECT_EQ(manager().currentScreen->_name, "intro");
}

TEST_F(ScreenManagerTest, TwoRequestsInOneFrameRunOneAfterTheOtherWithExitAndEntranceWaits) {
    manager().loadScreen(Named<3>::make("a"));
    manager().loadScreen(Named<3>::make("b"));
    EXPECT_EQ(manager().stacker.waiting(), 1u);
    // Enough for three waits of 3 frames each: the entrance of a, its exit, then the entrance of
    // b.
    rt.advanceFrames(20);
    // The manager is called back before a screen's own finish hook, so the next request is
    // already under way when it runs.
    const std::vector<std::string> expected = {
        "a.create", "a.preload:-", "a.load",    "finished", "b.create",       "b.preload:-", "a.unload",
        "a.loadFinish", "a.destroy", "b.load", "a.unloadFinish", "finished", "b.loadFinish"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(manager().screenContainer->numChildren(), 1);
    EXPECT_EQ(manager().lastScreen, nullptr);
}

TEST_F(ScreenManagerTest, AnAnimatedEntranceHoldsTheFinishUntilItEnds) {
    manager().loadScreen(Named<5>::make("slow"));
    rt.advanceFrames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "finished"), 0);
    // The entrance lasts about 82 ms. Three frames reach 50 ms, still inside it; seven reach about
    // 117 ms.
    rt.advanceFrames(4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "finished"), 1);
}

TEST_F(ScreenManagerTest, WithoutClearingTheLastScreenStaysWhereItPutItself) {
    manager().CLEAR_LAST_SCREEN = false;
    manager().loadScreen(Named<0>::make("a"));
    manager().loadScreen(Named<0>::make("b"));
    rt.advanceFrames(5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.destroy"), 0);
    // A screen leaves the container only in its own destroy(), which is not called here, so both
    // remain.
    EXPECT_EQ(manager().screenContainer->numChildren(), 2);
    EXPECT_EQ(manager().lastScreen->_name, "a");
}

TEST_F(ScreenManagerTest, AScreenThatCannotBeBuiltIsTracedAndNeverBlocksTheQueue) {
    Trace::get().clearHistory();
    manager().loadScreen(Named<0>::make("a"));
    rt.advanceFrames(2);
    manager().loadScreen(screenClass<Throws>("broken"));
    manager().loadScreen(Named<0>::make("c"));
    rt.advanceFrames(5);
    bool traced = false;
    for (auto& r : Trace::get().history())
        if (r.value("text", "").rfind("Error @ load screen: no art", 0) == 0) traced = true;
    EXPECT_TRUE(traced);
    // One each for a, broken and c: a failed load still reports its finish, and that lets the
    // queue move on.
    EXPECT_EQ(std::count(log.begin(), log.end(), "finished"), 3);
    EXPECT_EQ(manager().currentScreen->_name, "c");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.destroy"), 1) << "the old screen went with the next switch";
}

TEST_F(ScreenManagerTest, StackerServesOneCallAtATime) {
    Stacker s;
    std::vector<int> ran;
    EXPECT_TRUE(s.stackFunction([&](Stacker&, const Params& p) { ran.push_back(std::any_cast<int>(p[0])); }, {1}));
    // The result tells whether the function ran at once. This one waits, and runs inside the
    // endProgress() call that closes the first.
    EXPECT_FALSE(s.stackFunction([&](Stacker&, const Params& p) { ran.push_back(std::any_cast<int>(p[0])); }, {2}));
    EXPECT_EQ(ran, std::vector<int>{1});
    s.endProgress();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.checkProgress());
    s.endProgress();
    EXPECT_FALSE(s.checkProgress());
}
