/*
 * Feeds pointer and key input into the stage and checks which handlers run, in what order and how
 * often. The stage finds the object under the point, then sends the event down from the outermost
 * parent, to the target, and back up. Every test makes its Runtime before any clip, and handlers
 * record into local counters or lists. The last two tests drop their own pointers first, to check
 * what happens when a clip goes away during or before an event.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/Shape.h"

using namespace glimmer;

namespace {
// A tappable square: a container holding a filled shape (leaves are never targets).
std::shared_ptr<Clip> square(const std::string& name, double x, double y, double size = 100) {
    // The shape is centred on the clip's origin, so x and y give the middle: a square of 100 at
    // (200, 200) covers 150 to 250.
    auto c = make<Clip>();
    c->setName(name);
    auto s = make<Shape>();
    s->beginFill(Color::rgb(0xFF0000)).drawRect(-size / 2, -size / 2, size, size).endFill();
    c->addChild(s);
    c->setPosition(x, y);
    return c;
}
}  // namespace

TEST(Events, CaptureTargetBubbleOrderWithPriorities) {
    Runtime rt;
    auto outer = make<Clip>();
    outer->setName("outer");
    rt.stage().addChild(outer);
    auto btn = square("btn", 200, 200);
    outer->addChild(btn);
    std::vector<std::string> seen;
    // The third argument of on asks for the capture phase, on the way down to the target; without
    // it a parent hears the event on the way back up.
    outer->on(ev::Click, [&](Event& e) { seen.push_back("outer-capture"); }, true);
    outer->on(ev::Click, [&](Event& e) { seen.push_back("outer-bubble"); });
    btn->on(ev::Click, [&](Event& e) { seen.push_back("btn-low"); }, false, 0);
    // A higher priority runs first, so this handler goes before btn-low although it was added
    // later.
    btn->on(ev::Click, [&](Event& e) { seen.push_back("btn-high"); }, false, 5);
    rt.stage().on(ev::Click, [&](Event& e) { seen.push_back("stage-bubble"); });
    rt.stage().pointerDown(0, 200, 200);
    rt.stage().pointerUp(0, 200, 200);
    std::vector<std::string> want{"outer-capture", "btn-high", "btn-low", "outer-bubble", "stage-bubble"};
    EXPECT_EQ(seen, want);
}

TEST(Events, StopPropagationAndImmediate) {
    Runtime rt;
    auto btn = square("btn", 200, 200);
    rt.stage().addChild(btn);
    int bubbled = 0, second = 0;
    rt.stage().on(ev::Click, [&](Event&) { ++bubbled; });
    auto id = btn->on(ev::Click, [&](Event& e) { e.stopPropagation(); });
    btn->on(ev::Click, [&](Event&) { ++second; });
    rt.stage().pointerDown(0, 200, 200);
    rt.stage().pointerUp(0, 200, 200);
    EXPECT_EQ(second, 1);  // same object still runs after stopPropagation
    EXPECT_EQ(bubbled, 0);
    // The first stopper is taken off by its id, so the second tap is stopped by the new handler
    // alone.
    btn->off(id);
    // Priority 10 puts this ahead of the counting handler on the same object. The immediate stop
    // therefore silences that one as well, and second stays at 1.
    btn->on(ev::Click, [&](Event& e) { e.stopImmediatePropagation(); }, false, 10);
    rt.stage().pointerDown(0, 200, 200);
    rt.stage().pointerUp(0, 200, 200);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(bubbled, 0);
}

TEST(Events, TapNeedsDownAndUpOnTheSameObject) {
    Runtime rt;
    auto a = square("a", 100, 100), b = square("b", 400, 100);
    rt.stage().addChild(a);
    rt.stage().addChild(b);
    int taps = 0;
    a->on(ev::Click, [&](Event&) { ++taps; });
    b->on(ev::Click, [&](Event&) { ++taps; });
    rt.stage().pointerDown(0, 100, 100);
    rt.stage().pointerMove(0, 400, 100);
    rt.stage().pointerUp(0, 400, 100);
    // The press began on a and ended on b, so neither gets a click.
    EXPECT_EQ(taps, 0);
    rt.stage().pointerDown(0, 400, 100);
    // The finger slid by (2, 1) but is still over b. What counts is the object under it, not the
    // exact point.
    rt.stage().pointerUp(0, 402, 101);
    EXPECT_EQ(taps, 1);
}

// The handlers of the pointer leaving one object may change what lies under the finger: the
// move then goes to what is there after them, and the finger is over that from then on.
TEST(Events, AMoveGoesToWhatAPointerOutHandlerLeavesUnderTheFinger) {
    struct Case {
        const char* change;
        const char* moveOn;  // the name of the move's target ("" is the stage)
    };
    for (const Case& c : {Case{"cover", "cover"}, Case{"remove", ""}, Case{"none", "b"}}) {
        Runtime rt;
        auto a = square("a", 100, 100), b = square("b", 400, 100), cover = square("cover", 400, 100);
        rt.stage().addChild(a);
        rt.stage().addChild(b);
        std::string change = c.change;
        int outs = 0;
        // Runs while the first move is being handled, as the finger leaves a for (400, 100). Cover
        // is laid over b at the same place, remove takes b away and leaves the stage, and none
        // changes nothing.
        a->on(ev::PointerOut, [&](Event&) {
            ++outs;
            if (change == "cover") rt.stage().addChild(cover);
            if (change == "remove") b->removeFromParent();
        });
        b->on(ev::PointerOut, [&](Event&) { ++outs; });
        cover->on(ev::PointerOut, [&](Event&) { ++outs; });
        std::vector<std::string> moves;
        // The stage hears the move on its way up, while target still names the object it was sent
        // to.
        rt.stage().on(ev::PointerMove, [&](Event& e) {
            auto* t = dynamic_cast<DisplayObject*>(e.target);
            moves.push_back(t ? t->name() : "?");
        });
        rt.stage().pointerDown(0, 100, 100);
        rt.stage().pointerMove(0, 400, 100);
        rt.stage().pointerMove(0, 401, 100);
        std::vector<std::string> want{c.moveOn, c.moveOn};
        EXPECT_EQ(moves, want) << c.change;
        // The one count comes from a. In the cover and remove cases b never counts as having been
        // under the finger, so it gets no PointerOut of its own.
        EXPECT_EQ(outs, 1) << c.change;  // the second move stays over the same object
    }
}

TEST(Events, OverlayInFrontTakesTheTapAndInvisibleDoesNot) {
    Runtime rt;
    auto under = square("under", 300, 300);
    auto over = square("over", 300, 300, 200);
    rt.stage().addChild(under);
    rt.stage().addChild(over);
    // The clip added later lies in front and is tested first.
    EXPECT_EQ(rt.stage().hitTarget(300, 300), over.get());
    over->setVisible(false);
    EXPECT_EQ(rt.stage().hitTarget(300, 300), under.get());
    // Shown again so that the last check depends on the two mouse switches alone.
    over->setVisible(true);
    over->setMouseEnabled(false);
    over->setMouseChildren(false);  // touch input off: taps pass through
    EXPECT_EQ(rt.stage().hitTarget(300, 300), under.get());
}

TEST(Events, MouseChildrenOffTargetsTheButtonItself) {
    Runtime rt;
    auto btn = make<Clip>();
    btn->setName("playBtn");
    auto inner = square("icon", 0, 0);
    btn->addChild(inner);
    btn->setPosition(500, 500);
    rt.stage().addChild(btn);
    // The target is the innermost container that is hit, not the shape inside it. With
    // mouseChildren off, the hit on the inner square is credited to the button.
    EXPECT_EQ(rt.stage().hitTarget(500, 500), inner.get());
    btn->setMouseChildren(false);
    EXPECT_EQ(rt.stage().hitTarget(500, 500), btn.get());
    EXPECT_EQ(rt.stage().hitTarget(900, 900), &rt.stage());
}

// The first argument is the finger's id. Finger 1 owns the drag, so pointerX and pointerY stay at
// its last place while finger 2 presses, moves and lifts. That lift does not end the press, nor
// does it reach the piece.
TEST(Events, SecondFingerNeverMovesOrCancelsTheDrag) {
    Runtime rt;
    auto piece = square("piece", 100, 100);
    rt.stage().addChild(piece);
    int ups = 0;
    piece->on(ev::TouchUp, [&](Event&) { ++ups; });
    rt.stage().pointerDown(1, 100, 100);
    rt.stage().pointerMove(1, 150, 120);
    rt.stage().pointerDown(2, 900, 700);
    rt.stage().pointerMove(2, 950, 700);
    rt.stage().pointerUp(2, 950, 700);
    EXPECT_DOUBLE_EQ(rt.stage().pointerX(), 150);
    EXPECT_DOUBLE_EQ(rt.stage().pointerY(), 120);
    EXPECT_TRUE(rt.stage().pointerIsDown());
    EXPECT_EQ(ups, 0);
}

TEST(Events, BackKeyDefaultExitsUnlessPrevented) {
    {
        Runtime rt;
        // keyDown returns true when no handler prevented the default action, which for Back is to
        // request an exit.
        EXPECT_TRUE(rt.stage().keyDown(key::Back));
        EXPECT_TRUE(rt.stage().exitRequested());
    }
    // A new Runtime, so the exit requested above is not carried over into this half.
    Runtime rt;
    int backs = 0;
    rt.stage().on(ev::KeyDown, [&](Event& e) {
        e.preventDefault();
        if (e.keyCode == key::Back) ++backs;
    }, true);
    EXPECT_FALSE(rt.stage().keyDown(key::Back));
    EXPECT_FALSE(rt.stage().exitRequested());
    EXPECT_EQ(backs, 1);
}

TEST(Events, AddedAndRemovedReachTheWholeSubtree) {
    Runtime rt;
    auto parent = make<Clip>();
    auto child = make<Clip>();
    parent->addChild(child);
    int added = 0, removed = 0;
    for (auto* o : {static_cast<DisplayObject*>(parent.get()), static_cast<DisplayObject*>(child.get())}) {
        o->on(ev::AddedToStage, [&](Event&) { ++added; });
        o->on(ev::RemovedFromStage, [&](Event&) { ++removed; });
    }
    auto holder = make<Clip>();
    holder->addChild(parent);  // not on the stage yet: nothing
    EXPECT_EQ(added, 0);
    rt.stage().addChild(holder);
    // The holder has no listener: the two counts are the parent and the child nested in it, each
    // told once.
    EXPECT_EQ(added, 2);
    holder->removeChild(parent.get());
    // Just the parent was detached, but its child left the stage with it and is told too.
    EXPECT_EQ(removed, 2);
}

TEST(Lifetimes, HandlerRemovingItsOwnUnitIsSafe) {
    Runtime rt;
    auto game = make<Clip>();
    auto close = square("closeBtn", 100, 100);
    game->addChild(close);
    rt.stage().addChild(game);
    // The handler belongs to a button inside the game. A shared pointer captured there would close
    // a cycle and keep the game alive for good, so it holds a weak one.
    std::weak_ptr<Clip> weakGame = game;
    close->on(ev::Click, [&rt, weakGame](Event& e) {
        if (auto g = weakGame.lock()) rt.stage().removeChild(g.get());
    });
    // From here the stage's tree alone keeps both clips. The handler then drops the game and the
    // very button whose click is being sent, so the dispatch has to hold them until it is done.
    game.reset();
    close.reset();
    rt.stage().pointerDown(0, 100, 100);
    rt.stage().pointerUp(0, 100, 100);
    // Once pointerUp has returned, no pointer to the game may remain.
    EXPECT_TRUE(weakGame.expired());
    EXPECT_EQ(rt.stage().numChildren(), 0);
}

TEST(Lifetimes, NothingRunsAfterItsOwnerIsGone) {
    Runtime rt;
    int fired = 0;
    auto owner = make<Clip>();
    auto target = square("t", 50, 50);
    rt.stage().addChild(target);
    // The calls are tied to the owner in three ways: its own timers and listener, a tween call
    // given the owner, and a listener on another object with the owner as last argument.
    owner->after(100, [&] { ++fired; });
    owner->every(50, [&] { ++fired; });
    owner->on(ev::EnterFrame, [&](Event&) { ++fired; });
    rt.tweens().delayedCall(0.1, owner, [&] { ++fired; });
    // The target stays on the stage and is tapped later, so this handler is silenced only through
    // its owner.
    target->on(ev::Click, [&](Event&) { ++fired; }, false, 0, owner);
    owner.reset();
    // 500 is well past both the 100 and the 50, so a timer left behind would have fired by now.
    rt.advance(500);
    rt.stage().pointerDown(0, 50, 50);
    rt.stage().pointerUp(0, 50, 50);
    EXPECT_EQ(fired, 0);
    // The dead owner's timers are taken out of the scheduler, not just skipped when they fall due.
    EXPECT_EQ(rt.scheduler().count(), 0u);
}
