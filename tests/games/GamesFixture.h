#pragma once
// A mini-game mounted alone on the real app's stage, as the round mounts it: its three callbacks
// counted, its fairy actions recorded with their times, its sounds read back, and fingers that
// tap and drag through the stage's own hit test.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "game/minigames/miniGame.h"
#include "platform/core/Render.h"

namespace testing_games {

using namespace glimmer;
using testing_app::catalogueSays;

struct ZanaCall {
    std::string action;
    double timp;
    int64_t at;  // clock time of the call

    std::pair<std::string, double> said() const { return {action, timp}; }
};

// A stage point on the drawn pixels of `o`, the one nearest its bounds' centre.
inline std::optional<Point> drawnPoint(const DisplayObject& o) {
    Rect b = o.bounds();
    Point c{b.x + b.w / 2, b.y + b.h / 2};
    std::optional<Point> best;
    double bestD = 1e18;
    for (double y = b.y + 1; y < b.y + b.h; y += 3)
        for (double x = b.x + 1; x < b.x + b.w; x += 3)
            if (o.hitTestPoint(x, y, true)) {
                double d = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
                if (d < bestD) bestD = d, best = Point{x, y};
            }
    return best;
}
// A stage point inside the bounds of `o` that is not on its drawn pixels.
inline std::optional<Point> undrawnPoint(const DisplayObject& o) {
    Rect b = o.bounds();
    for (double y = b.y + 2; y < b.y + b.h - 2; y += 3)
        for (double x = b.x + 2; x < b.x + b.w - 2; x += 3)
            if (o.hitTestPoint(x, y, false) && !o.hitTestPoint(x, y, true)) return Point{x, y};
    return std::nullopt;
}

class GamesTest : public testing_app::AppTest {
protected:
    // What one mounted game called back; a game mounted later reports into fresh counts.
    struct Calls {
        int finished = 0;
        int closed = 0;
        int64_t finishedAt = -1;
        std::vector<ZanaCall> zana;
    };

    template <class G>
    std::shared_ptr<G> mount() {
        calls = std::make_shared<Calls>();
        std::weak_ptr<Calls> c = calls;
        // A game that outlives the fixture reports nowhere; times are the runtime of the moment.
        auto clock = [this] { return runtime ? runtime->now() : int64_t(-1); };
        auto g = std::make_shared<G>(
            [c, clock] {
                if (auto p = c.lock()) ++p->finished, p->finishedAt = clock();
            },
            [c, clock](const std::string& a, double t) {
                if (auto p = c.lock()) p->zana.push_back({a, t, clock()});
            },
            [c] {
                if (auto p = c.lock()) ++p->closed;
            });
        soundMark = sound->records().size();
        runtime->stage().addChild(g);
        runtime->advanceFrames(1);
        game = g;
        return g;
    }
    // The game taken off the stage and dropped, as the round does.
    template <class G>
    void unmount(std::shared_ptr<G>& g) {
        if (g) g->removeFromParent();
        g.reset();
    }

    // Fx operations ("play", "stop") since the game was mounted, or since `from`.
    std::vector<std::string> fx(const std::string& op = "play", size_t from = SIZE_MAX) const {
        std::vector<std::string> out;
        auto& r = sound->records();
        for (size_t i = from == SIZE_MAX ? soundMark : from; i < r.size(); ++i)
            if (r[i].op == op && r[i].player == "fx") out.push_back(r[i].name);
        return out;
    }
    // Sound operations so far, the mark to read later ones from.
    size_t soundsSoFar() const { return sound->records().size(); }
    size_t fxCount(const std::string& name, const std::string& op = "play") const {
        auto all = fx(op);
        return size_t(std::count(all.begin(), all.end(), name));
    }
    static int countPrefixed(const std::vector<std::string>& v, const std::string& prefix) {
        int n = 0;
        for (auto& s : v) n += s.rfind(prefix, 0) == 0;
        return n;
    }
    size_t praiseCount() const { return size_t(countPrefixed(fx(), "congratz")); }

    std::vector<std::string> zanaActions() const {
        std::vector<std::string> out;
        for (auto& z : calls->zana) out.push_back(z.action);
        return out;
    }
    int zanaCount(const std::string& action) const {
        int n = 0;
        for (auto& z : calls->zana) n += z.action == action;
        return n;
    }

    static Point centre(const DisplayObject& o) {
        Rect b = o.bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // A stage point on the drawn shape of `o`, as near its centre as there is one.
    static Point onShape(const DisplayObject& o) {
        auto p = drawnPoint(o);
        EXPECT_TRUE(p) << "nothing drawn in " << o.path();
        return p.value_or(centre(o));
    }
    void tapPoint(Point p) { tapAt(p.x, p.y); }
    void tapOn(const DisplayObject& o) { tapPoint(centre(o)); }
    void tapClose() {
        auto g = game.lock();
        auto* btn = g && g->gameScreen() ? g->gameScreen()->child("closeBtn") : nullptr;
        ASSERT_NE(btn, nullptr);
        tapOn(*btn);
    }

    // A finger moved from `from` to `to` in `steps` frames; down, up and single moves are the
    // app fixture's.
    using AppTest::moveTo;
    void moveTo(Point from, Point to, int steps = 8) {
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            moveTo(Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
    }
    void drag(Point from, Point to, int steps = 8) {
        down(from);
        moveTo(from, to, steps);
        up(to);
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::weak_ptr<miniGame> game;  // the last one mounted
    size_t soundMark = 0;
};

}  // namespace testing_games
