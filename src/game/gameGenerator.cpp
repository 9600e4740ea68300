/*
 * Once on the stage, the generator runs a round from one queue of names: levelFinished takes the
 * front name, builds that game and hands it callbacks, and the game calls levelFinished again when
 * it is done. Taking the last name starts the reward instead of a game. The reward shows the next
 * locked item, saves it and waits for a tap, while closeGame can cut the round short at either
 * stage. Each way out takes the fairy off first and meets in end, which reports completion once.
 */
#include "game/gameGenerator.h"

#include <algorithm>
#include <cassert>

#include "data/AppData.h"
#include "data/PlayerData.h"
#include "data/cookieManager.h"
#include "game/StarOn.h"
#include "game/minigames/gameRegistry.h"
#include "game/zana.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/Tracking.h"
#include "shared/screenGuard.h"

using namespace glimmer;

gameGenerator::gameGenerator(std::function<void()> onComplete) : onComplete_(std::move(onComplete)) {
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

gameGenerator::~gameGenerator() = default;

// Holds one name more than the games to be played, since levelFinished never plays the last. With
// three names selected, eight random picks bring the queue to 11. An empty selection returns an
// empty queue, as there is nothing to draw from.
std::vector<std::string> gameGenerator::buildQueue(const std::vector<std::string>& selected) {
    std::vector<std::string> q = selected;
    size_t n = selected.size();
    if (n == 0) return q;
    Random& rnd = Runtime::get().random();
    while (q.size() < size_t(totalGames) + 1) {
        // A single name has to repeat; the redraw below would never end with it.
        if (n == 1) {
            q.push_back(selected[0]);
            continue;
        }
        int i = rnd.below(int(n));
        while (selected[i] == q.back()) i = rnd.below(int(n));
        q.push_back(selected[i]);
    }
    return q;
}

double gameGenerator::fitSize(const std::string& nume) {
    if (nume == "shoe") return shoeFit;
    if (nume == "tiara") return tiaraFit;
    return itemFit;
}

void gameGenerator::added() {
    if (started_) return;
    started_ = true;
    auto* cookie = AppData::myCookie.get();
    for (auto& g : gamesArray) {
        // A game is left out only when its flag exists and is false; without a cookie or a flag it
        // stays in.
        bool* f = cookie ? cookie->gameFlag(g) : nullptr;
        if (!f || *f) myGames_.push_back(g);
    }
    queue_ = buildQueue(myGames_);
    myZana_ = std::make_shared<zana>();
    // She lies above the games, so her picture must let taps through.
    myZana_->setMouseEnabled(false);
    myZana_->setMouseChildren(false);
    addChild(myZana_);
    levelFinished();
}

// Inserting at the fairy's own index puts the new child just under her: with her at 0, a game goes
// in at 0 and she moves to 1. Without her, the index is the top of the list.
int gameGenerator::fairyIndex() const {
    return myZana_ && myZana_->parent() == this ? getChildIndex(myZana_.get()) : numChildren();
}

void gameGenerator::zanaManagement(const std::string& action, double timp) {
    if (!myZana_ || ended_) return;
    if (action == "talk") myZana_->zanaTalk(timp);
    else if (action == "happy") myZana_->zanaHappy();
    else if (action == "prezent") myZana_->zanaPrezent();
    else if (action == "wrong") myZana_->zanaWrong();
}

void gameGenerator::removeCurrent() {
    // The token goes first, so a callback the old game still holds finds it expired and does
    // nothing.
    gameToken_.reset();
    if (!current_) return;
    auto game = std::move(current_);
    currentName_.clear();
    if (game->parent() == this) removeChild(game.get());
}

void gameGenerator::levelFinished() {
    if (ended_) return;
    removeCurrent();
    if (queue_.empty()) return;
    std::string name = queue_.front();
    queue_.erase(queue_.begin());
    // The name just taken was the last, so it is dropped unplayed: eleven names give ten games.
    if (queue_.empty()) {
        giveReward();
        return;
    }
    Tracking::screenView("/" + name + "-game");
    const GameEntry* entry = gameRegistry::find(name);
    // The queue holds names of the table of games only, and the build gives each its class.
    assert(entry);
    if (!entry) {
        trace("gameGenerator: no game named " + name);
        closeGame();
        return;
    }
    gameToken_ = std::make_shared<int>(0);
    // The callbacks hold weak pointers only; a shared copy would keep the token alive after
    // removeCurrent lets go of it.
    std::weak_ptr<int> t = gameToken_;
    std::weak_ptr<DisplayObject> w = weak();
    auto live = [w, t] { return !w.expired() && !t.expired(); };
    current_ = entry->make([this, live] { if (live()) levelFinished(); },
                           [this, live](const std::string& a, double ms) { if (live()) zanaManagement(a, ms); },
                           [this, live] { if (live()) closeGame(); });
    currentName_ = name;
    addChildAt(current_, fairyIndex());
}

void gameGenerator::giveReward() {
    auto& table = Repository::UNLOACKED_CATEGORIES;
    auto* cookie = AppData::myCookie.get();
    if (table.empty() || !cookie) {
        removeZana();
        end();
        return;
    }
    if (cookie->nextAchiv < 0 || cookie->nextAchiv >= int(table.size())) cookie->nextAchiv = 0;
    // Each full row costs one try. With three full rows, three steps bring tries to 0 and the
    // index back where it began, and the round ends with no reward. A row with room stops the loop
    // with tries above 0.
    int tries = int(table.size());
    while (table[cookie->nextAchiv].unloacked >= table[cookie->nextAchiv].maxItems) {
        advanceNextAchiv();
        if (--tries == 0) break;
    }
    if (tries == 0) {
        removeZana();
        end();
        return;
    }
    FxSound::PlaySound("aplauzeMp3", 1);
    myAchivScreen_ = Runtime::get().library().create("achievementsScreen");
    addChildAt(myAchivScreen_, fairyIndex());
    Tracking::screenView("/achievementScreen");
    screenGuard::arm();
    std::weak_ptr<DisplayObject> w = weak();
    const int64_t shownAt = Runtime::get().now();
    // The prize is seen before a tap can close it; BACK still ends the round at once.
    auto close = [this, w, shownAt](Event&) {
        if (w.lock() && Runtime::get().now() - shownAt >= rewardLockMs) closeAchivements();
    };
    if (auto* btn = myAchivScreen_->child("closeBtn")) closeBtnClickId_ = btn->on(ev::Click, close);
    achivClickId_ = myAchivScreen_->on(ev::Click, close);
    // showItem reads nextAchiv, so the index may move on only afterwards.
    showItem();
    advanceNextAchiv();
    int level = AppData::myCookieDecoration ? AppData::myCookieDecoration->getPlayerLevel() : 0;
    Tracking::event("DailyReward", ": ", std::to_string(level));
}

void gameGenerator::showItem() {
    auto* cookie = AppData::myCookie.get();
    UnlockedCategory& row = Repository::UNLOACKED_CATEGORIES[cookie->nextAchiv];
    const std::string nume = row.nume;
    // giveReward stopped on a row with room, so the number is at most maxItems: 4 unlocked out of
    // 6 gives 5.
    const int number = row.unloacked + 1;
    const std::string name = nume + std::to_string(number);
    // Scenery, magic and hair do not read alone at the reward's size: their reward picture shows
    // the item instead (a hill, a window onto the sky, the motif, the hair on her head).
    Library& lib = Runtime::get().library();
    auto item = lib.create(lib.has("reward_" + name) ? "reward_" + name : name);
    item->setName(name);
    myAchivScreen_->addChild(item);
    double fit = fitSize(nume);
    double w = item->width(), h = item->height();
    // With itemFit, an item 426 wide and 300 high gets scale 213 / 426 = 0.5 and ends 213 by 150.
    // An item without a size is left unscaled.
    if (w > 0 && h > 0) {
        if (h >= w) item->setScale(fit / h);
        else item->setScale(fit / w);
    }
    item->setPosition(itemX, itemY);
    if (!particleBubble_) {
        particleBubble_ = std::make_shared<StarOn>();
        particleBubble_->setMouseEnabled(false);
        particleBubble_->setMouseChildren(false);
        auto* achiv = myAchivScreen_->child("achiv");
        // Taking the place of achiv puts the stars right under it; without achiv they go right
        // under the item, which was just added last.
        int at = achiv ? myAchivScreen_->getChildIndex(achiv) : myAchivScreen_->numChildren() - 1;
        myAchivScreen_->addChildAt(particleBubble_, at);
        particleBubble_->StartEmit(int(itemX), int(itemY));
    }
    // Saved now: the unlock stands even if the app stops while the reward is shown.
    if (AppData::myCookieDecoration) AppData::myCookieDecoration->saveData(nume, number);
}

void gameGenerator::advanceNextAchiv() {
    auto* cookie = AppData::myCookie.get();
    if (!cookie) return;
    int rows = int(Repository::UNLOACKED_CATEGORIES.size());
    // Wraps after the last row: with five rows, 4 goes to 0. Every step is saved, including those
    // past full rows.
    cookie->nextAchiv = cookie->nextAchiv + 1 >= rows ? 0 : cookie->nextAchiv + 1;
    cookie->saveData("nextAchiv");
}

void gameGenerator::closeAchivements() {
    if (ended_ || !myAchivScreen_) return;
    Runtime::get().tweens().killAll();
    FxSound::StopSound("aplauzeMp3");
    dropReward();
    removeZana();
    end();
}

// Takes the reward off the round; one touch closes it only once.
void gameGenerator::dropReward() {
    if (!myAchivScreen_) return;
    if (achivClickId_) myAchivScreen_->off(achivClickId_);
    if (closeBtnClickId_)
        if (auto* btn = myAchivScreen_->child("closeBtn")) btn->off(closeBtnClickId_);
    achivClickId_ = closeBtnClickId_ = 0;
    if (particleBubble_) {
        particleBubble_->StopEmit();
        particleBubble_->megaStopEmit();
        particleBubble_->removeFromParent();
        particleBubble_.reset();
    }
    // The member is emptied before the screen comes apart, so a second call to dropReward or
    // closeAchivements returns at once.
    auto screen = std::move(myAchivScreen_);
    screen->removeChildren();
    if (screen->parent() == this) removeChild(screen.get());
}

void gameGenerator::closeGame() {
    if (ended_) return;
    removeCurrent();
    queue_.clear();
    if (myAchivScreen_) {
        // BACK on the reward: no closing steps, but the applause and the stars end with the round.
        FxSound::StopSound("aplauzeMp3");
        dropReward();
    }
    removeZana();
    end();
}

void gameGenerator::end() {
    if (ended_) return;
    // Set before the callback, so a closeGame or levelFinished called from inside it does nothing.
    ended_ = true;
    // The callback may release the generator; this reference keeps it alive until end returns.
    auto keep = weak().lock();
    if (onComplete_) {
        auto cb = onComplete_;
        cb();
    }
}

void gameGenerator::removeZana() {
    if (!myZana_) return;
    auto z = std::move(myZana_);
    if (z->parent() == this) removeChild(z.get());
}
