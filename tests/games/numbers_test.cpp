/*
 * Plays the connect-the-dots game by tapping stage points and checks the lines it draws, its
 * sounds, the fairy's actions and its timing. SetUp mounts one game for each test, and the helpers
 * turn a dot's number into a stage point, a tap or a pixel read from a captured image. A test that
 * needs a fresh game or a chosen picture unmounts first, may fill gameConfig::numbersArray, then
 * mounts again. Clip pointers belong to the game they came from, so they are looked up anew after
 * a remount.
 */
#include <optional>
#include <set>

#include <SDL.h>

#include "GamesFixture.h"
#include "game/minigames/numbersGame.h"
#include "shared/gameConfig.h"

using namespace testing_games;

class Numbers : public GamesTest {
protected:
    void SetUp() override {
        GamesTest::SetUp();
        g = mount<numbersGame>();
    }
    Clip* dot(int k) { return g->numbersScreen()->clip("number" + std::to_string(k)); }
    // The dot's origin in stage units. Taps aim here and the line checks take it as the end of a
    // segment, so both depend on the origin lying on the dot's tappable art.
    Point at(int k) { return dot(k)->localToGlobal({0, 0}); }
    void tapDot(int k) { tapPoint(at(k)); }
    void connectAll() {
        for (int k = 1; k <= g->dotCount(); ++k) tapDot(k);
    }
    // The colour of the game's picture at a point of its own.
    uint32_t colourAt(Point p) {
        // Draws the game into a fresh 1280 by 820 image at each call, so a colour read after a tap
        // shows that tap's effect. The point is cut to whole pixels and must lie inside the image.
        // Rows are stepped by pitch, as a surface row may be longer than its pixels.
        auto s = capture(*g, 1280, 820);
        const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + int(p.y) * s->pitch + int(p.x) * 4;
        uint8_t r, gg, b, a;
        // SDL unpacks the pixel by the surface's own format, so the channel order in memory does
        // not matter. Alpha is dropped: red 0x00, green 0xCC and blue 0x99 come back as 0x00CC99.
        SDL_GetRGBA(*reinterpret_cast<const uint32_t*>(px), s->format, &r, &gg, &b, &a);
        return (uint32_t(r) << 16) | (uint32_t(gg) << 8) | b;
    }
    // The match is exact, so a pixel blended at a line's edge does not count. Sample well inside
    // the line.
    bool lineAt(Point p) { return colourAt(p) == 0x00CC99; }
    Point mid(int a, int b) {
        Point p = at(a), q = at(b);
        return {(p.x + q.x) / 2, (p.y + q.y) / 2};
    }
    // A midpoint far enough from every dot that no dot art covers it.
    bool clear(Point p) {
        for (int k = 1; k <= g->dotCount(); ++k) {
            Point d = at(k);
            // A point exactly 36 units from a dot still counts as clear.
            if (std::hypot(d.x - p.x, d.y - p.y) < 36) return false;
        }
        return true;
    }
    // A point of the segment from dot a to dot b that no dot art covers, if there is one.
    std::optional<Point> clearOn(int a, int b) {
        Point p = at(a), q = at(b);
        // The middle is tried first, then points nearer the ends. On a segment 100 units long, 0.3
        // lies 30 units from dot a and is refused, while 0.5 passes unless some other dot is near.
        // A segment shorter than 72 units gives no point, since even its middle is within 36 of
        // both ends.
        for (double t : {0.5, 0.4, 0.6, 0.3, 0.7}) {
            Point c{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            if (clear(c)) return c;
        }
        return std::nullopt;
    }
    std::shared_ptr<numbersGame> g;
};

TEST_F(Numbers, StartLaysTheLinesBetweenTheFrameAndTheDots) {
    EXPECT_EQ(g->gameScreen()->clip("texts")->currentFrame(), 4);
    EXPECT_EQ(g->getChildIndex(g->gameScreen()), 0);
    ASSERT_NE(g->lines(), nullptr);
    EXPECT_EQ(g->getChildIndex(g->lines()), 1);
    EXPECT_EQ(g->getChildIndex(g->numbersScreen()), 2);
    EXPECT_EQ(g->numbersScreen()->child("elem")->alpha(), 0);
    EXPECT_EQ(g->currentNumber(), 1);
    EXPECT_GE(g->dotCount(), 3);
    EXPECT_EQ(fx(), std::vector<std::string>{"numbersMp3"});
    ASSERT_EQ(calls->zana.size(), 2u);
    EXPECT_EQ(calls->zana[0].action, "prezent");
    EXPECT_EQ(calls->zana[1].timp, 1500);
}

TEST_F(Numbers, DeckShowsEveryPictureOnceBeforeANewCycle) {
    // SetUp has already mounted the first picture, so 29 more mounts make up the cycle of 30.
    std::vector<int> shown{g->numbersScreen()->currentFrame()};
    for (int i = 1; i < 30; ++i) {
        unmount(g);
        g = mount<numbersGame>();
        shown.push_back(g->numbersScreen()->currentFrame());
    }
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 30u);
    EXPECT_TRUE(gameConfig::numbersArray.empty());
    unmount(g);
    g = mount<numbersGame>();
    // The 31st mount finds the deck empty, refills it with 30 and takes one.
    EXPECT_EQ(gameConfig::numbersArray.size(), 29u) << "a new shuffled cycle";
    // Leaving out the first picture shown gives 29 entries, as many as the deck now holds. Vectors
    // of different lengths would differ whatever their order.
    EXPECT_NE(std::vector<int>(shown.begin() + 1, shown.end()), gameConfig::numbersArray);
}

TEST_F(Numbers, LinesFollowTheRightTapsAndCloseTheOutline) {
    for (int frame : {1, 2, 4}) {
        unmount(g);
        // A deck of one entry forces the next mount to take this picture, so it must be set after
        // the unmount and before the mount.
        gameConfig::numbersArray = {frame};
        g = mount<numbersGame>();
        ASSERT_EQ(g->numbersScreen()->currentFrame(), frame);
        const int n = g->dotCount();
        tapDot(1);
        EXPECT_EQ(dot(1)->currentFrame(), 2);
        EXPECT_FALSE(lineAt(mid(1, 2))) << "dot 1 draws no line";
        EXPECT_EQ(fxCount("_1"), 1u);
        int drawnChecked = 0, undrawnChecked = 0;
        for (int k = 2; k <= n; ++k) {
            if (k == n) {
                // The sampled point must be free of dot art. Otherwise the dot's colour would hide
                // the line, and the check that no line is there yet would prove nothing.
                ASSERT_TRUE(clear(mid(n, 1))) << frame;
                EXPECT_FALSE(lineAt(mid(n, 1))) << "no closing line before the last dot, frame " << frame;
            }
            tapDot(k);
            EXPECT_EQ(fxCount("_" + std::to_string(k)), 1u);
            // Tapping k draws the segment from k - 1. One with no clear point is skipped here and
            // made up for by the totals after the loop.
            if (auto c = clearOn(k - 1, k)) {
                ++drawnChecked;
                EXPECT_TRUE(lineAt(*c)) << k - 1 << "-" << k;
            }
            // The last dot has no following segment to look at.
            if (k == n) continue;
            if (auto c = clearOn(k, k + 1)) {
                ++undrawnChecked;
                EXPECT_FALSE(lineAt(*c)) << "not yet " << k;
            }
        }
        // Dots close together hide some segments; most must still be seen.
        EXPECT_GE(drawnChecked, (n - 1) / 2) << "frame " << frame;
        // There are n - 1 segments to find drawn and n - 2 to find undrawn. With 10 dots that is 9
        // and 8, and at least 4 of each must have been sampled.
        EXPECT_GE(undrawnChecked, (n - 2) / 2) << "frame " << frame;
        EXPECT_TRUE(lineAt(mid(n, 1))) << "the closing line back to dot 1, frame " << frame;
        // 8 thick: 3 units off the middle of a line is on it, 6 is off it.
        Point a = at(n), b = at(1);
        double len = std::hypot(b.x - a.x, b.y - a.y);
        // The segment's direction turned a quarter and scaled to length 1. For a step of (30, 40),
        // len is 50 and the normal is (-0.8, 0.6), so 3 units off the line is (-2.4, 1.8).
        Point normal{-(b.y - a.y) / len, (b.x - a.x) / len};
        Point m = mid(n, 1);
        EXPECT_TRUE(lineAt({m.x + 3 * normal.x, m.y + 3 * normal.y}));
        EXPECT_FALSE(lineAt({m.x + 6 * normal.x, m.y + 6 * normal.y}));
    }
}

TEST_F(Numbers, ARightAnswerTappedAgainDrawsNoReproach) {
    auto wrongs = [&] {
        size_t n = 0;
        for (auto& s : fx())
            if (s == "wrongMp31" || s == "wrongMp32") ++n;
        return n;
    };
    tapDot(1);
    tapDot(2);
    tapDot(2);  // the dot just joined
    EXPECT_EQ(wrongs(), 0u);
    for (int k = 3; k <= g->dotCount(); ++k) tapDot(k);
    // Calls before this index belong to the right taps. Later ones may be anything but "wrong".
    size_t zanaBefore = calls->zana.size();
    for (int k : {1, 2, g->dotCount()}) tapDot(k);  // after the last dot
    EXPECT_EQ(wrongs(), 0u);
    for (size_t i = zanaBefore; i < calls->zana.size(); ++i) EXPECT_NE(calls->zana[i].action, "wrong");
}

TEST_F(Numbers, WrongTapsAreLockedOutForASecond) {
    struct Case {
        const char* what;
        int connectFirst;
        int tap;
    };
    // The first case taps 3 while 1 is due, the second taps 1 while 4 is due. The second does not
    // tap 3, because the dot just joined may be tapped again without a reproach.
    const Case cases[] = {{"a dot further ahead", 0, 3}, {"an already connected dot", 3, 1}};
    for (auto c : cases) {
        unmount(g);
        calls->zana.clear();
        g = mount<numbersGame>();
        for (int k = 1; k <= c.connectFirst; ++k) tapDot(k);
        size_t zanaBefore = calls->zana.size();
        tapDot(c.tap);
        auto wrongs = [&] {
            size_t n = 0;
            for (auto& s : fx())
                if (s == "wrongMp31" || s == "wrongMp32") ++n;
            return n;
        };
        EXPECT_EQ(wrongs(), 1u) << c.what;
        // One reproach makes exactly two fairy calls, "wrong" and then one lasting 1000 ms.
        ASSERT_EQ(calls->zana.size(), zanaBefore + 2) << c.what;
        EXPECT_EQ(calls->zana[zanaBefore].action, "wrong");
        EXPECT_EQ(calls->zana[zanaBefore + 1].timp, 1000);
        EXPECT_EQ(g->currentNumber(), c.connectFirst + 1) << c.what;
        wait(900);
        tapDot(c.tap);
        EXPECT_EQ(wrongs(), 1u) << "within the lockout: " << c.what;
        EXPECT_EQ(calls->zana.size(), zanaBefore + 2);
        // About 1100 ms have passed since the first wrong tap. The tap at 900 must not have
        // restarted the lockout, or the next one would be swallowed too.
        wait(200);
        tapDot(c.tap);
        EXPECT_EQ(wrongs(), 2u) << "after the lockout: " << c.what;
    }
}

TEST_F(Numbers, TheNextDotHintsAfterThreeSecondsWithoutATap) {
    auto* anim1 = dot(1)->clip("anim");
    // The two waits stop 40 ms before and 20 ms after the three seconds, which leaves room for the
    // frame on which the hint starts.
    wait(3000 - 40);
    EXPECT_FALSE(anim1->isPlaying());
    EXPECT_EQ(anim1->currentFrame(), 1);
    wait(60);
    EXPECT_TRUE(anim1->isPlaying());
    EXPECT_GE(anim1->currentFrame(), 2);
    // Once: the hint stops at its end and does not come back.
    wait(3000);
    EXPECT_FALSE(anim1->isPlaying());
    int end = anim1->currentFrame();
    EXPECT_EQ(end, anim1->totalFrames());

    // A right tap while the hint plays leaves it playing on the connected dot.
    unmount(g);
    g = mount<numbersGame>();
    wait(3100);
    ASSERT_TRUE(dot(1)->clip("anim")->isPlaying());
    int reached = dot(1)->clip("anim")->currentFrame();
    tapDot(1);
    EXPECT_EQ(dot(1)->currentFrame(), 2);
    EXPECT_TRUE(dot(1)->clip("anim")->isPlaying());
    EXPECT_GT(dot(1)->clip("anim")->currentFrame(), reached);

    // A right tap before the hint cancels it; the next dot's hint counts from that tap.
    auto* anim2 = dot(2)->clip("anim");
    wait(1500);
    tapDot(2);
    // This is 3500 ms after dot 1 was tapped, so dot 2's hint would be running had the tap on dot
    // 2 not cancelled it. Dot 3's count is at 2000 and passes 3000 only with the next wait.
    wait(2000);
    EXPECT_FALSE(anim2->isPlaying());
    EXPECT_EQ(anim2->currentFrame(), 1);
    auto* anim3 = dot(3)->clip("anim");
    wait(1100);
    EXPECT_TRUE(anim3->isPlaying());
}

TEST_F(Numbers, AfterTheLastDotFadeAt1000PraiseAt3000FinishAt5000) {
    connectAll();
    // The last tap adds "happy" and then one more call, so "happy" is second from the end. All the
    // times below count from it.
    int64_t last = calls->zana[calls->zana.size() - 2].at;  // "happy" of the last dot
    auto* elem = g->numbersScreen()->child("elem");
    int frame = g->numbersScreen()->currentFrame();
    std::string praise = catalogueSays(frame, "praise");
    // Waits up to a moment counted from the last dot, not for a span, so time spent by taps in
    // between does not add up. With last at 8000 and the clock at 8100, until(980) waits 880 ms.
    // Moments must be given in rising order.
    auto until = [&](int64_t t) { wait(double(last + t - runtime->now())); };
    until(1000 - 20);
    EXPECT_EQ(elem->alpha(), 0);
    until(1000 + 100);
    EXPECT_GT(elem->alpha(), 0);
    EXPECT_LT(elem->alpha(), 1);
    // The picture is done: a dot tapped now draws no reproach.
    tapDot(1);
    EXPECT_EQ(fxCount("wrongMp31") + fxCount("wrongMp32"), 0u);
    until(3000 - 40);
    EXPECT_EQ(fxCount(praise), 0u);
    EXPECT_NE(g->lines(), nullptr);
    until(3000 + 20);
    EXPECT_EQ(elem->alpha(), 1);
    EXPECT_EQ(fxCount(praise), 1u);
    EXPECT_EQ(g->lines(), nullptr);
    for (int k = 1; k <= g->dotCount(); ++k) EXPECT_FALSE(dot(k)->visible());
    EXPECT_EQ(calls->zana.back().action, "talk");
    EXPECT_EQ(calls->zana.back().timp, 2000);
    until(5000 - 40);
    EXPECT_EQ(calls->finished, 0);
    until(5000 + 20);
    EXPECT_EQ(calls->finished, 1);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(calls->closed, 0);
}

TEST_F(Numbers, CloseDuringTheFadeStopsIt) {
    connectAll();
    // The fade starts at 1000 ms and is complete by 3000, so here the opacity is between 0 and 1.
    wait(1500);
    auto* elem = g->numbersScreen()->child("elem");
    EXPECT_GT(elem->alpha(), 0);
    tapClose();
    EXPECT_EQ(calls->closed, 1);
    double a = elem->alpha();
    EXPECT_LT(a, 1);
    EXPECT_EQ(fxCount("numbersMp3", "stop"), 1u);
    EXPECT_EQ(g->numChildren(), 0);
    // Well past the 5000 ms at which the game would have finished. The opacity must equal the
    // value kept at the close exactly, as any step of a fade still running would change it.
    wait(6000);
    EXPECT_EQ(elem->alpha(), a);
    EXPECT_EQ(calls->finished, 0);
    int frame = g->numbersScreen()->currentFrame();
    EXPECT_EQ(fxCount(catalogueSays(frame, "praise")), 0u);
}

TEST_F(Numbers, EveryPictureHasItsSoundsAndSpokenNumbers) {
    auto clip = runtime->library().create("numbersScreen");
    ASSERT_EQ(clip->totalFrames(), 30);
    for (int f = 1; f <= 30; ++f) {
        clip->gotoAndStop(f);
        EXPECT_TRUE(runtime->library().soundPath(catalogueSays(f, "praise")).has_value()) << f;
        int k = 1;
        // Dots are numbered from 1 without gaps, and the first missing number ends the count. k
        // stops one past the last dot, hence k - 1 below.
        while (clip->child("number" + std::to_string(k))) {
            EXPECT_TRUE(runtime->library().soundPath("_" + std::to_string(k)).has_value()) << k;
            ++k;
        }
        EXPECT_GE(k - 1, 3) << "frame " << f;
        EXPECT_NE(clip->child("elem"), nullptr) << f;
    }
}

TEST_F(Numbers, ScreenMidPlay) {
    for (int k = 1; k <= 4; ++k) tapDot(k);
    int seen = 0;
    // Three segments join dots 1 to 4. One may have no clear point, so two seen lines are enough.
    for (int k = 2; k <= 4; ++k)
        if (auto c = clearOn(k - 1, k)) seen += lineAt(*c);
    EXPECT_GE(seen, 2) << "the lines from dot 1 to dot 4 are drawn over the picture";
    shot("numbers");
}
