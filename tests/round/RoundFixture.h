#pragma once
// The real app driven into a game round: the selection set in the player store, play pressed on
// the pre-game screen, and helpers that solve the matching game through the real hit test.
#include <algorithm>
#include <map>
#include <set>

#include "AppFixture.h"
#include "data/PlayerData.h"
#include "data/cookieManager.h"
#include "game/StarOn.h"
#include "game/gameGenerator.h"
#include "game/minigames/matchingGame.h"
#include "game/zana.h"
#include "shared/Tracking.h"

namespace testing_round {

using namespace testing_app;

class RoundTest : public AppTest {
protected:
    void select(const std::set<std::string>& games) {
        auto& cookie = *DocumentClass::myCookie;
        for (auto& g : gameGenerator::gamesArray) *cookie.gameFlag(g) = games.count(g) > 0;
    }

    // Intro, game selection, pre-game screen, play.
    void startRound(const std::set<std::string>& games = {"matching"}) {
        select(games);
        tap("choseGameBtn");
        tap("pannel.playBtn");
        ASSERT_EQ(Repository::GAME_STATE, GameState::pregame);
        tap("playBtn");
        ASSERT_NE(round(), nullptr);
        ASSERT_EQ(Repository::GAME_STATE, GameState::ingame);
    }

    gameGenerator* round() { return controller()->round(); }
    matchingGame* matching() { return round() ? dynamic_cast<matchingGame*>(round()->currentGame()) : nullptr; }

    // Finger down, a frame, finger up: the tap lands now, with no frame after it.
    void press(DisplayObject* o) {
        settle();
        Rect b = o->bounds();
        runtime->stage().pointerDown(0, b.x + b.w / 2, b.y + b.h / 2);
        runtime->advanceFrames(1);
        runtime->stage().pointerUp(0, b.x + b.w / 2, b.y + b.h / 2);
    }
    void pressCard(size_t i) { press(matching()->objectsArray()[i].clip.get()); }

    // Card indexes of each item, in layout order.
    std::map<std::string, std::vector<size_t>> pairs() {
        std::map<std::string, std::vector<size_t>> out;
        auto& cards = matching()->objectsArray();
        for (size_t i = 0; i < cards.size(); ++i) out[cards[i].clip->name()].push_back(i);
        return out;
    }
    std::vector<std::vector<size_t>> pairList() {
        std::vector<std::vector<size_t>> out;
        for (auto& [n, v] : pairs()) out.push_back(v);
        return out;
    }

    // Every pair tapped, then the finishing wait: the next game (or the reward) follows.
    void solveMatching() {
        ASSERT_NE(matching(), nullptr);
        for (auto& p : pairList()) {
            pressCard(p[0]);
            runtime->advanceFrames(1);
            pressCard(p[1]);
            runtime->advanceFrames(1);
        }
        wait(2300);
    }

    // The round's own level-finished path, as each game calls it, until the reward is up.
    void finishGames(int n) {
        for (int i = 0; i < n; ++i) round()->levelFinished();
        runtime->advanceFrames(1);
    }

    std::vector<std::string> views() const { return analytics->screenViews(); }
    int gameViews() const {
        int n = 0;
        for (auto& v : views())
            if (v.size() > 5 && v.compare(v.size() - 5, 5, "-game") == 0) ++n;
        return n;
    }
    int countOf(const std::vector<std::string>& v, const std::string& s) const {
        return int(std::count(v.begin(), v.end(), s));
    }
    std::vector<RecordingAnalytics::Hit> events(const std::string& category) const {
        std::vector<RecordingAnalytics::Hit> out;
        for (auto& h : analytics->hits())
            if (h.type == "event" && h.category == category) out.push_back(h);
        return out;
    }
    int soundOps(const std::string& op, const std::string& name) const {
        int n = 0;
        for (auto& r : sound->records())
            if (r.op == op && r.name == name) ++n;
        return n;
    }
    static bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
    int praiseCount() const {
        int n = 0;
        for (auto& s : soundsPlayed())
            if (startsWith(s, "congratz")) ++n;
        return n;
    }
    int wrongCount() const {
        int n = 0;
        for (auto& s : soundsPlayed())
            if (startsWith(s, "wrongMp3")) ++n;
        return n;
    }
    int hands() { return round()->myZana()->maini()->currentFrame(); }

    // No timer, tween or frame listener is left to an object that has left the display.
    void expectNothingOffStage() {
        for (auto& o : runtime->scheduler().liveOwners()) {
            auto* d = static_cast<const DisplayObject*>(o.display);
            EXPECT_TRUE(!d || d->onStage()) << "timer of " << d->name();
        }
        for (auto& t : runtime->tweens().targets()) EXPECT_TRUE(t->onStage()) << "tween of " << t->name();
        for (auto* f : runtime->frameListenerObjects()) EXPECT_TRUE(f->onStage()) << "frame listener of " << f->name();
    }

    // Nothing new is heard or reported for ten seconds.
    void expectSilence() {
        expectNothingOffStage();
        size_t sounds = soundsPlayed().size(), hits = analytics->hits().size();
        wait(10000);
        EXPECT_EQ(soundsPlayed().size(), sounds);
        EXPECT_EQ(analytics->hits().size(), hits);
    }
};

}  // namespace testing_round
