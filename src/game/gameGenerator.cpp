#include "game/gameGenerator.h"

#include "app/DocumentClass.h"
#include "app/Tracking.h"
#include "data/PlayerData.h"
#include "game/minigames/gameRegistry.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

const std::vector<std::string> gameGenerator::gamesArray = {"matching", "shapes", "numbers", "difference", "puzzle",
                                                            "letters",  "memory", "logic",   "box",        "math"};

gameGenerator::gameGenerator(std::function<void()> onComplete) : onComplete_(std::move(onComplete)) {
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

gameGenerator::~gameGenerator() = default;

std::vector<std::string> gameGenerator::buildQueue(const std::vector<std::string>& selected) {
    std::vector<std::string> q = selected;
    size_t n = selected.size();
    if (n == 0) return q;
    Random& rnd = Runtime::get().random();
    while (q.size() < 11) {
        if (n == 1) {
            q.push_back(selected[0]);
            continue;
        }
        int i = int(rnd.next() * n);
        while (selected[i] == q.back()) i = int(rnd.next() * n);
        q.push_back(selected[i]);
    }
    return q;
}

void gameGenerator::added() {
    if (started_) return;
    started_ = true;
    auto* cookie = DocumentClass::myCookie.get();
    for (auto& g : gamesArray) {
        bool* f = cookie ? cookie->gameFlag(g) : nullptr;
        if (!f || *f) myGames_.push_back(g);
    }
    queue_ = buildQueue(myGames_);
    levelFinished();
}

void gameGenerator::zanaManagement(const std::string& action, double timp) {}

void gameGenerator::removeCurrent() {
    if (!current_) return;
    removeChild(current_.get());
    current_.reset();
}

void gameGenerator::levelFinished() {
    if (ended_) return;
    removeCurrent();
    if (queue_.empty()) return;
    std::string name = queue_.front();
    queue_.erase(queue_.begin());
    if (queue_.empty()) {
        finishRound();
        return;
    }
    const GameEntry* entry = gameRegistry::find(name);
    Tracking::screenView("/" + name + "-game");
    if (!entry) {
        trace("gameGenerator: no game named " + name);
        std::weak_ptr<DisplayObject> w = weak();
        after(0, [this, w] { if (w.lock()) levelFinished(); });
        return;
    }
    std::weak_ptr<DisplayObject> w = weak();
    current_ = entry->make([this, w] { if (w.lock()) levelFinished(); },
                           [this, w](const std::string& a, double t) { if (w.lock()) zanaManagement(a, t); },
                           [this, w] { if (w.lock()) closeGame(); });
    addChildAt(current_, 0);
}

void gameGenerator::finishRound() {
    ended_ = true;
    removeZana();
    auto keep = weak().lock();
    if (onComplete_) onComplete_();
}

void gameGenerator::closeGame() {
    if (ended_) return;
    ended_ = true;
    removeCurrent();
    removeZana();
    queue_.clear();
    auto keep = weak().lock();
    if (onComplete_) onComplete_();
}

void gameGenerator::removeZana() {}
