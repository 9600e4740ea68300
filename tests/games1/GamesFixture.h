#pragma once
// A mini-game mounted straight on the stage of the real app, with counted callbacks, the
// fairy's actions recorded with their times, and fingers that go through the real hit test.
#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "game/minigames/miniGame.h"
#include "platform/core/Render.h"

namespace games1 {

using namespace glimmer;

struct ZanaCall {
    std::string action;
    double timp;
    int64_t at;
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

class GameTest : public testing_app::AppTest {
protected:
    template <class G>
    std::shared_ptr<G> mount() {
        soundMark = sound->records().size();
        mountedAt = runtime->now();
        auto g = std::make_shared<G>([this] { ++finished, finishedAt = runtime->now(); },
                                     [this](const std::string& a, double t) { zanaCalls.push_back({a, t, runtime->now()}); },
                                     [this] { ++closed; });
        runtime->stage().addChild(g);
        game = g;
        return g;
    }
    void unmount() {
        if (game) game->removeFromParent();
        game.reset();
    }

    // Fx plays and stops since the game was mounted.
    std::vector<std::string> fx(const std::string& op = "play") const {
        std::vector<std::string> out;
        auto& r = sound->records();
        for (size_t i = soundMark; i < r.size(); ++i)
            if (r[i].op == op && r[i].player == "fx") out.push_back(r[i].name);
        return out;
    }
    size_t fxCount(const std::string& name, const std::string& op = "play") const {
        auto all = fx(op);
        return size_t(std::count(all.begin(), all.end(), name));
    }
    size_t praiseCount() const {
        size_t n = 0;
        for (auto& s : fx())
            if (s.rfind("congratz", 0) == 0) ++n;
        return n;
    }
    std::vector<std::string> zanaActions() const {
        std::vector<std::string> out;
        for (auto& z : zanaCalls) out.push_back(z.action);
        return out;
    }

    static std::optional<Point> drawnPoint(const DisplayObject& o) { return games1::drawnPoint(o); }
    static std::optional<Point> undrawnPoint(const DisplayObject& o) { return games1::undrawnPoint(o); }

    void tapPoint(Point p) { tapAt(p.x, p.y); }
    void tapClose() {
        auto* btn = game && game->gameScreen() ? game->gameScreen()->child("closeBtn") : nullptr;
        ASSERT_NE(btn, nullptr);
        Rect b = btn->bounds();
        tapAt(b.x + b.w / 2, b.y + b.h / 2);
    }

    std::shared_ptr<miniGame> game;
    int finished = 0, closed = 0;
    int64_t finishedAt = -1, mountedAt = 0;
    std::vector<ZanaCall> zanaCalls;
    size_t soundMark = 0;
};

}  // namespace games1
