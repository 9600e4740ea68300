// A seeded monkey plays the real app as a small child would, with both hands: taps everywhere
// and on buttons, long presses, drags with one finger or two at once, a palm resting on the
// screen while the other hand plays, bursts of taps, BACK, the app sent to the background with a
// finger still down, long waits, stalled and uneven frames, screens of many sizes, and restarts
// from the stores. Touches go through the window's own event handler as SDL finger and mouse
// events; the stores are the real ones on disk, with a disk that fails now and then. The games
// it can read off the display (matching, memory, difference) it wins by tapping; the others end
// through their level-finished callback. After every event the invariants below must hold.
//
//   scripts/monkey.sh [seeds] [events]      long runs under the sanitizers, one process a seed
//   GLIMMER_MONKEY_SEEDS=4 GLIMMER_MONKEY_EVENTS=500000 build/monkey_tests --gtest_filter='Seeds/*'
//   GLIMMER_MONKEY_SEED=7 GLIMMER_MONKEY_EVENTS=5210 build/monkey_tests --gtest_filter=Monkey.Replay
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>

#include "AppFixture.h"
#include "LedgerStores.h"
#include "data/PlayerData.h"
#include "game/gameGenerator.h"
#include "game/minigames/differenceGame.h"
#include "game/minigames/matchingGame.h"
#include "game/minigames/memoryGame.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "more_games/support/ServedPromo.h"
#include "platform/sdl/Window.h"
#include "screens/CustomSliderVertical.h"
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

template <class T>
void collectKind(DisplayObject* o, std::vector<T*>& out) {
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    if (auto* c = dynamic_cast<Container*>(o))
        for (auto& k : c->children()) collectKind<T>(k.get(), out);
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

Point globalOrigin(const DisplayObject& o) {
    return o.parent() ? o.parent()->localToGlobal({o.x(), o.y()}) : Point{o.x(), o.y()};
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Device screens the game meets: phones and tablets both ways round, desktops, a small window.
struct ScreenSize {
    int w, h;
};
constexpr ScreenSize kScreens[] = {{1280, 820}, {2048, 1536}, {1536, 2048}, {1920, 1080}, {2732, 2048},
                                   {720, 1280}, {640, 360},   {1024, 768},  {2400, 1080}};

// The frame rates of slow and fast machines.
constexpr double kFrameRates[] = {24, 1, 240};

// A place of the monkey's own for the stores, on a memory disk where there is one: the stores
// sync every save, and a real disk would make the monkey slow for nothing.
std::string makeDataDir() {
    std::error_code ec;
    std::string root = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                      : std::filesystem::temp_directory_path().string();
    std::string t = root + "/glimmer-monkey-XXXXXX";
    return ::mkdtemp(t.data()) ? t : std::string();
}

}  // namespace

struct MonkeyResult {
    bool ok = true;
    std::string failure;
    uint64_t digest = 1469598103934665603ull;
    int64_t events = 0;
    int rewards = 0;
    int restarts = 0;
    int wonByPlay = 0;
    int saves = 0, failedSaves = 0;
    size_t peakObjects = 0;
};

constexpr size_t kMaxObjects = 8000;

class Monkey : public AppTest {
protected:
    void SetUp() override {
        // A real window on SDL's dummy video driver: the event handler and its scaling are the
        // desktop's own.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        AppTest::SetUp();
    }
    void TearDown() override {
        stop();
        dropDataDir();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    MonkeyResult run(uint64_t seed, int64_t events) {
        MonkeyResult r;
        stop();
        dropDataDir();
        dataDir_ = makeDataDir();
        if (dataDir_.empty()) {
            r.ok = false;
            r.failure = "no folder for the stores";
            return r;
        }
        ledger_ = StoreLedger{};
        diskHooks_ = WriteHooks{};
        failingFor_ = 0;
        disk_ = std::make_unique<LedgerStores>(dataDir_, &diskHooks_, ledger_);
        storeFactory = disk_.get();
        Random dice(seed * 7919 + 17);
        start(seed, dice);
        Trace::get().setKeepHistory(false);
        std::deque<std::string> recent;
        lost_ = 0;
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
            if (recent.size() > size_t(envInt("GLIMMER_MONKEY_RECENT", 25))) recent.pop_front();
            mix(r.digest, step + "|" + std::string(stateName(Repository::GAME_STATE)) + "|" + std::to_string(runtime->now()));
            std::string bad = check();
            int level = unlockSum();
            if (bad.empty() && level - startLevel + lost_ != dailyRewards)
                bad = "unlocked items " + std::to_string(level - startLevel) + " (" + std::to_string(lost_) +
                      " lost with failed saves) but rewards " + std::to_string(dailyRewards);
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
        r.saves = ledger_.saves;
        r.failedSaves = ledger_.failedSaves;
        Trace::get().setKeepHistory(true);
        stop();
        return r;
    }

    // A launch in a window of a size drawn from the table.
    void start(uint64_t seed, Random& d) {
        launch(seed);
        win_ = std::make_unique<Window>(*runtime);
        const ScreenSize& size = kScreens[d.below(int(std::size(kScreens)))];
        Window::Config c;
        c.width = size.w, c.height = size.h;
        c.hidden = true;
        c.forceSoftware = true;
        std::string err;
        if (!win_->open(c, &err)) {
            ADD_FAILURE() << "no window: " << err;
            win_.reset();
        }
        pumpWindow();
        fingers_.clear();
        holds_.clear();
        sliders_.clear();
        launched();
    }

    // After every start of the app, the world it starts in.
    virtual void launched() {}
    void stop() {
        fingers_.clear();
        holds_.clear();
        sliders_.clear();
        win_.reset();
        quit();
    }
    void dropDataDir() {
        storeFactory = nullptr;
        disk_.reset();
        std::error_code ec;
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
        dataDir_.clear();
    }

    static void mix(uint64_t& h, const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    }

    const StoreValues& held(const std::string& name) {
        static const StoreValues none;
        auto it = ledger_.current.find(name);
        return it == ledger_.current.end() ? none : it->second;
    }

    int unlockSum() {
        int sum = 0;
        for (auto& [k, v] : held("myDataGlimmerdell"))
            if (auto* n = std::get_if<int64_t>(&v)) sum += int(*n);
        return sum;
    }

    Point centre(DisplayObject* o) {
        Rect b = o->bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }

    // A stage point: on something that takes touches, or anywhere on the device screen (the
    // bands beside a stage of another shape included).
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
        Stage& s = runtime->stage();
        return s.deviceToStage(d.next() * s.deviceWidth(), d.next() * s.deviceHeight());
    }
    // Where a palm rests: along an edge of the screen.
    Point edge(Random& d) {
        Stage& s = runtime->stage();
        double w = s.deviceWidth(), h = s.deviceHeight();
        double along = d.next();
        switch (d.below(3)) {
            case 0: return s.deviceToStage(w * along, h * (0.9 + 0.1 * d.next()));
            case 1: return s.deviceToStage(w * 0.1 * d.next(), h * along);
            default: return s.deviceToStage(w * (0.9 + 0.1 * d.next()), h * along);
        }
    }

    // ---- touches, as SDL delivers them to the window ----

    // A finger the monkey holds: its SDL id (the mouse is kMouse), where the app was told it is,
    // and what it pressed.
    static constexpr int64_t kMouse = -1;
    struct Finger {
        Point at;
    };
    // An object a finger pressed: once it moves with the finger, it must go on doing so until
    // the game lets go of it.
    struct Hold {
        std::weak_ptr<DisplayObject> piece;
        Point offset;   // the piece's origin minus the finger, at the press
        Point home;     // where the piece was at the press
        bool following = false;
        bool left = false;  // not where the finger puts it since `leftAt`: sent home, dropped
        Point leftAt;
        // The pressed object and its containers with where each was: the piece is the outermost
        // of them that moves with the finger.
        std::vector<std::pair<std::weak_ptr<DisplayObject>, Point>> chain;
        Point pressedAt;
    };
    struct ListHold {
        std::weak_ptr<DisplayObject> list;
        int64_t finger;
        double y0, fingerY0;  // the list's y and the finger's, in the list's parent, at the press
    };

    double fingerLocalY(const DisplayObject& list, Point p) const {
        return list.parent() ? list.parent()->globalToLocal(p).y : p.y;
    }

    void handle(const SDL_Event& e) {
        if (win_) win_->handle(e);
    }
    void pumpWindow() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    // Sends a touch and returns the stage point the window made of it.
    Point send(Uint32 type, int64_t id, Point stagePoint) {
        Stage& s = runtime->stage();
        const double dx = s.offsetX() + stagePoint.x * s.ratio(), dy = s.offsetY() + stagePoint.y * s.ratio();
        SDL_Event e{};
        Point at;
        if (id == kMouse) {
            int ww = 1, wh = 1;
            if (win_) SDL_GetWindowSize(win_->sdlWindow(), &ww, &wh);
            const int mx = int(std::lround(dx * ww / s.deviceWidth())), my = int(std::lround(dy * wh / s.deviceHeight()));
            e.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : type == SDL_FINGERUP ? SDL_MOUSEBUTTONUP : SDL_MOUSEMOTION;
            if (e.type == SDL_MOUSEMOTION) {
                e.motion.which = 0;
                e.motion.x = mx, e.motion.y = my;
            } else {
                e.button.which = 0;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = mx, e.button.y = my;
            }
            at = s.deviceToStage(double(mx) * s.deviceWidth() / std::max(1, ww),
                                 double(my) * s.deviceHeight() / std::max(1, wh));
        } else {
            e.type = type;
            e.tfinger.fingerId = SDL_FingerID(id);
            e.tfinger.x = float(dx / s.deviceWidth());
            e.tfinger.y = float(dy / s.deviceHeight());
            at = s.deviceToStage(e.tfinger.x * float(s.deviceWidth()), e.tfinger.y * float(s.deviceHeight()));
        }
        handle(e);
        return at;
    }

    void press(int64_t id, Point p) {
        DisplayObject* target = runtime->stage().touchesHeld() ? nullptr : runtime->stage().hitTarget(p.x, p.y);
        std::vector<CustomSliderVertical*> lists;
        collectKind(&runtime->stage(), lists);
        std::set<CustomSliderVertical*> before;
        for (auto* l : lists)
            if (l->following()) before.insert(l);
        Point at = send(SDL_FINGERDOWN, id, p);
        fingers_[id] = {at};
        // What lies in a list moves with the list, which is judged on its own.
        bool inList = false;
        for (DisplayObject* o = target; o && !inList; o = o->parent())
            inList = dynamic_cast<CustomSliderVertical*>(o) != nullptr;
        if (target && !inList && target != &runtime->stage() && target->onStage()) {
            Hold h;
            h.piece = target->weak();
            h.home = globalOrigin(*target);
            h.offset = {h.home.x - at.x, h.home.y - at.y};
            h.pressedAt = at;
            for (DisplayObject* o = target; o && o != &runtime->stage(); o = o->parent())
                h.chain.emplace_back(o->weak(), globalOrigin(*o));
            holds_[id] = h;
        }
        for (auto* l : lists) {
            if (!l->following() || before.count(l) || !l->onStage()) continue;
            sliders_.push_back({l->weak(), id, l->y(), fingerLocalY(*l, at)});
        }
    }
    void move(int64_t id, Point p) {
        if (!fingers_.count(id)) return;
        fingers_[id].at = send(SDL_FINGERMOTION, id, p);
    }
    void lift(int64_t id, Point p) {
        if (!fingers_.count(id)) return;
        send(SDL_FINGERUP, id, p);
        forget(id);
    }
    // A finger the system took away (the app went to the background): no lift ever comes.
    void forget(int64_t id) {
        fingers_.erase(id);
        holds_.erase(id);
        std::erase_if(sliders_, [&](const ListHold& l) { return l.finger == id; });
    }
    int64_t newFingerId(Random& d) {
        for (;;) {
            int64_t id = int64_t(d.nextBits() % 100000);
            if (!fingers_.count(id)) return id;
        }
    }

    // ---- time ----

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime->advanceFrames(1);
            checkHolds();
        }
    }
    // One frame after a stall of the whole machine.
    void stall(double ms) {
        runtime->frame(runtime->now() + int64_t(std::llround(ms)));
        checkHolds();
    }
    // Frames spaced as a machine of that rate shows them, whatever rate the game asks for.
    void framesAt(double fps, int n) {
        double t = double(runtime->now());
        for (int i = 0; i < n; ++i) {
            t += 1000.0 / fps;
            runtime->frame(std::max(runtime->now(), int64_t(std::llround(t))));
            checkHolds();
        }
    }

    // A list or a piece held by a finger is where that finger puts it, frame after frame.
    void checkHolds() {
        if (!holdFault_.empty()) return;
        for (auto& l : sliders_) {
            auto list = l.list.lock();
            auto f = fingers_.find(l.finger);
            if (!list || !list->onStage() || f == fingers_.end()) continue;
            if (!static_cast<CustomSliderVertical*>(list.get())->following()) continue;
            double want = l.y0 + fingerLocalY(*list, f->second.at) - l.fingerY0;
            if (std::abs(list->y() - want) > 0.5) {
                std::ostringstream m;
                m << "the list " << list->name() << " is at y " << list->y() << ", its finger puts it at " << want;
                holdFault_ = m.str();
                return;
            }
        }
        for (auto& [id, h] : holds_) {
            auto piece = h.piece.lock();
            auto f = fingers_.find(id);
            if (!piece || f == fingers_.end()) continue;
            const Point at = globalOrigin(*piece);
            const Point want{f->second.at.x + h.offset.x, f->second.at.y + h.offset.y};
            if (!h.following) {
                // Taken by the game once it moves with the finger both ways: what lies in a list
                // that scrolls one way only moves with the list, not the finger.
                h.following = std::abs(at.x - h.home.x) > 0.5 && std::abs(at.y - h.home.y) > 0.5 &&
                              distance(at, want) < 0.5;
                if (!h.following) continue;
                const Point moved{f->second.at.x - h.pressedAt.x, f->second.at.y - h.pressedAt.y};
                for (auto& [w, was] : h.chain) {
                    auto o = w.lock();
                    if (!o || !o->onStage()) break;
                    Point now = globalOrigin(*o);
                    if (distance({now.x - was.x, now.y - was.y}, moved) > 0.5) break;
                    h.piece = o;
                    h.home = was;
                    h.offset = {was.x - h.pressedAt.x, was.y - h.pressedAt.y};
                }
                h.chain.clear();
                continue;
            }
            // Placed, sent home or taken off: the game let go. A tween on it or a list it lies in
            // moves it on its own meanwhile.
            if (!piece->onStage() || !piece->mouseEnabled() || distance(at, h.home) < 0.5) {
                h.piece.reset();
                continue;
            }
            bool tweened = false;
            for (DisplayObject* o = piece.get(); o && !tweened; o = o->parent())
                tweened = runtime->tweens().isTweening(o);
            if (tweened) continue;
            if (distance(at, want) <= 0.5) {
                h.left = false;
                continue;
            }
            // The game may let go of it anywhere; then it lies still, or follows this finger again.
            if (!h.left) {
                h.left = true;
                h.leftAt = at;
                continue;
            }
            if (distance(at, h.leftAt) > 0.5) {
                std::ostringstream m;
                m << "the piece " << piece->name() << " let go by its finger moves on its own: at " << at.x << ","
                  << at.y << ", it was left at " << h.leftAt.x << "," << h.leftAt.y << " and its finger puts it at "
                  << want.x << "," << want.y;
                holdFault_ = m.str();
                return;
            }
        }
    }

    // ---- the stores' disk ----

    // Now and then the disk fills up or stops syncing for a while.
    std::string weatherDisk(Random& d) {
        if (failingFor_ > 0) {
            if (--failingFor_ == 0) {
                diskHooks_ = WriteHooks{};
                return " (the disk works again)";
            }
            return {};
        }
        if (d.next() >= 0.004) return {};
        failingFor_ = 5 + d.below(60);
        if (d.next() < 0.5) {
            diskHooks_.spaceLeft = size_t(d.below(400));
            return " (the disk is full)";
        }
        diskHooks_.failSync = true;
        return " (the disk fails to sync)";
    }

    // ---- winning by play ----

    // Taps the pictures the display shows until the game in front is won: a pair of cards with
    // the same name, the odd picture. False when the game is not one the monkey can read.
    bool winByPlay(std::ostringstream& log) {
        auto* round = controller()->round();
        miniGame* game = round ? round->currentGame() : nullptr;
        if (!game || !game->onStage()) return false;
        auto tapOn = [&](DisplayObject* o) {
            int64_t id = kMouse;
            if (fingers_.count(id)) return;
            Point c = globalOrigin(*o);
            press(id, c);
            frames(1);
            lift(id, c);
            frames(2);
        };
        auto named = [&](std::string_view prefix) {
            std::vector<Clip*> out;
            for (auto& k : game->children()) {
                auto* c = dynamic_cast<Clip*>(k.get());
                if (c && c->visible() && c->mouseEnabled() && c->scaleX() > 0.99 && c->name().rfind(prefix, 0) == 0 &&
                    !runtime->tweens().isTweening(c))
                    out.push_back(c);
            }
            return out;
        };
        if (dynamic_cast<differenceGame*>(game)) {
            auto odd = named("differenceElem");
            if (odd.empty()) return false;
            tapOn(odd.front());
            log << "the odd picture tapped";
            return true;
        }
        const bool memory = dynamic_cast<memoryGame*>(game) != nullptr;
        if (!memory && !dynamic_cast<matchingGame*>(game)) return false;
        // Face up is frame 2 of a matching card and frame 1 of a memory card.
        const int faceUp = memory ? memoryGame::faceUp : 2;
        if (memory) {
            int up = 0;
            for (auto* c : named("memoryCard")) up += c->currentFrame() == faceUp;
            if (up >= 2) frames(int(std::ceil(1500 / runtime->frameMs())));  // a wrong pair turns back
        }
        const char* prefix = memory ? "memoryCard" : "shapesElem";
        int pairs = 0;
        for (int guard = 0; guard < memoryGame::totalCards; ++guard) {
            auto cards = named(prefix);
            // A card already turned waits for its twin; else the first pair there is.
            Clip *a = nullptr, *b = nullptr;
            for (auto* c : cards)
                if (!a && c->currentFrame() == faceUp) a = c;
            for (auto* c : cards) {
                if (b) break;
                if (a) {
                    if (c != a && c->name() == a->name()) b = c;
                    continue;
                }
                for (auto* o : cards)
                    if (!b && o != c && o->name() == c->name()) a = c, b = o;
            }
            if (!a || !b) break;
            if (a->currentFrame() != faceUp) tapOn(a);
            tapOn(b);
            ++pairs;
        }
        log << pairs << " pairs found";
        // Won when no card is left to pair.
        return pairs > 0 && named(prefix).empty();
    }

    // ---- the child ----

    std::string act(Random& d, MonkeyResult& r) {
        double pick = d.next();
        // In a round the child often solves the game in front of her.
        if (controller()->round() && d.next() < 0.2) pick = 0.81;
        std::ostringstream log;
        log.precision(1);
        log << std::fixed;
        log << weatherDisk(d);
        // The mouse of a desktop, or a finger of a touch screen.
        auto anyFinger = [&] { return d.next() < 0.15 && !fingers_.count(kMouse) ? kMouse : newFingerId(d); };
        if (pick < 0.33) {
            int64_t f = anyFinger();
            Point p = somewhere(d, d.next() < 0.7);
            press(f, p);
            frames(1 + int(d.next() * 3));
            lift(f, p);
            frames(1);
            log << "tap " << p.x << "," << p.y;
        } else if (pick < 0.38) {
            // A long press, the finger trembling a little.
            int64_t f = anyFinger();
            Point p = somewhere(d, d.next() < 0.7);
            double ms = 600 + d.next() * 3400;
            press(f, p);
            for (double t = 0; t < ms; t += runtime->frameMs()) {
                if (d.next() < 0.1) move(f, {p.x + (d.next() - 0.5) * 6, p.y + (d.next() - 0.5) * 6});
                frames(1);
            }
            lift(f, fingers_.count(f) ? fingers_[f].at : p);
            frames(1);
            log << "long press " << p.x << "," << p.y << " for " << ms;
        } else if (pick < 0.52) {
            int64_t f = anyFinger();
            Point a = somewhere(d, d.next() < 0.8), b = somewhere(d, d.next() < 0.6);
            int n = 4 + int(d.next() * 30);
            bool second = d.next() < 0.2;
            press(f, a);
            frames(1);
            for (int i = 1; i <= n; ++i) {
                double k = double(i) / n;
                move(f, {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
                if (second && i == n / 2) {
                    int64_t g = newFingerId(d);
                    Point q = somewhere(d, false);
                    press(g, q);
                    lift(g, q);
                }
                frames(1);
            }
            lift(f, b);
            frames(1);
            log << "drag " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " in " << n
                << (second ? " with a second finger" : "");
        } else if (pick < 0.57) {
            // Two fingers drag at once, and lift in either order.
            int64_t f = newFingerId(d);
            int64_t g = newFingerId(d);
            while (g == f) g = newFingerId(d);
            Point a = somewhere(d, true), b = somewhere(d, d.next() < 0.5);
            Point c = somewhere(d, d.next() < 0.6), e = somewhere(d, false);
            int n = 4 + int(d.next() * 30);
            press(f, a);
            if (d.next() < 0.5) frames(1);
            press(g, c);
            frames(1);
            for (int i = 1; i <= n; ++i) {
                double k = double(i) / n;
                move(f, {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
                move(g, {c.x + (e.x - c.x) * k, c.y + (e.y - c.y) * k});
                frames(1);
            }
            bool gFirst = d.next() < 0.5;
            lift(gFirst ? g : f, gFirst ? e : b);
            frames(1);
            lift(gFirst ? f : g, gFirst ? b : e);
            frames(1);
            log << "two fingers " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " and " << c.x << ","
                << c.y << " -> " << e.x << "," << e.y << " in " << n;
        } else if (pick < 0.62) {
            // A palm rests on the screen while the other hand taps and drags.
            int64_t palm = newFingerId(d);
            Point p = edge(d);
            press(palm, p);
            frames(1);
            int moves = 1 + d.below(3);
            log << "palm at " << p.x << "," << p.y << ":";
            for (int m = 0; m < moves; ++m) {
                int64_t f = newFingerId(d);
                Point a = somewhere(d, d.next() < 0.8), b = somewhere(d, d.next() < 0.5);
                press(f, a);
                frames(1);
                int n = d.next() < 0.4 ? 0 : 4 + d.below(20);
                for (int i = 1; i <= n; ++i) {
                    double k = double(i) / n;
                    move(f, {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
                    if (d.next() < 0.1) move(palm, {p.x + (d.next() - 0.5) * 4, p.y + (d.next() - 0.5) * 4});
                    frames(1);
                }
                lift(f, n ? b : a);
                frames(1);
                log << (n ? " drag " : " tap ") << a.x << "," << a.y;
            }
            lift(palm, fingers_.count(palm) ? fingers_[palm].at : p);
            frames(1);
        } else if (pick < 0.66) {
            s().keyDown(key::Back);
            frames(1);
            log << "back";
        } else if (pick < 0.70) {
            // Away with a finger still down: its lift comes in the background, after coming
            // back, or never (the system took it).
            int64_t f = anyFinger();
            Point p = somewhere(d, d.next() < 0.7);
            press(f, p);
            frames(1 + d.below(3));
            if (d.next() < 0.5) move(f, somewhere(d, false));
            SDL_Event away{};
            const bool app = d.next() < 0.5;
            if (app) away.type = SDL_APP_WILLENTERBACKGROUND;
            else away.type = SDL_WINDOWEVENT, away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            handle(away);
            frames(1 + d.below(10));
            const double when = d.next();
            const Point at = fingers_[f].at;
            if (when < 0.3) lift(f, at);
            if (d.next() < 0.3) stall(200 + d.next() * 4800);
            SDL_Event back{};
            if (app) back.type = SDL_APP_DIDENTERFOREGROUND;
            else back.type = SDL_WINDOWEVENT, back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            handle(back);
            frames(1);
            if (when >= 0.3 && when < 0.7) {
                move(f, somewhere(d, false));
                frames(1);
                lift(f, fingers_[f].at);
            } else if (when >= 0.7) {
                forget(f);
            }
            frames(1);
            log << "background with a finger down, " << (when < 0.3 ? "lifted away" : when < 0.7 ? "lifted back" : "never lifted");
        } else if (pick < 0.72) {
            // The machine stalls, or runs at another rate for a while.
            if (d.next() < 0.5) {
                double ms = 200 + d.next() * 4800;
                stall(ms);
                log << "stall " << ms;
            } else {
                double fps = kFrameRates[d.below(int(std::size(kFrameRates)))];
                int n = fps < 2 ? 2 + d.below(6) : 10 + d.below(fps > 100 ? 400 : 100);
                framesAt(fps, n);
                log << n << " frames at " << fps << " fps";
            }
        } else if (pick < 0.74) {
            int n = 3 + int(d.next() * 6);
            log << "burst";
            for (int k = 0; k < n; ++k) {
                Point p = somewhere(d, d.next() < 0.5);
                int64_t f = newFingerId(d);
                press(f, p);
                lift(f, p);
                log << " " << p.x << "," << p.y;
            }
            frames(1);
        } else if (pick < 0.755) {
            const ScreenSize& size = kScreens[d.below(int(std::size(kScreens)))];
            if (win_) SDL_SetWindowSize(win_->sdlWindow(), size.w, size.h);
            pumpWindow();
            frames(1);
            log << "screen " << size.w << "x" << size.h;
        } else if (pick < 0.78) {
            SDL_Event away{};
            away.type = SDL_WINDOWEVENT;
            away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            handle(away);
            frames(1 + int(d.next() * 10));
            away.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            handle(away);
            frames(1);
            log << "background and back";
        } else if (pick < 0.82) {
            // The child solves the game in front of her: by tapping where she can read it, else
            // the game reports its level finished.
            if (fingers_.empty() && winByPlay(log)) {
                ++r.wonByPlay;
            } else if (auto* round = controller()->round()) {
                round->levelFinished();
                frames(1);
                log << "game solved";
            } else {
                frames(1);
                log << "frame";
            }
        } else if (pick < 0.995) {
            double ms = d.next() < 0.9 ? 50 + d.next() * 1500 : 2000 + d.next() * 6000;
            wait(ms);
            checkHolds();
            log << "wait " << ms;
        } else {
            int before = unlockSum();
            stop();
            start(d.nextBits(), d);
            // Progress a full disk kept from the stores is gone; the ledger checks nothing saved is.
            lost_ += before - unlockSum();
            ++r.restarts;
            log << "restart";
        }
        return log.str();
    }

    Stage& s() { return runtime->stage(); }

    std::string check() {
        if (!holdFault_.empty()) return std::exchange(holdFault_, {});
        if (!ledger_.fault.empty()) return std::exchange(ledger_.fault, {});
        for (auto& name : ledger_.touched)
            if (std::string bad = disk_->checkDisk(name); !bad.empty()) return bad;
        ledger_.touched.clear();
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

        const StoreValues& player = held("myDataWavelarkglimmerdell");
        if (player.size() != PlayerData::KEYS.size()) return "player store holds " + std::to_string(player.size()) + " keys";
        for (auto& k : PlayerData::KEYS) {
            auto it = player.find(k);
            if (it == player.end()) return "player store lacks " + k;
            bool isInt = k == "nextAchiv" || k == "achievements";
            if (isInt != std::holds_alternative<int64_t>(it->second) ||
                (!isInt && !std::holds_alternative<bool>(it->second)))
                return "player key " + k + " has the wrong type";
        }
        const StoreValues& deco = held("myDataGlimmerdell");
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

    std::unique_ptr<Window> win_;
    std::map<int64_t, Finger> fingers_;
    std::map<int64_t, Hold> holds_;
    std::vector<ListHold> sliders_;
    std::string holdFault_;
    std::string dataDir_;
    WriteHooks diskHooks_;
    int failingFor_ = 0;
    StoreLedger ledger_;
    std::unique_ptr<LedgerStores> disk_;
    int lost_ = 0;
};

class MonkeySeeds : public Monkey, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(MonkeySeeds, NeverBreaksAnInvariant) {
    int64_t events = envInt("GLIMMER_MONKEY_EVENTS", 100000);
    MonkeyResult r = run(GetParam(), events);
    EXPECT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.events, events);
    if (r.ok && events >= 20000) {
        // Long enough that the disk failed and games were won by their own taps.
        EXPECT_GT(r.failedSaves, 0);
        EXPECT_GT(r.wonByPlay, 0);
    }
    std::printf("monkey seed %llu: %lld events, %d rewards, %d games won by play, %d restarts, %d saves (%d failed), "
                "at most %zu display objects, run %016llx\n",
                (unsigned long long)GetParam(), (long long)r.events, r.rewards, r.wonByPlay, r.restarts, r.saves,
                r.failedSaves, r.peakObjects, (unsigned long long)r.digest);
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
        std::printf("monkey seed %llu with the panel: %lld events, %d games won by play, %d restarts, %d saves (%d "
                    "failed), run %016llx\n",
                    (unsigned long long)seed, (long long)r.events, r.wonByPlay, r.restarts, r.saves, r.failedSaves,
                    (unsigned long long)r.digest);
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
