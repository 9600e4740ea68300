/*
 * Checks how a Structure and its Pillar measure the screen and rescale the clips placed on them,
 * and how CoreClip keeps track of its listeners. Adding a structure to the stage triggers the
 * measuring; later invalidate() or correctStageScaleMode() calls apply or correct the ratios.
 * Results are read from the public fields and, for messages, from the process-wide trace history,
 * which the fixture clears before each test. Most numbers follow from an 800 x 600 design on a
 * 1920 x 1080 device.
 */
#include <gtest/gtest.h>

#include "framework/Structure.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
using namespace vessa;

namespace {
// The history holds records of several kinds; only the text of those marked "trace" is kept, in
// the order it was written.
std::vector<std::string> traceLines() {
    std::vector<std::string> out;
    for (auto& r : Trace::get().history())
        if (r.value("kind", "") == "trace") out.push_back(r.value("text", ""));
    return out;
}
// Compares whole lines, so a change of spacing or spelling in a trace text fails the tests that
// look for it.
bool hasLine(const std::string& line) {
    auto lines = traceLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
}  // namespace

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.stage().setDeviceSize(1920, 1080);
        Trace::get().clearHistory();
    }
    // Adding to the stage runs the structure's init, so the one returned is already measured and
    // has its managers.
    std::shared_ptr<Structure> addStructure() {
        auto s = make<Structure>(800, 600);
        rt.stage().addChild(s);
        return s;
    }
    Runtime rt;
};

TEST_F(CoreTest, AStructureMeasuresTheScreenWhenItReachesTheDisplay) {
    auto s = make<Structure>(800, 600);
    EXPECT_FALSE(s->pillar->isInitiated);
    rt.stage().addChild(s);
    auto& p = *s->pillar;
    EXPECT_TRUE(p.isInitiated);
    EXPECT_EQ(p.gameWidth, 1920);
    EXPECT_EQ(p.gameHeight, 1080);
    // Each axis has its own ratio, 1920 / 800 = 2.4 and 1080 / 600 = 1.8. The smaller one is
    // minRatio, and its inverse is 1 / 1.8 = 0.5556.
    EXPECT_DOUBLE_EQ(p.ratioX, 2.4);
    EXPECT_DOUBLE_EQ(p.ratioY, 1.8);
    EXPECT_DOUBLE_EQ(p.minRatio, 1.8);
    EXPECT_NEAR(p.inverse_minRatio, 0.5556, 5e-5);
    EXPECT_EQ(p.maxGameWidth, 1920);
    EXPECT_EQ(p.maxGameHeight, 1080);
    EXPECT_TRUE(hasLine("######## Vessa Core Initialised 2.1 #######"));
    EXPECT_TRUE(hasLine("## RatioX:2.4   RationY:1.8"));
    EXPECT_TRUE(hasLine("## Base width:800   Base height:600"));
    EXPECT_TRUE(hasLine("## Game width:1920   Game height:1080"));

    // The structure's pieces: the manager's root clip with its two containers on the pillar.
    ASSERT_EQ(s->numChildren(), 1);
    EXPECT_EQ(s->childAt(0), s->pillar.get());
    auto& root = s->screenManager->avatar();
    EXPECT_EQ(root->parent(), s->pillar.get());
    EXPECT_EQ(root->childAt(0), s->screenManager->screenContainer.get());
    EXPECT_EQ(root->childAt(1), s->screenManager->overContainer.get());
    EXPECT_NE(s->soundManager, nullptr);
    EXPECT_EQ(s->dataManager, nullptr);

    // Reaching the display a second time must not measure again, so the size line stays at a count
    // of one.
    s->removeFromParent();
    rt.stage().addChild(s);
    auto lines = traceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "## Game width:1920   Game height:1080"), 1)
        << "init runs once";
}

TEST_F(CoreTest, ShowAllCorrectionGivesTheVisibleAreaAndMovesThePillarByHalfTheExcess) {
    int rescaled = 0;
    auto pillar = make<Pillar>(800, 600, [&] { ++rescaled; });
    pillar->correctStageScaleMode();
    EXPECT_EQ(pillar->gameWidth, 0) << "off the display nothing happens";
    rt.stage().addChild(pillar);
    EXPECT_EQ(rescaled, 1);
    pillar->correctStageScaleMode();
    // The 1280 x 820 stage is shown at min(1920 / 1280, 1080 / 820) = 1.317, so the visible width
    // is 1920 / 1.317, rounded to 1458 units, and the height 820.
    EXPECT_EQ(pillar->gameWidth, 1458);
    EXPECT_EQ(pillar->gameHeight, 820);
    // Half the excess width, (1458 - 1280) / 2 = 89, moves the pillar left to the edge of the
    // screen. zeroPoint holds the same shift with the opposite sign.
    EXPECT_EQ(pillar->x(), -89);
    EXPECT_EQ(pillar->y(), 0);
    EXPECT_EQ(pillar->zeroPoint.x, 89);
    EXPECT_EQ(pillar->zeroPoint.y, 0);
    EXPECT_DOUBLE_EQ(pillar->ratioX, 1458.0 / 800);
    EXPECT_EQ(rescaled, 2);
    EXPECT_TRUE(hasLine("### Scale mode SHOW ALL. Correcting ratios"));
    EXPECT_TRUE(hasLine("### Align is undefined. Correcting pillar coordonates (outside pillar items will not be "
                        "affected). Zero Point:(x=89, y=0)"));
    EXPECT_TRUE(hasLine("1458 <wh> 820 >> 800 >> 600"));
    EXPECT_TRUE(hasLine("##New: RatioX:" + num(1458.0 / 800) + "   RationY:" + num(820.0 / 600)));
}

TEST_F(CoreTest, OtherScaleModesAndAlignments) {
    auto pillar = make<Pillar>(800, 600);
    rt.stage().addChild(pillar);
    // The three modes run on one pillar and its size carries over, so no-scale has to come first
    // to find the 1920 measured on arrival.
    pillar->stageMode = {StageScaleMode::NoScale, StageAlign::Centred};
    pillar->correctStageScaleMode();
    EXPECT_EQ(pillar->gameWidth, 1920) << "no scale: the ratios are only recomputed";
    pillar->stageMode = {StageScaleMode::ShowAll, StageAlign::TopLeft};
    pillar->correctStageScaleMode();
    EXPECT_EQ(pillar->gameWidth, 1458);
    EXPECT_EQ(pillar->x(), 0) << "top-left needs no correction";
    EXPECT_EQ(pillar->zeroPoint.x, 0);
    pillar->stageMode = {StageScaleMode::ExactFit, StageAlign::Centred};
    pillar->correctStageScaleMode();
    EXPECT_EQ(pillar->gameWidth, 1458);
}

// The scale is minRatio cut to two decimals plus 0.01: 1.8 gives 1.81, 0.75 gives 0.76, and an
// exact 1 still gives 1.01.
TEST_F(CoreTest, PillarClipsScaleByTheMinimumRatioCutToHundredthsPlusOne) {
    struct Case {
        int deviceW, deviceH;
        double scale;
    };
    // 800 x 600 design: minRatio 1.8, 0.75 and exactly 1.
    for (Case c : {Case{1920, 1080, 1.81}, Case{600, 450, 0.76}, Case{800, 600, 1.01}}) {
        // A structure measures only on first reaching the display, so each device size needs a new
        // runtime and structure.
        Runtime local;
        local.stage().setDeviceSize(c.deviceW, c.deviceH);
        auto s = make<Structure>(800, 600);
        local.stage().addChild(s);
        auto clip = s->createGameClip();
        clip->setPosition(100, 50);
        clip->setScale(2);
        s->pillar->addChild(clip);
        s->pillar->invalidate();
        // The clip's own scale is a factor, not overwritten: 2 * 1.81 = 3.62 on the first device.
        // Positions use the plain ratio of their axis instead, so (100, 50) becomes (240, 90).
        EXPECT_DOUBLE_EQ(clip->scaleX(), 2 * c.scale) << c.deviceW;
        EXPECT_DOUBLE_EQ(clip->scaleY(), 2 * c.scale);
        EXPECT_DOUBLE_EQ(clip->x(), 100 * s->pillar->ratioX);
        EXPECT_DOUBLE_EQ(clip->y(), 50 * s->pillar->ratioY);
    }
}

TEST_F(CoreTest, ResizeOnceRedrawsOnTheFirstInvalidationOnlyAndUnresizeableNever) {
    auto s = addStructure();
    auto once = s->createGameClip();
    once->resizeOnce = true;
    // Without constant proportions each axis takes its own ratio, 2.4 and 1.8, with no hundredth
    // added.
    once->constantProportions = false;
    auto fixed = s->createGameClip();
    s->pillar->addChild(once);
    s->pillar->addChild(fixed);
    fixed->setResizeable(false);
    s->pillar->invalidate();
    EXPECT_DOUBLE_EQ(once->scaleX(), 2.4);
    EXPECT_DOUBLE_EQ(once->scaleY(), 1.8);
    EXPECT_EQ(fixed->scaleX(), 1);
    // Setting the scale back shows whether the second invalidation touches the clip: a redraw
    // would bring back 2.4.
    once->setScale(1);
    s->pillar->invalidate();
    EXPECT_EQ(once->scaleX(), 1);
    // An explicit refresh scales even a clip that invalidate() passes over, here by the usual
    // 1.81.
    fixed->registerAndRefresh();
    EXPECT_DOUBLE_EQ(fixed->scaleX(), 1.81);
}

TEST_F(CoreTest, FireEventSendsAPlainEventOrASpecialEventWithItsParameters) {
    auto clip = make<CoreClip>();
    std::vector<const std::any*> got;
    // Starts as true so that a listener that was never called fails the check.
    bool plainHadData = true;
    clip->attachEvent("plain", [&](Event& e) { plainHadData = SpecialEvent::parameterOf(e) != nullptr; });
    clip->attachEvent("special", [&](Event& e) {
        auto* p = SpecialEvent::parameterOf(e);
        // A failed ASSERT leaves only this lambda, not the test; the count of got shows that the
        // listener ran to its end.
        ASSERT_NE(p, nullptr);
        auto* list = std::any_cast<Params>(p);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ(std::any_cast<int>((*list)[1]), 7);
        got.push_back(p);
    });
    clip->fireEvent("plain");
    clip->fireEvent("special", Params{std::string("a"), 7});
    EXPECT_FALSE(plainHadData);
    EXPECT_EQ(got.size(), 1u);
    // A clone has to carry the parameter along, or the cast would throw.
    SpecialEvent e("x", Params{1});
    EXPECT_EQ(std::any_cast<int>(std::any_cast<Params>(e.clone().parameter)[0]), 1);
}

TEST_F(CoreTest, ListenerRecordsComeOffAllAtOnce) {
    auto parent = make<CoreClip>();
    auto child = make<CoreClip>();
    auto other = make<Clip>();
    parent->addChild(child);
    int calls = 0;
    auto id = parent->attachEvent("ping", [&](Event&) { ++calls; });
    parent->attachEvent("ping", [&](Event&) { ++calls; });
    parent->removeEvent("ping", id);
    EXPECT_EQ(parent->eventList.size(), 1u);
    // The listener sits on the other clip, but its record is kept in the parent's list, so the
    // parent can take it off later.
    parent->listenTo(other, "ping", [&](Event&) { ++calls; });
    auto gone = make<Clip>();
    // enlistEvent only records a listener that on() has already added. Its target dies before the
    // cleanup, which has to skip it.
    parent->enlistEvent(gone, "ping", gone->on("ping", [&](Event&) { ++calls; }));
    gone.reset();  // a target already gone is no error
    child->attachEvent("ping", [&](Event&) { ++calls; });

    parent->fireEvent("ping");
    Event e("ping");
    other->dispatch(e);
    child->fireEvent("ping");
    // One call each from the parent's remaining listener, the other clip and the child. The
    // child's event does not reach the parent, or this would be 4.
    EXPECT_EQ(calls, 3);

    // Takes the children off and drops their listeners too, but leaves the parent's own records
    // for the next call.
    parent->clearChildren();
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_TRUE(child->eventList.empty());
    parent->removeAllEventListeners();
    EXPECT_TRUE(parent->eventList.empty());
    parent->fireEvent("ping");
    other->dispatch(e);
    child->fireEvent("ping");
    EXPECT_EQ(calls, 3);
}

TEST_F(CoreTest, DestroyDropsListenersAndLeavesTheParentWithItsChildren) {
    auto holder = make<Clip>();
    auto clip = make<CoreClip>();
    auto kid = make<CoreClip>();
    clip->addChild(kid);
    holder->addChild(clip);
    int calls = 0;
    clip->attachEvent("ping", [&](Event&) { ++calls; });
    kid->attachEvent("ping", [&](Event&) { ++calls; });
    clip->destroy();
    EXPECT_EQ(clip->parent(), nullptr);
    // Unlike clearChildren(), destroy() keeps the child attached, yet the child's listeners are
    // dropped as well, so both events below go unheard.
    EXPECT_EQ(clip->numChildren(), 1);
    clip->fireEvent("ping");
    kid->fireEvent("ping");
    EXPECT_EQ(calls, 0);
}

TEST_F(CoreTest, SetTouchTurnsTouchesOffForTheClipAndItsChildren) {
    auto clip = make<CoreClip>();
    clip->setTouch(false);
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
}

TEST_F(CoreTest, TheManagersRootClipCannotBeReplaced) {
    auto s = addStructure();
    auto before = s->screenManager->avatar();
    // The call is refused with a trace message instead of an error, and the old root stays in
    // place.
    s->screenManager->setAvatar(make<CoreClip>());
    EXPECT_EQ(s->screenManager->avatar(), before);
    EXPECT_TRUE(hasLine("Cannot change avatar @ [object ScreenManager]"));
    // Only the start of the stack line is compared, as the rest depends on where the call came
    // from; rfind with position 0 matches at the beginning alone.
    bool stack = false;
    for (auto& l : traceLines())
        if (l.rfind("----- STRACK TRACE >", 0) == 0) stack = true;
    EXPECT_TRUE(stack);
}
