// A seeded monkey plays the real app as a small child would: taps everywhere and on buttons,
// drags, bursts of taps with several fingers, BACK, the app sent to the background, long waits,
// and restarts from the stores. After every event the invariants below must hold.
//
//   scripts/monkey.sh [seeds] [events]      long runs under the sanitizers, one process a seed
//   GLIMMER_MONKEY_SEEDS=4 GLIMMER_MONKEY_EVENTS=500000 build/monkey_tests --gtest_filter='Seeds/*'
//   GLIMMER_MONKEY_SEED=7 GLIMMER_MONKEY_EVENTS=5210 build/monkey_tests --gtest_filter=Monkey.Replay
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>

#include "AppFixture.h"
#include "data/PlayerData.h"
#include "game/gameGenerator.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "more_games/support/ServedPromo.h"
#include "screens/introScreen.h"
#include "screens/preGameScreen.h"

using namespace testing_app;

namespace {

int64_t envInt(const char* name, int64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

std::vector<uint64_t> envSeeds(std::vector<uint64_t> fallback) {
    const char* v = std::getenv("GLIMMER_MONKEY_SEEDS");
    if (!v || !*v) return fallback;
    std::vector<uint64_t> out;
    std::stringstream ss(v);
    std::string part;
    while (std::getline(ss, part, ',')) out.push_back(std::strtoull(part.c_str(), nullptr, 10));
    return out;
}

template <class T>
void countKind(DisplayObject* o, int& n) {
    if (dynamic_cast<T*>(o)) ++n;
    if (auto* c = dynamic_cast<Container*>(o))
        for (auto& k : c->children()) countKind<T>(k.get(), n);
}

void tappable(DisplayObject* o, std::vector<DisplayObject*>& out) {
    if (!o->visible()) return;
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    if (!o->name().empty() && o->mouseEnabled()) out.push_back(o);
    if (c->mouseChildren())
        for (auto& k : c->children()) tappable(k.get(), out);
}

// The more-games panel keeps its banner turning while it is closed, and the module's and the
// framework's engines are never on the display: their timers and frame steps are meant.
bool meantOffDisplay(const DisplayObject* o) {
    const std::string& n = o->name();
    if (n == "Z_Animator" || n == "Animator" || n == "Timekeeper") return true;
    for (; o; o = o->parent())
        if (dynamic_cast<const MoreGames*>(o)) return true;
    return false;
}

}  // namespace

struct MonkeyResult {
    bool ok = true;
    std::string failure;
    uint64_t digest = 1469598103934665603ull;
    int64_t events = 0;
    int rewards = 0;
    int restarts = 0;
    size_t peakObjects = 0;
};

constexpr size_t kMaxObjects = 8000;

class Monkey : public AppTest {
protected:
    MonkeyResult run(uint64_t seed, int64_t events) {
        MonkeyResult r;
        quit();
        stores = MemoryStoreFactory();
        launch(seed);
        launched();
        Random dice(seed * 7919 + 17);
        Trace::get().setKeepHistory(false);
        std::deque<std::string> recent;
        int startLevel = unlockSum();
        int dailyRewards = 0;
        // Memory: the most display objects seen while warming up bounds the rest of the run.
        const int64_t warm = std::max<int64_t>(1000, events / 5);
        size_t warmPeak = 0;
        for (int64_t i = 0; i < events && r.ok; ++i) {
            size_t hitsBefore = analytics->hits().size();
            std::string step = act(dice, r);
            for (size_t h = hitsBefore; h < analytics->hits().size(); ++h)
                if (analytics->hits()[h].category == "DailyReward") ++dailyRewards;
            recent.push_back(std::to_string(i) + ": " + step);
            if (recent.size() > 25) recent.pop_front();
            mix(r.digest, step + "|" + std::string(stateName(Repository::GAME_STATE)) + "|" + std::to_string(runtime->now()));
            std::string bad = check();
            int level = unlockSum();
            if (bad.empty() && level - startLevel != dailyRewards)
                bad = "unlocked items " + std::to_string(level - startLevel) + " but rewards " +
                      std::to_string(dailyRewards);
            size_t live = DisplayObject::liveCount();
            r.peakObjects = std::max(r.peakObjects, live);
            // The whole game on screen at once is a few thousand objects.
            if (bad.empty() && live > kMaxObjects)
                bad = "display objects: " + std::to_string(live) + ", more than the game ever needs";
            if (i < warm) warmPeak = std::max(warmPeak, live);
            else if (bad.empty() && live > warmPeak + warmPeak / 2 + 1000)
                bad = "display objects grow: " + std::to_string(live) + ", at most " + std::to_string(warmPeak) +
                      " while warming up";
            if (!bad.empty()) {
                std::ostringstream m;
                m << "seed " << seed << ", event " << i << ": " << bad << "\nreplay: GLIMMER_MONKEY_SEED=" << seed
                  << " GLIMMER_MONKEY_EVENTS=" << (i + 1) << " monkey_tests --gtest_filter=Monkey.Replay\nlast steps:\n";
                for (auto& s : recent) m << "  " << s << "\n";
                r.ok = false;
                r.failure = m.str();
            }
            r.events = i + 1;
        }
        r.rewards = dailyRewards;
        Trace::get().setKeepHistory(true);
        return r;
    }

    // After every start of the app, the world it starts in.
    virtual void launched() {}

    static void mix(uint64_t& h, const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    }

    int unlockSum() {
        int sum = 0;
        for (auto& [k, v] : stores.written("myDataGlimmerdell"))
            if (auto* n = std::get_if<int64_t>(&v)) sum += int(*n);
        return sum;
    }

    Point centre(DisplayObject* o) {
        Rect b = o->bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }

    Point somewhere(Random& d, bool aimed) {
        if (aimed) {
            std::vector<DisplayObject*> targets;
            tappable(&runtime->stage(), targets);
            if (!targets.empty()) {
                DisplayObject* t = targets[size_t(d.next() * double(targets.size()))];
                Point c = centre(t);
                // a child's aim is not perfect
                return {c.x + (d.next() - 0.5) * 20, c.y + (d.next() - 0.5) * 20};
            }
        }
        return {d.next() * 1280, d.next() * 820};
    }

    std::string act(Random& d, MonkeyResult& r) {
        Stage& s = runtime->stage();
        double pick = d.next();
        // In a round the child often solves the game in front of her.
        if (controller()->round() && d.next() < 0.2) pick = 0.81;
        std::ostringstream log;
        log.precision(1);
        log << std::fixed;
        if (pick < 0.45) {
            Point p = somewhere(d, d.next() < 0.7);
            s.pointerDown(0, p.x, p.y);
            runtime->advanceFrames(1 + int(d.next() * 3));
            s.pointerUp(0, p.x, p.y);
            runtime->advanceFrames(1);
            log << "tap " << p.x << "," << p.y;
        } else if (pick < 0.65) {
            Point a = somewhere(d, d.next() < 0.8), b = somewhere(d, d.next() < 0.6);
            int frames = 4 + int(d.next() * 30);
            bool second = d.next() < 0.2;
            s.pointerDown(1, a.x, a.y);
            runtime->advanceFrames(1);
            for (int f = 1; f <= frames; ++f) {
                double k = double(f) / frames;
                s.pointerMove(1, a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k);
                if (second && f == frames / 2) {
                    Point q = somewhere(d, false);
                    s.pointerDown(2, q.x, q.y);
                    s.pointerUp(2, q.x, q.y);
                }
                runtime->advanceFrames(1);
            }
            s.pointerUp(1, b.x, b.y);
            runtime->advanceFrames(1);
            log << "drag " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " in " << frames
                << (second ? " with a second finger" : "");
        } else if (pick < 0.72) {
            int n = 3 + int(d.next() * 6);
            log << "burst";
            for (int k = 0; k < n; ++k) {
                Point p = somewhere(d, d.next() < 0.5);
                int finger = 3 + k % 3;
                s.pointerDown(finger, p.x, p.y);
                s.pointerUp(finger, p.x, p.y);
                log << " " << p.x << "," << p.y;
            }
            runtime->advanceFrames(1);
        } else if (pick < 0.77) {
            s.keyDown(key::Back);
            runtime->advanceFrames(1);
            log << "back";
        } else if (pick < 0.80) {
            s.deactivate();
            runtime->advanceFrames(1 + int(d.next() * 10));
            s.activate();
            runtime->advanceFrames(1);
            log << "background and back";
        } else if (pick < 0.82) {
            // The child solves the game in front of her: the game reports its level finished.
            if (auto* round = controller()->round()) {
                round->levelFinished();
                runtime->advanceFrames(1);
                log << "game solved";
            } else {
                runtime->advanceFrames(1);
                log << "frame";
            }
        } else if (pick < 0.995) {
            double ms = d.next() < 0.9 ? 50 + d.next() * 1500 : 2000 + d.next() * 6000;
            wait(ms);
            log << "wait " << ms;
        } else {
            quit();
            launch(d.nextBits());
            launched();
            ++r.restarts;
            log << "restart";
        }
        return log.str();
    }

    std::string check() {
        static const std::set<std::string> states = {"intro", "choseGame", "pregame", "ingame",
                                                      "moreGames", "moreGamesIngame", "none"};
        const std::string st(stateName(Repository::GAME_STATE));
        if (!states.count(st)) return "GAME_STATE is " + st;
        int intros = 0, pregames = 0, rounds = 0;
        countKind<introScreen>(&runtime->stage(), intros);
        countKind<preGameScreen>(&runtime->stage(), pregames);
        countKind<gameGenerator>(&runtime->stage(), rounds);
        if (intros > 1 || pregames > 1 || rounds > 1)
            return "screens on display: " + std::to_string(intros) + " intro, " + std::to_string(pregames) +
                   " pre-game, " + std::to_string(rounds) + " round";
        auto* c = controller();
        bool quitUp = c->quitConfirm() != nullptr;
        auto want = [&](bool cond, const char* what) { return cond ? std::string() : st + " but " + what; };
        std::string bad;
        if (st == "intro") bad = want(c->intro() && !c->intro()->panel() && !c->preGame() && !c->round() && !quitUp,
                                      "not the bare intro");
        else if (st == "choseGame") bad = want(c->intro() && c->intro()->panel(), "no selection panel");
        else if (st == "pregame") bad = want(c->preGame() && !c->round() && !c->intro(), "not the pre-game screen alone");
        else if (st == "ingame") bad = want(c->preGame() && c->round(), "no round over the pre-game screen");
        else if (st == "none") bad = want(quitUp, "no quit question");
        else if (st == "moreGames") bad = want(c->intro() && !quitUp, "no intro");
        if (!bad.empty()) return bad;
        if (intros != (c->intro() ? 1 : 0) || pregames != (c->preGame() ? 1 : 0) || rounds != (c->round() ? 1 : 0))
            return "a screen on display that the controller does not hold";
        if (auto* promo = DocumentClass::myQuillon.get(); promo && promo->moreGames) {
            const MoreGames& panel = *promo->moreGames;
            int panels = 0;
            countKind<MoreGames>(&runtime->stage(), panels);
            if (panels > 1) return "two more-games panels on display";
            if (panel.onStage() != panel.isActive()) return panel.isActive() ? "the panel open off the display" : "the panel shown closed";
            if (panel.isActive() && st != "moreGames" && st != "moreGamesIngame") return st + " but the more-games panel is open";
            if (st == "moreGamesIngame" && !(panel.isActive() && c->preGame())) return st + " but no panel over the pre-game screen";
        }

        auto player = stores.written("myDataWavelarkglimmerdell");
        if (player.size() != PlayerData::KEYS.size()) return "player store holds " + std::to_string(player.size()) + " keys";
        for (auto& k : PlayerData::KEYS) {
            auto it = player.find(k);
            if (it == player.end()) return "player store lacks " + k;
            bool isInt = k == "nextAchiv" || k == "achievements";
            if (isInt != std::holds_alternative<int64_t>(it->second) ||
                (!isInt && !std::holds_alternative<bool>(it->second)))
                return "player key " + k + " has the wrong type";
        }
        auto deco = stores.written("myDataGlimmerdell");
        if (deco.size() != Repository::DECORATION_CATEGORIES.size()) return "decoration store holds the wrong keys";
        for (auto& cat : Repository::DECORATION_CATEGORIES) {
            auto it = deco.find(cat.nume);
            if (it == deco.end() || !std::holds_alternative<int64_t>(it->second))
                return "decoration key " + cat.nume + " missing or not a number";
        }
        bool selected = false;
        for (auto& g : introScreen::GAMES) selected |= std::get<bool>(player.at(g));
        if (!selected) return "no game selected";

        for (auto& o : runtime->scheduler().liveOwners()) {
            auto* d = static_cast<const DisplayObject*>(o.display);
            if (d && !d->onStage() && !meantOffDisplay(d)) return "a timer of an object off the display: " + d->name();
        }
        for (auto& t : runtime->tweens().targets())
            if (!t->onStage()) return "a tween of an object off the display: " + t->name();
        for (auto* f : runtime->frameListenerObjects())
            if (!f->onStage() && !meantOffDisplay(f)) return "a frame listener of an object off the display: " + f->name();
        return {};
    }
};

class MonkeySeeds : public Monkey, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(MonkeySeeds, NeverBreaksAnInvariant) {
    int64_t events = envInt("GLIMMER_MONKEY_EVENTS", 100000);
    MonkeyResult r = run(GetParam(), events);
    EXPECT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.events, events);
    std::printf("monkey seed %llu: %lld events, %d rewards, %d restarts, at most %zu display objects, run %016llx\n",
                (unsigned long long)GetParam(), (long long)r.events, r.rewards, r.restarts, r.peakObjects,
                (unsigned long long)r.digest);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeySeeds, ::testing::ValuesIn(envSeeds({1, 2, 3})));

TEST_F(Monkey, SameSeedGivesTheSameRun) {
    MonkeyResult a = run(99, 3000);
    MonkeyResult b = run(99, 3000);
    ASSERT_TRUE(a.ok) << a.failure;
    EXPECT_EQ(a.digest, b.digest);
    MonkeyResult c = run(100, 3000);
    EXPECT_NE(a.digest, c.digest);
}

TEST_F(Monkey, Replay) {
    int64_t seed = envInt("GLIMMER_MONKEY_SEED", -1);
    if (seed < 0) GTEST_SKIP() << "set GLIMMER_MONKEY_SEED (and GLIMMER_MONKEY_EVENTS) to replay a run";
    MonkeyResult r = run(uint64_t(seed), envInt("GLIMMER_MONKEY_EVENTS", 100000));
    EXPECT_TRUE(r.ok) << r.failure;
}

TEST_F(Monkey, ScreensComeAndGoWithoutGrowth) {
    auto cycle = [&] {
        tap("choseGameBtn");
        tap("pannel.playBtn");
        wait(500);
        back();
        wait(500);
    };
    cycle();
    size_t first = DisplayObject::liveCount();
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_LE(DisplayObject::liveCount(), first + 50) << "after one visit " << first;
}

// The same child with the more-games panel loaded from the sample on a loopback server: it
// opens from the title screen and the pre-game screen, and its boxes, banner and gate are
// played with too.
class MonkeyWithPanel : public Monkey {
protected:
    void SetUp() override {
        served.install();
        Monkey::SetUp();
    }
    void launched() override {
        DocumentClass::myQuillon->moreGames->xml_link = served.configUrl();
        ASSERT_TRUE(served.connect(*runtime, *DocumentClass::myQuillon->moreGames));
        // Later banners are fetched as their turn comes: every frame waits for the network.
        runtime->onFrameHook({}, [this] {
            glimmer::testing::pumpUntil(served.http, [this] { return served.http.pending() == 0; });
        });
    }
    ServedPromo served;
};

TEST_F(MonkeyWithPanel, NeverBreaksAnInvariantWithThePanelReady) {
    for (uint64_t seed : envSeeds({4, 5})) {
        MonkeyResult r = run(seed, envInt("GLIMMER_MONKEY_EVENTS", 10000));
        EXPECT_TRUE(r.ok) << r.failure;
        std::printf("monkey seed %llu with the panel: %lld events, %d restarts, run %016llx\n", (unsigned long long)seed,
                    (long long)r.events, r.restarts, (unsigned long long)r.digest);
    }
}

// Runs the monkey once failed on, kept as they were found.
TEST_F(Monkey, RunsThatOnceFailedStayFixed) {
    struct Case { uint64_t seed; int64_t events; const char* fault; };
    const Case cases[] = {
        // A numbers game built all 30 of its dot pictures (26,000 objects) at start.
        {1, 3867, "display objects grow"},
        {2, 2713, "display objects grow"},
    };
    for (auto& c : cases) {
        MonkeyResult r = run(c.seed, c.events);
        EXPECT_TRUE(r.ok) << c.fault << "\n" << r.failure;
    }
}
