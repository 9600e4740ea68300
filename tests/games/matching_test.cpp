/*
 * Plays the matching game inside a running round with simulated presses, checking cards, fairy,
 * sounds and view counts after each step. The fixture starts a round that asks for this game
 * alone, and its helpers look up the current game on each call, so they follow a new level or a
 * restarted round. Tests pick card indexes from pairList(), press them, then advance the clock to
 * just before or after a timed change. A right pair locks at once, shrinks from about 500 to 700
 * ms and bursts into stars; after the last pair the next game follows about 1.5 s later.
 */
#include "round/RoundFixture.h"

using namespace testing_round;

namespace {

class Matching : public RoundTest {
protected:
    void SetUp() override {
        RoundTest::SetUp();
        startRound({"matching"});
        // A fatal check, because the helpers below dereference matching() without testing it.
        ASSERT_NE(matching(), nullptr);
    }
    // The reference points into the array of the game that is current at the call, so fetch it
    // again once another game has started.
    const matchingGame::Card& card(size_t i) { return matching()->objectsArray()[i]; }
    std::vector<int> frames() {
        std::vector<int> out;
        for (auto& c : matching()->objectsArray()) out.push_back(c.clip->currentFrame());
        return out;
    }
    // Two cards of different items.
    std::pair<size_t, size_t> wrongPair() {
        auto ps = pairList();
        return {ps[0][0], ps[1][0]};
    }
    int starClips() {
        // Only direct children of the game are counted, and bursts of earlier pairs count while
        // they remain, so callers compare with a number taken beforehand.
        int n = 0;
        for (auto& c : matching()->children())
            if (dynamic_cast<StarOn*>(c.get())) ++n;
        return n;
    }
};

TEST_F(Matching, StartsWithCaptionVoiceAndFairy) {
    Clip* screen = matching()->gameScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(matching()->getChildIndex(screen), 0);
    EXPECT_EQ(screen->clip("texts")->currentFrame(), 3);
    EXPECT_EQ(countOf(soundsPlayed(), "matchingMp3"), 1);
    EXPECT_TRUE(hands() == 4 || hands() == 5);
    EXPECT_TRUE(round()->myZana()->gura()->isPlaying());
    // 1400 and 1600 ms lie on either side of the end of the opening talk; frame 1 is the mouth at
    // rest.
    wait(1400);
    EXPECT_TRUE(round()->myZana()->gura()->isPlaying());
    wait(200);
    EXPECT_EQ(round()->myZana()->gura()->currentFrame(), 1);
}

TEST_F(Matching, LevelHasFourDistinctItemsEachOnTwoCardsInTheLayout) {
    const double xs[4] = {162, 394, 625, 857};
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        auto& items = matching()->shapesArray();
        ASSERT_EQ(items.size(), 4u);
        // A set drops duplicates, so four entries here mean that no item was chosen twice.
        EXPECT_EQ(std::set<int>(items.begin(), items.end()).size(), 4u);
        for (int n : items) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 30);
            auto& fin = matching()->finalArray();
            EXPECT_EQ(std::count(fin.begin(), fin.end(), n), 2);
        }
        ASSERT_EQ(matching()->objectsArray().size(), 8u);
        for (size_t k = 0; k < 8; ++k) {
            auto& c = card(k);
            EXPECT_EQ(c.clip->name(), "shapesElem" + std::to_string(matching()->finalArray()[k]));
            EXPECT_EQ(c.clip->symbolName(), c.clip->name());
            // The cards fill the top row first: card 5 has column 5 % 4 = 1 and lies in the bottom
            // row, at (394, 529).
            EXPECT_EQ(c.clip->x(), xs[k % 4]);
            EXPECT_EQ(c.clip->y(), k < 4 ? 303 : 529);
            EXPECT_EQ(c.clip->currentFrame(), 1);
            EXPECT_FALSE(c.active);
            EXPECT_FALSE(c.locked);
        }
        // Solving comes after the checks, since it locks the cards; the next pass then examines
        // the level that follows.
        solveMatching();
    }
}

TEST_F(Matching, TappingOneCardTwiceSelectsThenDeselectsSilently) {
    size_t before = soundsPlayed().size();
    pressCard(2);
    EXPECT_EQ(card(2).clip->currentFrame(), 2);
    EXPECT_TRUE(card(2).active);
    pressCard(2);
    EXPECT_EQ(card(2).clip->currentFrame(), 1);
    EXPECT_FALSE(card(2).active);
    EXPECT_EQ(soundsPlayed().size(), before);
    // The deselected card no longer counts: its partner alone does not make a pair.
    auto partner = pairs()[card(2).clip->name()];
    // Card 2 may stand on either side of its pair, so the partner is whichever index is not 2.
    size_t other = partner[0] == 2 ? partner[1] : partner[0];
    pressCard(other);
    EXPECT_FALSE(card(other).locked);
    EXPECT_EQ(praiseCount(), 0);
}

TEST_F(Matching, RightPairPraisesOnceAndLocksBothCards) {
    auto ps = pairList();
    pressCard(ps[0][0]);
    pressCard(ps[0][1]);
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(wrongCount(), 0);
    EXPECT_TRUE(hands() == 1 || hands() == 2);
    EXPECT_TRUE(round()->myZana()->gura()->isPlaying());
    EXPECT_EQ(matching()->playGoodSoundNr(), 2);
    for (size_t i : ps[0]) {
        EXPECT_TRUE(card(i).locked);
        EXPECT_EQ(card(i).clip->currentFrame(), 2);
    }
    // The talk that followed moves only the mouth: the cheer ends in presenting.
    wait(1900);
    EXPECT_TRUE(hands() == 1 || hands() == 2);
    // 1900 and 2100 ms after the pair lie on either side of the end of the cheer, when the hands
    // go from 1 or 2 to 4 or 5.
    wait(200);
    EXPECT_TRUE(hands() == 4 || hands() == 5);
}

TEST_F(Matching, EveryWrongPairReactsHoweverFastAndLeavesNothingSelected) {
    auto [a, b] = wrongPair();
    for (int i = 1; i <= 4; ++i) {
        // There is no wait between rounds, so a reaction that muted the following ones for a while
        // would leave the count behind i.
        pressCard(a);
        pressCard(b);
        EXPECT_EQ(wrongCount(), i);
        EXPECT_EQ(hands(), 3);
        EXPECT_EQ(frames(), std::vector<int>(8, 1));
        for (auto& c : matching()->objectsArray()) EXPECT_FALSE(c.active);
    }
    EXPECT_EQ(praiseCount(), 0);
}

TEST_F(Matching, WrongPairWhileAPairDisappearsPutsEveryCardOnFrameOne) {
    auto ps = pairList();
    pressCard(ps[0][0]);
    pressCard(ps[0][1]);
    // The first pair is locked but still at full size on frame 2 when these two differing cards
    // are pressed.
    pressCard(ps[1][0]);
    pressCard(ps[2][0]);
    EXPECT_EQ(frames(), std::vector<int>(8, 1));
    // The reset changes the frame of a locked card but neither unlocks it nor stops its shrink,
    // which has ended by 800 ms.
    EXPECT_TRUE(card(ps[0][0]).locked);
    wait(800);
    EXPECT_EQ(card(ps[0][0]).clip->scaleX(), 0);
}

TEST_F(Matching, TappingADisappearingCardDoesNothing) {
    auto ps = pairList();
    pressCard(ps[0][0]);
    pressCard(ps[0][1]);
    size_t sounds = soundsPlayed().size();
    auto before = frames();
    // After 100 ms the card has not begun to shrink, so the tap lands on a full-size card and is
    // refused because of the lock.
    wait(100);
    pressCard(ps[0][0]);
    EXPECT_EQ(frames(), before);
    EXPECT_EQ(soundsPlayed().size(), sounds);
    // It took no place in the selection: the next pair is still a pair.
    pressCard(ps[1][0]);
    pressCard(ps[1][1]);
    EXPECT_EQ(praiseCount(), 2);
    EXPECT_EQ(wrongCount(), 0);
}

TEST_F(Matching, LastPairTiming) {
    auto ps = pairList();
    for (size_t i = 0; i + 1 < ps.size(); ++i) {
        pressCard(ps[i][0]);
        pressCard(ps[i][1]);
    }
    // Lets the earlier pairs finish shrinking and bursting, so that the star count taken below
    // grows only through the last pair.
    wait(1000);
    miniGame* game = matching();
    int views = gameViews();
    pressCard(ps.back()[0]);
    pressCard(ps.back()[1]);
    const int64_t t0 = runtime->now();
    auto& last = card(ps.back()[1]);
    EXPECT_EQ(praiseCount(), 4);  // at once
    int stars = starClips();
    // To the last frame at or before t0 + ms.
    auto until = [&](int64_t ms) {
        while (double(runtime->now()) + runtime->frameMs() <= double(t0 + ms) + 0.5) runtime->advanceFrames(1);
    };
    // Each call steps on only if the whole next frame still fits, with half a millisecond allowed
    // for rounding. With frames of 40 ms, until(500) would stop at 480, because 520 is past 500.5.
    // Times must be given in rising order, as the clock never goes back.
    until(480);
    EXPECT_EQ(last.clip->scaleX(), 1);
    until(520);
    EXPECT_LT(last.clip->scaleX(), 1);
    until(600);
    EXPECT_GT(last.clip->scaleX(), 0);
    EXPECT_LT(last.clip->scaleX(), 1);
    EXPECT_EQ(starClips(), stars);
    until(680);
    EXPECT_GT(last.clip->scaleX(), 0);
    EXPECT_EQ(starClips(), stars);
    until(720);
    EXPECT_EQ(last.clip->scaleX(), 0);
    EXPECT_EQ(last.clip->scaleY(), 0);
    // One burst for each of the two cards, appearing only when the scale has reached 0.
    EXPECT_EQ(starClips(), stars + 2);
    until(2180);
    // The finished game stays current for about 1500 ms after the shrink; the same pointer and
    // view count show that nothing has replaced it yet.
    EXPECT_EQ(matching(), game);
    EXPECT_EQ(gameViews(), views);
    until(2240);
    EXPECT_NE(round()->currentGame(), game);
    EXPECT_EQ(gameViews(), views + 1);
}

TEST_F(Matching, StarsBurstWhereTheCardsWereAndTakeNoTaps) {
    auto ps = pairList();
    pressCard(ps[0][0]);
    pressCard(ps[0][1]);
    // Just past the end of the shrink at about 700 ms, when the bursts have been added and are
    // still giving off stars.
    wait(720);
    std::vector<StarOn*> bursts;
    for (auto& c : matching()->children())
        if (auto* s = dynamic_cast<StarOn*>(c.get())) bursts.push_back(s);
    ASSERT_EQ(bursts.size(), 2u);
    for (auto* s : bursts) {
        EXPECT_FALSE(s->mouseEnabled());
        EXPECT_TRUE(s->emitting());
        EXPECT_TRUE(s->stopping());
    }
    // A tap on a card under the sparkle still selects it.
    pressCard(ps[1][0]);
    EXPECT_EQ(card(ps[1][0]).clip->currentFrame(), 2);
    wait(600);
    for (auto* s : bursts) EXPECT_FALSE(s->emitting());
}

TEST_F(Matching, CloseButtonAtAnyMomentEndsTheRoundOnce) {
    for (int moment : {0, 1, 2}) {  // at once, a pair shrinking, the finishing wait
        SCOPED_TRACE(moment);
        // SetUp has already started a round for the first moment; the later ones need a new round
        // because closing ended the previous one.
        if (moment > 0) {
            restart();
            startRound({"matching"});
        }
        auto ps = pairList();
        if (moment == 1) {
            pressCard(ps[0][0]);
            pressCard(ps[0][1]);
            // 550 ms falls inside the shrink, which runs from about 500 to 700 ms.
            wait(550);
        } else if (moment == 2) {
            for (auto& p : ps) {
                pressCard(p[0]);
                pressCard(p[1]);
            }
            // All pairs are gone by now, but the next game is due only about 2200 ms after the
            // last one.
            wait(1500);
        }
        // A weak pointer does not keep the game alive, so expired() below proves that closing
        // released the last owner.
        std::weak_ptr<DisplayObject> game = matching()->weak();
        int decoration = countOf(views(), Tracking::PREFIX + "/decoration");
        press(matching()->gameScreen()->child("closeBtn"));
        runtime->advanceFrames(1);
        EXPECT_EQ(round(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        EXPECT_TRUE(game.expired());
        EXPECT_EQ(soundOps("stop", "matchingMp3"), 1);
        EXPECT_EQ(countOf(views(), Tracking::PREFIX + "/decoration"), decoration + 1);
        expectSilence();
        // Still the one view from the start: closing during the finishing wait must not let the
        // next game open.
        EXPECT_EQ(gameViews(), 1);
        EXPECT_EQ(DocumentClass::myCookie->nextAchiv, 0);
    }
}

}  // namespace
