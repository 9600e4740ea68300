/*
 * Drives rounds in the real app and checks the order of games, the reward and its picture, what is
 * saved, and that nothing goes on acting after an exit. A test sets the player's stores first,
 * starts the round, then either solves matching games by taps or skips ahead through
 * levelFinished(). The stores outlive restart(), so a case writes the values it depends on, while
 * sound and view counts begin again. Objects that must die with the round are held by weak
 * pointers, whose expiry shows that nothing still owns them.
 */
#include "RoundFixture.h"
#include <algorithm>
#include "game/minigames/gameRegistry.h"

using namespace testing_round;

namespace {


class Round : public RoundTest {};

// The queue has eleven names, though a round plays ten games. Part of it is random, so the rules
// are tried under forty seeds rather than against one expected list.
TEST_F(Round, QueueForOneTwoThreeAndTenGames) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        runtime->random().reseed(seed);
        EXPECT_EQ(gameGenerator::buildQueue({"puzzle"}), std::vector<std::string>(11, "puzzle"));

        auto two = gameGenerator::buildQueue({"shapes", "memory"});
        // Two games strictly alternate: even places are shapes, odd ones memory.
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(two[i], i % 2 ? "memory" : "shapes");

        std::vector<std::string> three = {"matching", "letters", "box"};
        auto q3 = gameGenerator::buildQueue(three);
        ASSERT_EQ(q3.size(), 11u);
        // The chosen games come first, each once and in the order given; the draw fills the other
        // eight places and may not put a game next to itself.
        EXPECT_EQ(std::vector<std::string>(q3.begin(), q3.begin() + 3), three);
        for (size_t i = 1; i < q3.size(); ++i) EXPECT_NE(q3[i], q3[i - 1]) << "seed " << seed << " at " << i;
        for (auto& g : q3) EXPECT_TRUE(std::find(three.begin(), three.end(), g) != three.end());

        const auto& kAll = gameGenerator::gamesArray;
        auto ten = gameGenerator::buildQueue(kAll);
        ASSERT_EQ(ten.size(), 11u);
        // Ten games fill places 0 to 9 in table order, which leaves only place 10 to the draw.
        EXPECT_EQ(std::vector<std::string>(ten.begin(), ten.begin() + 10), kAll);
        EXPECT_NE(ten[10], "math");
    }
}

TEST_F(Round, RoundReadsTheSelectionInTableOrder) {
    // The selection is stored as one flag per game, so the order of naming is lost: box, numbers,
    // matching come back as matching, numbers, box.
    startRound({"box", "numbers", "matching"});
    EXPECT_EQ(round()->myGamesArray(), (std::vector<std::string>{"matching", "numbers", "box"}));
    // The first game has been taken off the queue.
    EXPECT_EQ(round()->randomGamesArray().size(), 10u);
    EXPECT_EQ(round()->randomGamesArray().front(), "numbers");
    EXPECT_EQ(round()->currentGameName(), "matching");
}

TEST_F(Round, CompletedRoundPlaysTenMatchingGamesThenTheReward) {
    startRound({"matching"});
    std::set<miniGame*> games;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(matching(), nullptr);
        games.insert(matching());
        // One view is reported per game started, so the k-th pass must find exactly k; a game
        // started twice or skipped would show here.
        EXPECT_EQ(gameViews(), k);
        EXPECT_EQ(views().back(), Tracking::PREFIX + "/matching-game");
        // The fairy is drawn above the game.
        EXPECT_EQ(round()->getChildIndex(round()->currentGame()) + 1, round()->getChildIndex(round()->myZana()));
        EXPECT_EQ(round()->numChildren(), 2);
        // The applause belongs to the reward and must not be heard while games are still being
        // played.
        EXPECT_EQ(soundOps("play", "aplauzeMp3"), 0);
        solveMatching();
    }
    EXPECT_EQ(gameViews(), 10);
    // Ten of the queue's eleven names have been used; the last one must not start a game.
    EXPECT_EQ(round()->currentGame(), nullptr);
    Clip* reward = round()->myAchivScreen();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->symbolName(), "achievementsScreen");
    EXPECT_EQ(views().back(), Tracking::PREFIX + "/achievementScreen");
    EXPECT_EQ(soundOps("play", "aplauzeMp3"), 1);
    EXPECT_EQ(round()->getChildIndex(reward) + 1, round()->getChildIndex(round()->myZana()));
    EXPECT_EQ(Repository::GAME_STATE, GameState::ingame);
    // Still the reward a while later: it waits for the child.
    wait(10000);
    EXPECT_EQ(round()->myAchivScreen(), reward);
    EXPECT_EQ(gameViews(), 10);
}

// The rotation starts at row start, and the rows in full have nothing left to give. With start 9
// and rows 9, 10, 0 and 1 full, the search wraps past the end, rewards row 2 and saves 3 as the
// next start.
struct SearchCase {
    int start;
    std::vector<int> full;
    int rewarded;  // -1: every category full
    int after;
};

TEST_F(Round, RewardCategorySearch) {
    const SearchCase cases[] = {
        {0, {}, 0, 1},
        {10, {}, 10, 0},          // tiara, then back to hair
        {3, {3}, 4, 5},           // the full one is passed over
        {10, {10}, 0, 1},
        {9, {9, 10, 0, 1}, 2, 3},
        {5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.start);
        restart();
        auto& table = Repository::UNLOACKED_CATEGORIES;
        // Saving the maximum is what makes a category full. It is done before the round starts, as
        // is the choice of the starting row.
        for (int r : c.full) DocumentClass::myCookieDecoration->saveData(table[r].nume, table[r].maxItems);
        DocumentClass::myCookie->nextAchiv = c.start;
        startRound({"matching"});
        // Counts are compared with these rather than with fixed numbers, since earlier cases leave
        // their unlocks in the store. Exactly one row may grow, and by one.
        std::vector<int> before;
        before.reserve(table.size());
        for (auto& row : table) before.push_back(row.unloacked);
        // Drops what was reported on the way into the round, so the events counted below come from
        // its ending alone.
        analytics->clear();
        finishGames(10);
        // The value in memory and the one in the store are both checked, since the next session
        // starts from the stored one.
        EXPECT_EQ(DocumentClass::myCookie->nextAchiv, c.after);
        EXPECT_EQ(DocumentClass::myCookie->store()->getInt("nextAchiv", -1), c.after);
        for (int r = 0; r < int(table.size()); ++r)
            EXPECT_EQ(table[r].unloacked, before[r] + (r == c.rewarded ? 1 : 0)) << table[r].nume;
        // With nothing left to give, the round closes itself: no applause, no event, no reward
        // screen, and the pre-game screen is back.
        if (c.rewarded < 0) {
            EXPECT_EQ(soundOps("play", "aplauzeMp3"), 0);
            EXPECT_TRUE(events("DailyReward").empty());
            EXPECT_EQ(countOf(views(), Tracking::PREFIX + "/achievementScreen"), 0);
            EXPECT_EQ(round(), nullptr);
            EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        } else {
            ASSERT_NE(round(), nullptr);
            ASSERT_NE(round()->myAchivScreen(), nullptr);
            // The prize clip is named by category and new count: with two hairs unlocked before,
            // the screen must hold "hair3".
            EXPECT_NE(round()->myAchivScreen()->find(table[c.rewarded].nume + std::to_string(before[c.rewarded] + 1)),
                      nullptr);
            EXPECT_EQ(soundOps("play", "aplauzeMp3"), 1);
            auto ev = events("DailyReward");
            ASSERT_EQ(ev.size(), 1u);
            EXPECT_EQ(ev[0].action, ": ");
        }
    }
}

// The event's label is the player level with the new unlock already counted; after the restart
// getPlayerLevel() gives the same 23 from the stores.
TEST_F(Round, FirstRewardOnAFreshInstallIsHairAtLevelTwentyThree) {
    startRound({"matching"});
    finishGames(10);
    auto ev = events("DailyReward");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].label, std::optional<std::string>("23"));
    ASSERT_NE(round()->myAchivScreen(), nullptr);
    EXPECT_NE(round()->myAchivScreen()->find("hair3"), nullptr);
    // Saved before the child closes it: a stop now keeps the unlock and the rotation.
    EXPECT_EQ(DocumentClass::myCookieDecoration->store()->getInt("hair", 0), 3);
    restart();
    EXPECT_EQ(DocumentClass::myCookie->nextAchiv, 1);
    EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[0].unloacked, 3);
    EXPECT_EQ(DocumentClass::myCookieDecoration->getPlayerLevel(), 23);
}

// The prize expected is nume followed by item, as in "castle2". Its longer side must measure fit,
// and byWidth tells which side that is.
struct FitCase {
    std::string nume;
    int item;
    double fit;
    bool byWidth;
};

TEST_F(Round, RewardItemFittedByItsLongerSide) {
    const FitCase cases[] = {
        {"hair", 5, 213, false},   // on her head, a round portrait
        {"pet", 6, 213, false},    // 96 x 97, small ones grow
        {"castle", 2, 213, false}, // 276 x 356
        {"ponie", 3, 213, true},   // 312 x 264
        {"shoe", 3, 120, true},
        {"tiara", 3, 150, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.nume + std::to_string(c.item));
        restart();
        auto& table = Repository::UNLOACKED_CATEGORIES;
        // The search stops at the named row, so a case has to name a category that is in the
        // table.
        int row = 0;
        while (table[row].nume != c.nume) ++row;
        // The reward is the item after the saved count, so 4 is saved to be given hair5.
        DocumentClass::myCookieDecoration->saveData(c.nume, c.item - 1);
        DocumentClass::myCookie->nextAchiv = row;
        startRound({"matching"});
        finishGames(10);
        ASSERT_NE(round()->myAchivScreen(), nullptr);
        Clip* reward = round()->myAchivScreen();
        auto* item = reward->find(c.nume + std::to_string(c.item));
        ASSERT_NE(item, nullptr);
        // The castle, 276 x 356, is scaled by 213/356 to about 165 x 213, so its height is tested.
        // The ponie, 312 x 264, becomes about 213 x 180, so its width is.
        EXPECT_NEAR(c.byWidth ? item->width() : item->height(), c.fit, 1e-6);
        EXPECT_LE(c.byWidth ? item->height() : item->width(), c.fit + 1e-6);
        // One factor for both axes: the picture must not be stretched to fill its place.
        EXPECT_NEAR(item->scaleX(), item->scaleY(), 1e-12);
        EXPECT_EQ(item->x(), 490);
        EXPECT_EQ(item->y(), 351);
        // On top of the reward; the stars directly beneath the rays.
        EXPECT_EQ(reward->getChildIndex(item), reward->numChildren() - 1);
        auto* stars = round()->particleBubble();
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(reward->getChildIndex(stars) + 1, reward->getChildIndex(reward->child("achiv")));
        EXPECT_TRUE(stars->emitting());
        EXPECT_FALSE(stars->mouseEnabled());
    }
}

// Every category's prize reads at the reward's size: no strip of ground or sky, a magic as its
// motif, a hair on a head.
TEST_F(Round, EveryCategorysRewardPictureIsNoThinnerThanHalfItsFittingSize) {
    std::vector<std::string> categories;  // each restart rebuilds the table
    for (auto& row : Repository::UNLOACKED_CATEGORIES) categories.push_back(row.nume);
    ASSERT_EQ(categories.size(), 11u);
    for (const std::string& nume : categories) {
        SCOPED_TRACE(nume);
        restart();
        int at = 0;
        while (Repository::UNLOACKED_CATEGORIES[at].nume != nume) ++at;
        // Six are saved in every category, so each one's prize is its seventh item.
        DocumentClass::myCookieDecoration->saveData(nume, 6);
        DocumentClass::myCookie->nextAchiv = at;
        startRound({"matching"});
        finishGames(10);
        ASSERT_NE(round()->myAchivScreen(), nullptr);
        auto* item = round()->myAchivScreen()->find(nume + "7");
        ASSERT_NE(item, nullptr);
        const double fit = nume == "shoe" ? 120 : nume == "tiara" ? 150 : 213;
        EXPECT_NEAR(std::max(item->width(), item->height()), fit, 1e-6);
        // The shorter side has to reach 106.5 for most categories, 60 for a shoe and 75 for a
        // tiara.
        EXPECT_GE(std::min(item->width(), item->height()), fit / 2);
    }
}

// A touch on the button, the prize or the bare background must each close the reward a single
// time. Closing twice would show as a second decoration view or a second stop of the applause.
TEST_F(Round, RewardClosesOncePerTouch) {
    for (std::string where : {"closeBtn", "item", "background"}) {
        SCOPED_TRACE(where);
        restart();
        startRound({"matching"});
        finishGames(10);
        Clip* reward = round()->myAchivScreen();
        ASSERT_NE(reward, nullptr);
        // Taken while both objects are still on show, since the round that leads to them is gone
        // after the tap.
        std::weak_ptr<DisplayObject> stars = round()->particleBubble()->weak();
        std::weak_ptr<DisplayObject> screen = reward->weak();
        int decoration = countOf(views(), Tracking::PREFIX + "/decoration");
        wait(gameGenerator::rewardLockMs);  // the prize is seen first
        if (where == "closeBtn") {
            // press() returns right after the finger lifts, so the frame in which the screen
            // closes is run here.
            press(reward->child("closeBtn"));
            runtime->advanceFrames(1);
        } else if (where == "item") tapAt(490, 351);
        else tapAt(200, 750);
        EXPECT_EQ(round(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        // One return to the dress-up screen, one stop of the applause.
        EXPECT_EQ(countOf(views(), Tracking::PREFIX + "/decoration"), decoration + 1);
        EXPECT_EQ(soundOps("stop", "aplauzeMp3"), 1);
        EXPECT_TRUE(stars.expired());
        EXPECT_TRUE(screen.expired());
        expectSilence();
    }
}

TEST_F(Round, BackDuringAnyGameEndsTheRoundWithoutReward) {
    // After k solved games, BACK at a moment of the k+1th.
    struct Case { int solved; int moment; };  // 0: at once, 1: a pair shrinking, 2: finishing wait
    // The last pair is the closest call: ten games are solved, and BACK comes just before the
    // reward would appear.
    for (Case c : {Case{0, 0}, Case{0, 1}, Case{4, 2}, Case{9, 1}, Case{9, 2}}) {
        SCOPED_TRACE(testing::Message() << c.solved << "/" << c.moment);
        restart();
        startRound({"matching"});
        for (int i = 0; i < c.solved; ++i) solveMatching();
        std::weak_ptr<DisplayObject> game = round()->currentGame()->weak();
        std::weak_ptr<DisplayObject> fairy = round()->myZana()->weak();
        if (c.moment >= 1) {
            auto ps = pairList();
            // For moment 1 a single pair is enough; for moment 2 every pair is tapped, so the
            // finishing wait begins.
            size_t upto = c.moment == 1 ? 1 : ps.size();
            for (size_t i = 0; i < upto; ++i) {
                pressCard(ps[i][0]);
                pressCard(ps[i][1]);
            }
            // Both waits end well inside the 2300 ms that solveMatching() allows, so the next game
            // or the reward has not come yet.
            wait(c.moment == 1 ? 300 : 900);
        }
        back();
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        EXPECT_EQ(round(), nullptr);
        EXPECT_TRUE(game.expired());
        EXPECT_TRUE(fairy.expired());
        // An abandoned round must leave the rotation at its start and the hairs at the initial
        // two.
        EXPECT_EQ(DocumentClass::myCookie->nextAchiv, 0);
        EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[0].unloacked, 2);
        expectSilence();
        EXPECT_EQ(soundOps("play", "aplauzeMp3"), 0);
        // The solved games and the one left early: after 4 solved, 5 views.
        EXPECT_EQ(gameViews(), c.solved + 1);
    }
}

// The prize is saved when it is shown, not when it is closed, so leaving by BACK must neither lose
// it nor report it a second time.
TEST_F(Round, BackOnTheRewardEndsItAndKeepsTheUnlock) {
    startRound({"matching"});
    finishGames(10);
    ASSERT_NE(round()->myAchivScreen(), nullptr);
    std::weak_ptr<DisplayObject> stars = round()->particleBubble()->weak();
    std::weak_ptr<DisplayObject> reward = round()->myAchivScreen()->weak();
    back();
    EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
    EXPECT_EQ(round(), nullptr);
    EXPECT_TRUE(stars.expired());
    EXPECT_TRUE(reward.expired());
    EXPECT_EQ(soundOps("stop", "aplauzeMp3"), 1);
    EXPECT_FALSE(FxSound::player().isPlaying("aplauzeMp3"));
    EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[0].unloacked, 3);
    EXPECT_EQ(DocumentClass::myCookie->nextAchiv, 1);
    expectSilence();
    EXPECT_EQ(events("DailyReward").size(), 1u);
}

TEST_F(Round, FairyFollowsTheGamesActionsAndIgnoresOthers) {
    startRound({"matching"});
    zana* fairy = round()->myZana();
    ASSERT_NE(fairy, nullptr);
    // She is drawn above the game, so she must let taps through to it.
    EXPECT_FALSE(fairy->mouseEnabled());
    EXPECT_FALSE(fairy->mouseChildren());
    EXPECT_EQ(fairy->x(), 1200);
    EXPECT_EQ(fairy->y(), 410);
    // A game starts with the presenting pose and a talking mouth.
    EXPECT_TRUE(hands() == 4 || hands() == 5);
    EXPECT_TRUE(fairy->gura()->isPlaying());
    round()->zanaManagement("wrong");
    EXPECT_EQ(hands(), 3);
    int mouth = fairy->gura()->currentFrame();
    bool playing = fairy->gura()->isPlaying();
    // Near misses of real actions, by case and by a trailing space, must change neither her hands
    // nor her mouth, even when a time is given.
    for (std::string other : {"dance", "Happy", "", "talk "}) round()->zanaManagement(other, 5000);
    EXPECT_EQ(hands(), 3);
    EXPECT_EQ(fairy->gura()->currentFrame(), mouth);
    EXPECT_EQ(fairy->gura()->isPlaying(), playing);
    round()->zanaManagement("happy");
    // Two poses serve this action and either may be picked, so the test accepts both; "wrong" has
    // only frame 3.
    EXPECT_TRUE(hands() == 1 || hands() == 2);
    round()->zanaManagement("prezent");
    EXPECT_TRUE(hands() == 4 || hands() == 5);
    // After 900 ms the mouth still moves; at 1050 ms the second is over and it rests on frame 1.
    round()->zanaManagement("talk");  // one second when no time is given
    wait(900);
    EXPECT_TRUE(fairy->gura()->isPlaying());
    wait(150);
    EXPECT_EQ(fairy->gura()->currentFrame(), 1);
}

}  // namespace

namespace {

TEST_F(Round, BackDuringEachKindOfGameLeavesNothingActing) {
    for (int k = 0; k < 10; ++k) {
        const std::string& name = gameGenerator::gamesArray[k];
        SCOPED_TRACE(name);
        ASSERT_NE(gameRegistry::find(name), nullptr);
        restart(100 + k);
        // With all ten selected the queue begins with the table itself, so k skips lead to
        // gamesArray[k]: none for the first game, nine for the last.
        startRound({gameGenerator::gamesArray.begin(), gameGenerator::gamesArray.end()});
        // Every game in table order: the k-th is reached through the level-finished path.
        for (int i = 0; i < k; ++i) round()->levelFinished();
        runtime->advanceFrames(1);
        ASSERT_EQ(round()->currentGameName(), name);
        std::weak_ptr<DisplayObject> game = round()->currentGame()->weak();
        // A child's taps here and there, then BACK while the game is busy.
        for (auto [x, y] : {std::pair{162.0, 303.0}, {394.0, 529.0}, {625.0, 303.0}, {857.0, 529.0}, {640.0, 650.0}})
            tapAt(x, y);
        wait(250);
        back();
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        EXPECT_TRUE(game.expired());
        expectSilence();
        // Skipped games were started too, so each has reported its view: k of them and the one
        // being played.
        EXPECT_EQ(gameViews(), k + 1);
        EXPECT_EQ(soundOps("play", "aplauzeMp3"), 0);
    }
}

}  // namespace
