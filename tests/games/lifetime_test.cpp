// A game taken off the display and dropped mid-play (BACK during a round) never acts again:
// its pending timers, drags, tweens and star bursts go with it.
#include <functional>

#include "GamesFixture.h"
#include "game/minigames/boxGame.h"
#include "game/minigames/differenceGame.h"
#include "game/minigames/lettersGame.h"
#include "game/minigames/logicGame.h"
#include "game/minigames/mathGame.h"

using namespace testing_games;

class Lifetime : public GamesTest {
protected:
    // Mounts the game, lets `play` leave work pending, drops it and lets time run.
    template <class G>
    void dropMidPlay(const char* name, std::function<void(G&)> play) {
        SCOPED_TRACE(name);
        const size_t liveBefore = DisplayObject::liveCount();
        auto g = mount<G>();
        play(*g);
        std::weak_ptr<G> w = g;
        std::shared_ptr<DisplayObject> d = g;
        g.reset();
        size_t soundsBefore = soundsSoFar(), zanaBefore = calls->zana.size();
        unmount(d);
        // The finger still down from the drag moves and lifts over where the game was.
        runtime->stage().pointerMove(0, 880, 330);
        runtime->advanceFrames(1);
        runtime->stage().pointerUp(0, 880, 330);
        wait(5000);
        EXPECT_TRUE(w.expired());
        EXPECT_EQ(calls->finished + calls->closed, 0);
        EXPECT_EQ(calls->zana.size(), zanaBefore);
        EXPECT_TRUE(fx("play", soundsBefore).empty());
        EXPECT_EQ(DisplayObject::liveCount(), liveBefore);
    }
    Point grip(Clip& c) { return onShape(*c.child("elem")); }
};

TEST_F(Lifetime, EachGameDroppedMidPlayLeavesNothingBehind) {
    dropMidPlay<lettersGame>("letters", [&](lettersGame& g) {
        for (int s = 0; s < 3; ++s) {
            auto* pic = g.gameScreen()->getChildByName("lettersElem" + std::to_string(g.finalArray()[s] + 1));
            if (g.finalArray()[s] != g.myNumber()) tapOn(*pic);
        }
        for (int s = 0; s < 3; ++s)
            if (g.finalArray()[s] == g.myNumber())
                tapOn(*g.gameScreen()->getChildByName("lettersElem" + std::to_string(g.myNumber() + 1)));
    });
    dropMidPlay<differenceGame>("difference", [&](differenceGame& g) {
        tapOn(*g.pictures()[g.differencePoz() % 4]);
        tapOn(*g.pictures()[g.differencePoz() - 1]);
    });
    dropMidPlay<logicGame>("logic", [&](logicGame& g) {
        Clip& right = *g.elementsArray()[g.elemPoz()];
        drag(grip(right), onShape(*g.logicalArray()[3]->child("hit")));
        Clip& other = *g.elementsArray()[(g.elemPoz() + 1) % 4];
        Point from = grip(other);
        down(from);
        moveTo(from, onShape(*g.logicalArray()[3]->child("hit")));
    });
    dropMidPlay<boxGame>("box", [&](boxGame& g) {
        wait(600);
        auto& p = g.myElementsArray()[0];
        int b = 1;
        while (g.boxSymbol(b) != p.symbolName) ++b;
        Point target = onShape(*g.box(b));
        Point from = grip(*p.clip);
        drag(from, {target.x + from.x - p.clip->x(), target.y + from.y - p.clip->y()});
        // The new piece is still growing in and another one is held.
        Point next = grip(*g.myElementsArray()[1].clip);
        down(next);
        moveTo(next, {640, 450}, 3);
    });
    dropMidPlay<mathGame>("math", [&](mathGame& g) {
        for (auto& a : g.answers())
            if (a.answer != g.resultNumber()) {
                Point from = grip(*a.clip);
                drag(from, {from.x + 880 - a.clip->x(), from.y + 330 - a.clip->y()});
                break;
            }
        for (auto& a : g.answers())
            if (a.answer == g.resultNumber()) {
                Point from = grip(*a.clip);
                drag(from, {from.x + 880 - a.clip->x(), from.y + 330 - a.clip->y()});
            }
    });
}
