#pragma once
// A mini-game mounted alone on the real app's stage, with its three callbacks counted and its
// fairy actions and sounds recorded. Taps and drags go through the stage's own hit test.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "platform/core/Render.h"

namespace testing_games {

using namespace glimmer;

class GamesTest : public testing_app::AppTest {
protected:
    struct Calls {
        int done = 0;
        int close = 0;
        std::vector<std::pair<std::string, double>> zana;
    };

    template <class G>
    std::shared_ptr<G> mount() {
        calls = std::make_shared<Calls>();
        std::weak_ptr<Calls> c = calls;
        auto g = std::make_shared<G>(
            [c] { if (auto p = c.lock()) ++p->done; },
            [c](const std::string& a, double t) { if (auto p = c.lock()) p->zana.push_back({a, t}); },
            [c] { if (auto p = c.lock()) ++p->close; });
        mark = sound->records().size();
        runtime->stage().addChild(g);
        runtime->advanceFrames(1);
        return g;
    }
    // The game taken off the stage and dropped, as the round does.
    void unmount(std::shared_ptr<DisplayObject>& g) {
        g->removeFromParent();
        g.reset();
    }

    // Sound operations ("play", "stop") since the game was mounted, or since `from`.
    std::vector<std::string> sounds(const std::string& op, size_t from = SIZE_MAX) const {
        std::vector<std::string> out;
        auto& r = sound->records();
        for (size_t i = from == SIZE_MAX ? mark : from; i < r.size(); ++i)
            if (r[i].op == op && r[i].player == "fx") out.push_back(r[i].name);
        return out;
    }
    int count(const std::vector<std::string>& v, const std::string& prefix) const {
        int n = 0;
        for (auto& s : v) n += s.rfind(prefix, 0) == 0;
        return n;
    }
    int zanaCount(const std::string& action) const {
        int n = 0;
        for (auto& [a, t] : calls->zana) n += a == action;
        return n;
    }
    size_t now() const { return sound->records().size(); }

    Point centre(const DisplayObject& o) const {
        Rect b = o.bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    void tapOn(const DisplayObject& o) {
        Point p = centre(o);
        tapAt(p.x, p.y);
    }
    // A stage point on the drawn shape of `o`, as near its centre as there is one.
    Point onShape(const DisplayObject& o) const {
        Rect b = o.bounds();
        Point c{b.x + b.w / 2, b.y + b.h / 2}, best = c;
        double bestD = 1e18;
        for (double y = b.y + 1; y < b.y + b.h; y += 3)
            for (double x = b.x + 1; x < b.x + b.w; x += 3) {
                double d = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
                if (d < bestD && o.hitTestPoint(x, y, true)) bestD = d, best = {x, y};
            }
        EXPECT_LT(bestD, 1e18) << "nothing drawn in " << o.path();
        return best;
    }
    // A finger pressed at `from`, moved in `steps` frames to `to`, lifted there (or not).
    void press(Point from) {
        settle();
        runtime->stage().pointerDown(0, from.x, from.y);
        runtime->advanceFrames(1);
    }
    void moveTo(Point from, Point to, int steps = 8) {
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            runtime->stage().pointerMove(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            runtime->advanceFrames(1);
        }
    }
    void release(Point at) {
        runtime->stage().pointerUp(0, at.x, at.y);
        runtime->advanceFrames(1);
    }
    void drag(Point from, Point to, int steps = 8) {
        press(from);
        moveTo(from, to, steps);
        release(to);
    }

    std::shared_ptr<Calls> calls;
    size_t mark = 0;
};

}  // namespace testing_games
