/*
 * Plays the letters game alone, outside a round, and checks its choice of pictures, its sounds,
 * the fairy's reactions and both ways it can end. Tests mount a game, tap pictures through the
 * fixture and compare the recorded calls and sounds, often against a mark taken just before the
 * tap. The letters still to come live in gameConfig::lettersArray, which outlasts a single game,
 * so a test that needs a certain letter sets that deck before mounting. Tests that mount many
 * games release each one before the next, so that only one is on the display.
 */
#include <fstream>
#include <map>
#include <set>

#include "GamesFixture.h"
#include "game/StarOn.h"
#include "game/minigames/lettersGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

namespace {
// Rows count from 0 in the word table, and the first character of a row's word decides which
// letter it belongs to.
char initial(int row) { return lettersGame::lettersWords[row].word[0]; }
}  // namespace

// Two kinds of number are used here: a slot is one of the three places on screen, 0 to 2, and a
// row is an index into lettersWords. finalArray() leads from slot to row.
class Letters : public GamesTest {
protected:
    // Clip names count from 1, so a slot holding row 4 is looked up as lettersElem5. The result is
    // null if there is no such clip.
    Clip* picture(lettersGame& g, int slot) { return dynamic_cast<Clip*>(g.gameScreen()->getChildByName(
        "lettersElem" + std::to_string(g.finalArray()[slot] + 1))); }
    // Gives -1 when the row is not among the three on screen.
    int slotOf(lettersGame& g, int row) {
        for (int s = 0; s < 3; ++s)
            if (g.finalArray()[s] == row) return s;
        return -1;
    }
    int rightSlot(lettersGame& g) { return slotOf(g, g.myNumber()); }
    // `which` goes down only on wrong slots, because && stops at the right one. With the right
    // slot at 1 and `which` at 1, slot 0 uses up the count, slot 1 is skipped and slot 2 is
    // returned. Only 0 and 1 find a slot; higher values give -1.
    int wrongSlot(lettersGame& g, int which = 0) {
        for (int s = 0; s < 3; ++s)
            if (s != rightSlot(g) && which-- == 0) return s;
        return -1;
    }
    void tapClose(miniGame& g) { tapOn(*g.gameScreen()->child("closeBtn")); }
    // A game with this letter next; closes it again at once when `close` says so.
    std::shared_ptr<lettersGame> withLetter(const std::string& letter) {
        // With a single letter left in the deck, the next game has no other to draw.
        gameConfig::lettersArray = {letter};
        return mount<lettersGame>();
    }
};

TEST_F(Letters, LevelShowsTheLetterOneRightWordAndTwoOthersOfOtherInitials) {
    std::map<int, int> cPicks;
    // Seventy games are five fillings of the fourteen-letter deck, so each letter comes up five
    // times.
    for (int i = 0; i < 70; ++i) {
        auto g = mount<lettersGame>();
        const char letter = g->myLetter()[0];
        auto rows = g->finalArray();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(std::set<int>(rows.begin(), rows.end()).size(), 3u);
        int right = 0;
        for (int slot = 0; slot < 3; ++slot) {
            Clip* pic = picture(*g, slot);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->x(), lettersGame::pozXLetters[slot]);
            EXPECT_EQ(pic->y(), 386);
            EXPECT_EQ(pic->parent(), g->gameScreen());
            // Counts the pictures whose word begins with the shown letter. A total of 1 means the
            // other two have other initials, even when the letter has several words.
            right += initial(rows[slot]) == letter;
        }
        EXPECT_EQ(right, 1) << "letter " << letter;
        EXPECT_EQ(initial(g->myNumber()), letter);
        auto* texts = g->gameScreen()->clip("texts");
        EXPECT_EQ(texts->currentFrame(), 7);
        EXPECT_EQ(texts->clip("letters")->currentLabel(), g->myLetter());
        if (letter == 'c') ++cPicks[g->myNumber()];
        // The handle is passed to a base-class pointer and `g` is let go, so the test keeps no
        // second reference when the game is unmounted.
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
    }
    // "c" came five times in 70 games: castle, carriage and closet all have their turn.
    EXPECT_EQ(cPicks.size(), 3u);
}

TEST_F(Letters, LettersWithOneWordAlwaysShowThatWord) {
    // Letters that have just one word in the table, with its row. Changing the order of
    // lettersWords means changing these numbers too.
    const std::map<std::string, int> only = {{"s", 2}, {"r", 5}, {"j", 7}, {"d", 8},
                                             {"l", 9}, {"u", 13}, {"h", 15}, {"q", 20}};
    for (auto& [letter, row] : only)
        for (int i = 0; i < 3; ++i) {
            auto g = withLetter(letter);
            EXPECT_EQ(g->myNumber(), row) << letter;
            std::shared_ptr<DisplayObject> d = g;
            g.reset();
            unmount(d);
        }
}

TEST_F(Letters, DeckGivesEachLetterOncePerFillingAcrossGamesAndRefillsWhenEmpty) {
    std::vector<std::string> seen;
    // Twenty-eight games are exactly two fillings, so the draws can be split in the middle and
    // each half compared with the whole table.
    for (int i = 0; i < 28; ++i) {
        auto g = mount<lettersGame>();
        seen.push_back(g->myLetter());
        tapClose(*g);
        EXPECT_EQ(calls->closed, 1);
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        unmount(d);
        // Only what is left of the filling stays in the deck.
        EXPECT_EQ(gameConfig::lettersArray.size(), size_t(13 - i % 14));
    }
    std::set<std::string> all(std::begin(lettersGame::lettersTable), std::end(lettersGame::lettersTable));
    std::set<std::string> first(seen.begin(), seen.begin() + 14), second(seen.begin() + 14, seen.end());
    // Fourteen draws can equal the whole set only if no letter came twice.
    EXPECT_EQ(first, all);
    EXPECT_EQ(second, all);
    EXPECT_NE(std::vector<std::string>(seen.begin(), seen.begin() + 14),
              std::vector<std::string>(seen.begin() + 14, seen.end()))
        << "each filling takes a fresh order";
}

TEST_F(Letters, StartPlaysThePromptAndPresentsThenTalksTwoSeconds) {
    auto g = mount<lettersGame>();
    EXPECT_EQ(fx("play"), std::vector<std::string>{"letters" + g->myLetter() + "Mp3"});
    // Asserted before the entries are read by index; their order matters too, presenting first and
    // then talking.
    ASSERT_EQ(calls->zana.size(), 2u);
    EXPECT_EQ(calls->zana[0].action, "prezent");
    EXPECT_EQ(calls->zana[1].said(), (std::pair<std::string, double>{"talk", 2000}));
}

TEST_F(Letters, WrongTapsMoveTheFairyEveryTimeButSoundAtMostOncePerSecond) {
    auto g = mount<lettersGame>();
    const std::string prompt = "letters" + g->myLetter() + "Mp3";
    Clip* wrong1 = picture(*g, wrongSlot(*g, 0));
    Clip* wrong2 = picture(*g, wrongSlot(*g, 1));
    // Three quick taps on two different pictures: the fairy answers each of them, while the
    // sound's lockout is shared by both pictures.
    for (Clip* c : {wrong1, wrong2, wrong1}) tapOn(*c);
    EXPECT_EQ(zanaCount("wrong"), 3);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    EXPECT_EQ(fx("stop"), std::vector<std::string>{prompt}) << "the first wrong tap stops the prompt";
    wait(700);
    tapOn(*wrong2);
    EXPECT_EQ(zanaCount("wrong"), 4);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 1);
    // The tap 700 ms after the first ones was still silent; another second takes the total past
    // the lockout, so the next tap sounds again.
    wait(1000);
    tapOn(*wrong2);
    EXPECT_EQ(zanaCount("wrong"), 5);
    EXPECT_EQ(countPrefixed(fx("play"), "wrongMp3"), 2);
    EXPECT_EQ(calls->finished + calls->closed, 0);
}

TEST_F(Letters, RightTapBurstsSaysTheNameAndFinishesTwoSecondsLater) {
    auto g = mount<lettersGame>();
    Clip* right = picture(*g, rightSlot(*g));
    // Marks the place in the sound record, so that the prompt played at the start is left out of
    // the comparison.
    size_t before = soundsSoFar();
    tapOn(*right);
    EXPECT_EQ(fx("play", before), std::vector<std::string>{lettersGame::lettersWords[g->myNumber()].sound});
    EXPECT_EQ(calls->zana.back().said(), (std::pair<std::string, double>{"talk", 1500}));
    EXPECT_EQ(calls->zana[calls->zana.size() - 2].action, "happy");
    // The star burst sits above the game screen and ignores touches.
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->mouseEnabled());
    EXPECT_TRUE(star->emitting());
    // One step since the tap: the first stars are still near the picture.
    ASSERT_GT(star->numChildren(), 0);
    for (auto& p : star->children()) {
        EXPECT_NEAR(p->x(), right->x(), 31);
        EXPECT_NEAR(p->y(), right->y(), 31);
    }

    // No picture answers any more.
    size_t zanaBefore = calls->zana.size(), soundsBefore = soundsSoFar();
    // Taps the right picture again as well, so a second right answer during the wait is ruled out
    // along with wrong ones.
    for (int s = 0; s < 3; ++s) tapOn(*picture(*g, s));
    EXPECT_EQ(calls->zana.size(), zanaBefore);
    EXPECT_TRUE(fx("play", soundsBefore).empty());

    // Time counts from the right tap, including the frames used by the three taps after it. That
    // is why 1700 and 250 ms, 1950 together, are enough to reach the two-second finish.
    wait(1700);
    EXPECT_EQ(calls->finished, 0);
    wait(250);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(calls->closed, 0);
    EXPECT_EQ(g->numChildren(), 0);
    // Waits well beyond the finish to show that it is reported once only.
    wait(3000);
    EXPECT_EQ(calls->finished, 1);
}

// The right picture swells and settles back to its own size within about 200 ms; a wrong one stays
// still.
TEST_F(Letters, TheRightPicturePopsAndSettlesBackAWrongOneStaysStill) {
    auto g = mount<lettersGame>();
    Clip* wrong = picture(*g, wrongSlot(*g));
    Clip* right = picture(*g, rightSlot(*g));
    const double wrongScale = wrong->scaleX(), scale = right->scaleX();
    tapOn(*wrong);
    wait(100);
    EXPECT_DOUBLE_EQ(wrong->scaleX(), wrongScale);
    tapOn(*right);
    wait(100);
    EXPECT_GT(right->scaleX(), scale * 1.1);
    EXPECT_DOUBLE_EQ(right->scaleY(), right->scaleX());
    // 250 ms after the tap the pop is over. The comparison is exact, so the scale must return to
    // its old value and not merely close to it.
    wait(150);
    EXPECT_DOUBLE_EQ(right->scaleX(), scale);
    EXPECT_DOUBLE_EQ(right->scaleY(), scale);
    EXPECT_DOUBLE_EQ(wrong->scaleX(), wrongScale);
}

TEST_F(Letters, TheRightTapSaysThePicturesOwnSoundName) {
    struct Case { std::string letter; int row; std::string sound; };
    // The sound comes from the table row and need not be spelled like the word, as with "cariage",
    // so the names are written out here.
    const Case cases[] = {{"c", 12, "cariage"}, {"p", 10, "perfumebottle"}, {"j", 7, "jewelry_box"},
                          {"c", 4, "castle"}, {"m", 19, "mask"}};
    for (auto& c : cases) {
        bool met = false;
        // A letter can have several words and the game picks among them, so games are mounted
        // until the wanted row comes up. For "c", with three words and an even pick, forty misses
        // in a row are all but impossible.
        for (int attempt = 0; attempt < 40 && !met; ++attempt) {
            auto g = withLetter(c.letter);
            if (g->myNumber() == c.row) {
                met = true;
                size_t before = soundsSoFar();
                tapOn(*picture(*g, rightSlot(*g)));
                EXPECT_EQ(fx("play", before), std::vector<std::string>{c.sound});
            }
            std::shared_ptr<DisplayObject> d = g;
            g.reset();
            unmount(d);
        }
        EXPECT_TRUE(met) << c.sound;
    }
}

TEST_F(Letters, CloseDuringTheWaitEndsTheGameWithoutLevelFinishedAndLeavesTheWordSounding) {
    auto g = mount<lettersGame>();
    // The wrong tap comes first so that a wrong sound has been played, and the check that closing
    // does not stop it has something to look at.
    tapOn(*picture(*g, wrongSlot(*g)));
    tapOn(*picture(*g, rightSlot(*g)));
    const std::string word = lettersGame::lettersWords[g->myNumber()].sound;
    // Some tween of the app still running when the close comes.
    auto other = make<Container>();
    runtime->stage().addChild(other);
    TweenProps move;
    move.x = 300;
    // Runs for 5 seconds and is unrelated to the game, so it is still going at the close. The
    // later count of 0 shows that closing ends all tweens of the app, not just the game's own.
    runtime->tweens().to(other, 5, move);
    size_t before = soundsSoFar();
    wait(500);
    tapClose(*g);
    EXPECT_EQ(calls->closed, 1);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(runtime->tweens().count(), 0u);
    auto stops = fx("stop", before);
    EXPECT_EQ(std::count(stops.begin(), stops.end(), word), 0);
    EXPECT_EQ(countPrefixed(stops, "wrongMp3"), 0);
    wait(3000);
    EXPECT_EQ(calls->finished, 0);
    EXPECT_EQ(calls->closed, 1);
}

TEST_F(Letters, AMissingPromptIsATraceLineAndTheGameGoesOn) {
    // The library without the prompt of "m".
    auto manifest = nlohmann::json::parse(std::ifstream(testing_app::bakedLibrary()->packDir() + "/manifest.json"));
    manifest["sounds"].erase("lettersmMp3");
    // Kept for the whole run: text fields find their fonts through the last library loaded.
    static auto lib = std::make_shared<Library>();
    lib->loadManifest(manifest, testing_app::bakedLibrary()->packDir());
    runtime->setLibrary(lib);
    // Clears earlier lines, so that a match found below can only come from this game.
    Trace::get().clearHistory();
    auto g = withLetter("m");
    tapOn(*picture(*g, wrongSlot(*g)));
    // The wrong sound is the only one recorded: the missing prompt leaves no play entry at all.
    EXPECT_TRUE(fx("play").size() == 1 && countPrefixed(fx("play"), "wrongMp3") == 1);
    int lines = 0;
    for (auto& r : Trace::get().history())
        lines += r.value("kind", "") == "trace" && r.value("text", "") == "Sound lettersmMp3 not found!";
    EXPECT_GE(lines, 1);
    tapOn(*picture(*g, rightSlot(*g)));
    wait(2100);
    EXPECT_EQ(calls->finished, 1);
}

TEST_F(Letters, ScreenMidPlay) {
    gameConfig::lettersArray = {"c"};
    auto g = mount<lettersGame>();
    tapOn(*picture(*g, rightSlot(*g)));
    // A few frames let the burst spread before its visible share is measured and the picture is
    // taken.
    runtime->advanceFrames(6);
    auto* star = dynamic_cast<StarOn*>(g->childAt(g->numChildren() - 1));
    ASSERT_NE(star, nullptr);
    EXPECT_GT(seenShare(*star), 0.02) << "the burst is drawn over the right picture";
    shot("letters");
}
