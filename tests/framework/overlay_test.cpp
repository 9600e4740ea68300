/*
 * Drives an overlay and a background inside a Structure on a simulated Runtime, whose clock the
 * tests advance by hand. The fixture puts a button under the overlay and counts the touches on
 * each, which tells a test which of the two took a press. Finish events are logged with the
 * clock's time, so the fades can be checked to the frame. The button joins the pillar before the
 * overlay's init does, which leaves the overlay last among the children and therefore on top.
 */
#include <gtest/gtest.h>

#include "framework/Overlay.h"
#include "framework/Structure.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
using namespace vessa;

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt.setFrameRate(30);
        structure = make<Structure>(1280, 820);
        rt.stage().addChild(structure);
        pillar = structure->pillar;
        // Something under the overlay that would take the touch.
        button = make<Clip>();
        auto face = make<Shape>();
        face->beginFill(Color::rgb(0x00FF00)).drawRect(-50, -50, 100, 100).endFill();
        button->addChild(face);
        button->setPosition(640, 410);
        button->on(ev::TouchDown, [this](Event&) { ++buttonTouches; });
        pillar->addChild(button);
        overlay = make<Overlay>(pillar);
        overlay->on(Overlay::CLICKED, [this](Event&) { ++clicks; });
        overlay->on(Overlay::SHOW_FINISHED, [this](Event&) { events.push_back("show:" + std::to_string(rt.now())); });
        overlay->on(Overlay::HIDE_FINISED, [this](Event&) { events.push_back("hide:" + std::to_string(rt.now())); });
        overlay->init(pillar.get(), 1280, 820);
        overlay->setPosition(640, 410);
    }
    // Presses and releases at 640, 410, the position of both the button and the overlay, so the
    // topmost one that accepts touches gets it.
    void touch() {
        rt.stage().pointerDown(0, 640, 410);
        rt.stage().pointerUp(0, 640, 410);
    }

    // Declared first and so destroyed last, after the clips and the structure that live on its
    // stage.
    Runtime rt;
    std::shared_ptr<Structure> structure;
    std::shared_ptr<Core> pillar;
    ClipPtr button;
    std::shared_ptr<Overlay> overlay;
    int buttonTouches = 0, clicks = 0;
    std::vector<std::string> events;
};

TEST_F(OverlayTest, FadesInToPointEightAndOutToInvisibleInFiveHundredMsEach) {
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(overlay->parent(), pillar.get());
    EXPECT_EQ(pillar->getChildIndex(overlay.get()), pillar->numChildren() - 1);
    overlay->show();
    EXPECT_TRUE(overlay->visible());
    rt.advance(500);
    EXPECT_TRUE(events.empty());
    // Frames come every 33.3 ms and a fade ends on the first one more than 500 ms after its start.
    // The frame at 500 is still a step; the one at 533 ends it.
    rt.advanceFrames(1);
    EXPECT_EQ(overlay->theOverlay->alpha(), 0.8);
    EXPECT_EQ(events, std::vector<std::string>{"show:533"});
    overlay->hide();
    rt.advance(500);
    EXPECT_TRUE(overlay->visible());
    // Hiding began at 533, so the frame at 1033 is exactly 500 ms on and does not end it. The next
    // falls at 1066.67, rounded to 1067.
    rt.advanceFrames(1);
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(overlay->theOverlay->alpha(), 0);
    EXPECT_EQ(events.back(), "hide:1067");
}

TEST_F(OverlayTest, AShownOverlaySwallowsTouchesAndReportsThemOnlyWhenClickable) {
    touch();
    EXPECT_EQ(buttonTouches, 1) << "a hidden overlay takes nothing";
    overlay->show();
    // No frame has run since show(), so touches are swallowed from the call itself, not from the
    // end of the fade.
    touch();
    EXPECT_EQ(buttonTouches, 1);
    EXPECT_EQ(clicks, 1);
    overlay->clickable = false;
    touch();
    EXPECT_EQ(buttonTouches, 1);
    EXPECT_EQ(clicks, 1);
    overlay->hide();
    rt.advance(600);
    touch();
    EXPECT_EQ(buttonTouches, 2);
}

TEST_F(OverlayTest, ShowingAgainDuringTheFadeOutKeepsItShown) {
    overlay->show();
    rt.advance(600);
    overlay->hide();
    rt.advance(200);
    overlay->show();
    // The fade-out was 200 of its 500 ms in. This wait outlasts the rest, so a fade-out still
    // running would have logged its hide event.
    rt.advance(1000);
    EXPECT_TRUE(overlay->visible());
    EXPECT_EQ(overlay->theOverlay->alpha(), 0.8);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("hide", 0) == 0; }), 0);
}

TEST_F(OverlayTest, DestroyedMidFadeItIsNeverTouchedAgain) {
    overlay->show();
    rt.advance(100);
    const double a = overlay->theOverlay->alpha();
    overlay->destroy();
    rt.advance(1000);
    EXPECT_EQ(overlay->theOverlay->alpha(), a);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(overlay->parent(), nullptr);
}

TEST_F(OverlayTest, NothingHappensBeforeInit) {
    auto fresh = make<Overlay>(pillar);
    fresh->show();
    fresh->hide();
    fresh->beginVisible();
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_FALSE(fresh->available);
}

TEST_F(OverlayTest, TheOverlayNeverFollowsInvalidations) {
    overlay->setScale(1);
    pillar->invalidate();
    EXPECT_EQ(overlay->scaleX(), 1);
    EXPECT_FALSE(overlay->resizeable());
}

TEST(Background, CoversTheScreenByTheLargerRatioOrStretchesAndReportsTheRatios) {
    Runtime rt;
    rt.stage().setDeviceSize(1920, 1080);
    auto s = make<Structure>(800, 600);
    rt.stage().addChild(s);
    auto cover = make<Background>(s->pillar);
    auto stretch = make<Background>(s->pillar);
    stretch->constantProportions = false;
    // The ratios are 1920 / 800 = 2.4 and 1080 / 600 = 1.8. Covering uses 2.4 on both axes, which
    // makes the picture 1440 high and lets it overflow; stretching uses each ratio on its own
    // axis.
    for (auto& b : {cover, stretch}) {
        auto pic = make<Shape>();
        pic->beginFill(Color::rgb(0x123456)).drawRect(0, 0, 800, 600).endFill();
        b->addChild(pic);
        s->pillar->addChild(b);
    }
    std::optional<Ratios> reported;
    stretch->on(PillarClip::EVENT_RESIZE, [&](Event& e) {
        if (auto* p = SpecialEvent::parameterOf(e)) reported = std::any_cast<Ratios>(*p);
    });
    s->pillar->invalidate();
    EXPECT_DOUBLE_EQ(cover->scaleX(), 2.4);
    EXPECT_DOUBLE_EQ(cover->scaleY(), 2.4);
    EXPECT_NEAR(stretch->width(), 1920, 1e-9);
    EXPECT_NEAR(stretch->height(), 1080, 1e-9);
    ASSERT_TRUE(reported);
    EXPECT_DOUBLE_EQ(reported->ratioX, 2.4);
    EXPECT_DOUBLE_EQ(reported->ratioY, 1.8);
}
