/*
 * Drives the memory game by tapping cards and checks frames, sounds, fairy calls and timing.
 * Set-up mounts one game and the helpers find cards through their symbol names, since two cards
 * with the same name form a pair. Two differing cards freeze the board for half a second and turn
 * back; two equal ones lock, wait 500 ms and shrink for another 500. Times count from the moment
 * the second card turned, so tests record it right after that tap.
 */
#include <map>
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/memoryGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Memory : public GamesTest {
protected:
    void SetUp() override {
        GamesTest::SetUp();
        g = mount<memoryGame>();
    }
    Clip* card(int i) { return g->cards()[i].clip.get(); }
    void tapCard(int i) {
        // The clip's own origin stays in place while the clip shrinks, so the tap still goes to
        // the right spot on a disappearing card.
        Point c = card(i)->localToGlobal({0, 0});
        tapAt(c.x, c.y);
    }
    int twinOf(int i) {
        for (int j = 0; j < 10; ++j)
            if (j != i && card(j)->symbolName() == card(i)->symbolName()) return j;
        return -1;
    }
    // Compares faces, not indexes, so the twins of the given cards are left out too: two differing
    // cards rule out four of the ten. The lowest fitting index is returned, or -1 if none is left.
    int otherThan(std::initializer_list<int> not_, bool unmatchedOnly = true) {
        for (int j = 0; j < 10; ++j) {
            bool skip = false;
            for (int n : not_) skip |= card(j)->symbolName() == card(n)->symbolName();
            if (!skip && (!unmatchedOnly || !g->cards()[j].locked)) return j;
        }
        return -1;
    }
    int stars() {
        int n = 0;
        for (auto& c : g->children()) n += dynamic_cast<StarOn*>(c.get()) != nullptr;
        return n;
    }
    std::shared_ptr<memoryGame> g;
};

TEST_F(Memory, DealsFivePairsFaceDownInTwoRows) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // SetUp has already mounted a game; it has to go before the reseeding, so that each deal
        // comes from a known seed.
        unmount(g);
        runtime->random().reseed(seed);
        g = mount<memoryGame>();
        ASSERT_EQ(g->cards().size(), 10u);
        std::map<std::string, int> faces;
        for (int k = 0; k < 10; ++k) {
            auto* c = card(k);
            // A name seen for the first time starts at 0, so a complete pair ends at 2.
            ++faces[c->symbolName()];
            EXPECT_EQ(c->name(), c->symbolName());
            EXPECT_EQ(c->currentFrame(), memoryGame::faceDown);
            // Five cards to a row: card 7 takes column 7 % 5 = 2 in the lower row.
            EXPECT_EQ(c->x(), memoryGame::memoryPozX[k % 5]);
            EXPECT_EQ(c->y(), k < 5 ? 264 : 514);
            EXPECT_GT(g->getChildIndex(c), g->getChildIndex(g->gameScreen()));
        }
        EXPECT_EQ(faces.size(), 5u);
        for (auto& [name, n] : faces) {
            EXPECT_EQ(n, 2) << name;
            // Cuts off the prefix and reads the rest as a number, so memoryCard17 gives 17.
            int face = std::stoi(name.substr(std::string("memoryCard").size()));
            EXPECT_TRUE(face >= 1 && face <= 30) << name;
        }
    }
    EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 5);
    EXPECT_EQ(fx(), std::vector<std::string>{"memoryMp3"});
    EXPECT_EQ(calls->zana.back().timp, 1500);
}

TEST_F(Memory, StartingStopsTweensLeftByOthers) {
    auto leftover = make<Shape>();
    // Placed on the stage itself, outside the game, so removing the game's own children cannot be
    // what stops it.
    runtime->stage().addChild(leftover);
    TweenProps p;
    p.x = 1000;
    runtime->tweens().to(leftover, 5, std::move(p));
    wait(100);
    double x = leftover->x();
    unmount(g);
    g = mount<memoryGame>();
    // The tween had nearly five seconds to run, so an unchanged position shows that starting the
    // game ended it.
    wait(1000);
    EXPECT_EQ(leftover->x(), x);
    EXPECT_FALSE(runtime->tweens().isTweening(leftover.get()));
}

TEST_F(Memory, TappingTheOneOpenCardTurnsItBack) {
    tapCard(3);
    EXPECT_EQ(card(3)->currentFrame(), memoryGame::faceUp);
    EXPECT_EQ(g->openCards(), 1u);
    tapCard(3);
    EXPECT_EQ(card(3)->currentFrame(), memoryGame::faceDown);
    EXPECT_EQ(g->openCards(), 0u);
    // Both turns made by hand are heard, opening and closing alike.
    EXPECT_EQ(fxCount("flipCardMp3"), 2u);
    // It counts as closed: the next card opened starts a new pair.
    int other = otherThan({3});
    tapCard(other);
    EXPECT_EQ(g->openCards(), 1u);
    EXPECT_EQ(card(other)->currentFrame(), memoryGame::faceUp);
}

TEST_F(Memory, MismatchFreezesEveryCardHalfASecondThenTurnsBackSilently) {
    int a = 0, b = otherThan({0});
    tapCard(a);
    tapCard(b);
    // The tap runs one frame beyond the moment the card turns, so that frame is taken off to get
    // the true start of the half second.
    int64_t turned = runtime->now() - int64_t(runtime->frameMs());
    EXPECT_EQ(card(a)->currentFrame(), memoryGame::faceUp);
    EXPECT_EQ(card(b)->currentFrame(), memoryGame::faceUp);
    size_t zanaBefore = calls->zana.size();
    size_t flips = fxCount("flipCardMp3");
    int c = otherThan({a, b});
    // Both a card still closed and one of the open pair are tried, as the freeze has to cover the
    // whole board.
    tapCard(c);
    tapCard(a);
    EXPECT_EQ(card(c)->currentFrame(), memoryGame::faceDown) << "no card takes taps";
    EXPECT_EQ(card(a)->currentFrame(), memoryGame::faceUp);
    EXPECT_EQ(fxCount("flipCardMp3"), flips);
    // Stops 20 ms before the half second is up; the next wait of 40 goes 20 ms past it. The time
    // spent on the two refused taps is already subtracted.
    wait(double(turned + 500 - runtime->now()) - 20);
    EXPECT_EQ(card(a)->currentFrame(), memoryGame::faceUp);
    wait(40);
    EXPECT_EQ(card(a)->currentFrame(), memoryGame::faceDown);
    EXPECT_EQ(card(b)->currentFrame(), memoryGame::faceDown);
    EXPECT_EQ(fxCount("flipCardMp3"), flips) << "they turn back without a sound";
    EXPECT_EQ(calls->zana.size(), zanaBefore) << "and without the fairy";
    EXPECT_EQ(praiseCount(), 0u);
    EXPECT_EQ(g->openCards(), 0u);
    tapCard(c);
    EXPECT_EQ(card(c)->currentFrame(), memoryGame::faceUp);
}

TEST_F(Memory, AMatchWaitsThenShrinksWithCubicEaseOutAndBurstsPerCard) {
    int a = 0, b = twinOf(0);
    tapCard(a);
    tapCard(b);
    int64_t turned = runtime->now() - int64_t(runtime->frameMs());
    // A match empties the selection at once, without waiting for the shrink, which lets the next
    // pair be opened straight away.
    EXPECT_EQ(g->openCards(), 0u);
    EXPECT_EQ(praiseCount(), 1u);
    auto z = zanaActions();
    EXPECT_EQ(z[z.size() - 2], "happy");
    EXPECT_EQ(calls->zana.back().timp, 1000);
    auto until = [&](int64_t t) { wait(double(turned + t - runtime->now())); };
    until(480);
    EXPECT_EQ(card(a)->scaleX(), 1);
    until(750);
    // Half the shrink's time: cubic ease-out has done seven eighths of the way.
    EXPECT_NEAR(card(a)->scaleX(), 0.125, 0.06);
    EXPECT_EQ(card(a)->scaleX(), card(a)->scaleY());
    EXPECT_EQ(stars(), 0);
    until(1020);
    EXPECT_EQ(card(a)->scaleX(), 0);
    EXPECT_EQ(card(b)->scaleY(), 0);
    // The bursts come when the shrink ends, one for each card, and not with the praise.
    EXPECT_EQ(stars(), 2);
    EXPECT_EQ(praiseCount(), 1u) << "one praise per pair";
}

TEST_F(Memory, MatchedCardsStayOutOfAMismatchDuringTheirShrink) {
    int a = 0, b = twinOf(0);
    tapCard(a);
    tapCard(b);
    int c = otherThan({a});
    int d = otherThan({a, c});
    // The found pair is still waiting to shrink, so its timers and those of the mismatch overlap.
    tapCard(c);
    tapCard(d);
    // Past the half second of the mismatch and just into the shrink of the found pair.
    wait(520);
    EXPECT_EQ(card(c)->currentFrame(), memoryGame::faceDown);
    EXPECT_EQ(card(a)->currentFrame(), memoryGame::faceUp) << "a found card is never turned back";
    EXPECT_TRUE(g->cards()[a].locked);
    EXPECT_FALSE(g->cards()[a].armed);
    size_t flips = fxCount("flipCardMp3");
    tapCard(a);  // still shown, shrinking
    EXPECT_EQ(fxCount("flipCardMp3"), flips);
    EXPECT_EQ(g->openCards(), 0u);
}

TEST_F(Memory, FivePairsFivePraisesAndTheEndTwoAndAHalfSecondsAfterTheLast) {
    std::set<std::string> done;
    int64_t lastTurned = 0;
    for (int i = 0; i < 10; ++i) {
        // Skips the second card of a pair already opened; tapping it would do nothing but move
        // lastTurned.
        if (done.count(card(i)->symbolName())) continue;
        done.insert(card(i)->symbolName());
        // No waits between pairs: a match does not freeze the board, so all five overlap.
        tapCard(i);
        tapCard(twinOf(i));
        lastTurned = runtime->now() - int64_t(runtime->frameMs());
    }
    EXPECT_EQ(praiseCount(), 5u);
    auto until = [&](int64_t t) { wait(double(lastTurned + t - runtime->now())); };
    // The end is due 2500 ms after the last pair, of which waiting and shrinking take 1000; 40 ms
    // on each side allow for whole frames.
    until(2500 - 40);
    EXPECT_EQ(calls->finished, 0);
    until(2500 + 40);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(calls->closed, 0);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(runtime->tweens().count(), 0u);
    // Shows that the end is reported once and that no timer of an earlier pair reports it again.
    wait(3000);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(praiseCount(), 5u);
}

TEST_F(Memory, CloseDuringAShrinkEndsEverything) {
    int a = 0, b = twinOf(0);
    tapCard(a);
    tapCard(b);
    // In the middle of the shrink, which lasts from 500 to 1000 ms.
    wait(700);
    tapClose();
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(fxCount("memoryMp3", "stop"), 1u);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(runtime->tweens().count(), 0u);
    // The game keeps its card list after its children are removed, so the scale can still be read
    // and must stay where the close left it.
    double s = card(a)->scaleX();
    wait(4000);
    EXPECT_EQ(card(a)->scaleX(), s);
    EXPECT_EQ(calls->finished, 0);
}

TEST_F(Memory, EveryCardHasAFaceAndABack) {
    // The highest number is included, so a missing symbol or frame for any face the game can deal
    // is noticed here.
    for (int f = 1; f <= gameConfig::shapesLevels; ++f) {
        auto c = runtime->library().create("memoryCard" + std::to_string(f));
        ASSERT_EQ(c->totalFrames(), 2) << f;
        c->gotoAndStop(memoryGame::faceUp);
        EXPECT_NE(c->child("elem"), nullptr) << f;
        c->gotoAndStop(memoryGame::faceDown);
        EXPECT_NE(c->child("back"), nullptr) << f;
    }
}

TEST_F(Memory, ScreenMidPlay) {
    int a = 0, b = twinOf(0);
    tapCard(a);
    tapCard(b);
    // The first pair is partly shrunk when the next card opens, so the picture holds both states
    // at once.
    wait(800);
    int c = otherThan({a});
    tapCard(c);
    EXPECT_GT(seenShare(*card(c)), 0.25) << "the card just turned is drawn";
    shot("memory");
}
