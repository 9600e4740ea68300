/*
 * Builds small display trees by hand or from manifest JSON, changes them, and checks the tree,
 * frame, geometry, pixel and particle state that results. Every test but the stage-fit one makes a
 * Runtime first and keeps it to the end. Nothing waits for real time: frames move by advanceFrames
 * or a goto call, and particles by update with an explicit step. The trace history is shared
 * between tests, so it must be cleared before its lines are counted.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Particles.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

namespace {
// Makes one empty clip per name. The frame holds them by shared pointer, so they exist before the
// frame is ever shown.
Clip::Frame frameWith(const std::string& label, const std::vector<std::string>& names) {
    Clip::Frame f;
    f.label = label;
    for (auto& n : names) {
        auto c = make<Clip>();
        c->setName(n);
        f.children.push_back(c);
    }
    return f;
}

// Expects four bytes per pixel with red first and returns 0xRRGGBB without the alpha. Rows are
// found through pitch because a surface may pad them. x and y are not checked against the size.
uint32_t pixel(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
}  // namespace

// Index 0 is the bottom. The order goes c, a, b after the insert, then a, b, c once c moves to 2,
// then b, c, a when a is added again. A second add moves the child and does not list it twice.
TEST(Display, ChildOrderAndLookup) {
    Runtime rt;
    auto box = make<Clip>();
    auto a = make<Clip>(), b = make<Clip>(), c = make<Clip>();
    a->setName("a"), b->setName("b"), c->setName("c");
    box->addChild(a);
    box->addChild(b);
    box->addChildAt(c, 0);
    EXPECT_EQ(box->getChildIndex(c.get()), 0);
    EXPECT_EQ(box->getChildByName("b"), b.get());
    box->setChildIndex(c.get(), 2);
    EXPECT_EQ(box->childAt(2), c.get());
    box->addChild(a);  // re-adding moves it to the top
    EXPECT_EQ(box->childAt(2), a.get());
    // Removal hands back a pointer to the child, or null when it was not in this parent.
    EXPECT_EQ(box->removeChild(a.get()).get(), a.get());
    EXPECT_EQ(box->removeChild(a.get()), nullptr);  // not a child any more
    EXPECT_EQ(box->numChildren(), 2);
}

TEST(Display, FramesSwapTheirOwnChildrenAndKeepCodeChildren) {
    Runtime rt;
    auto clip = make<Clip>();
    clip->setFrames({frameWith("open", {"lid", "hit"}), frameWith("close", {"shut"})});
    auto added = make<Clip>();
    added->setName("star");
    clip->addChild(added);
    EXPECT_NE(clip->child("lid"), nullptr);
    clip->gotoAndStop("close");
    // Frames are numbered from 1, so the second one, "close", is 2.
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(clip->child("lid"), nullptr);
    EXPECT_NE(clip->child("shut"), nullptr);
    // The child added by code stays on top after the swap: the new frame's children go in beneath
    // it.
    EXPECT_EQ(clip->childAt(clip->numChildren() - 1), added.get());
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->currentLabel(), "open");
    clip->gotoAndStop(99);  // clamped
    EXPECT_EQ(clip->currentFrame(), 2);
}

// The first clip starts on 2 and steps to 3 and 4. At the end it wraps to the loop frame 2, not to
// 1, which gives 3, 4, 2, 3, 4.
TEST(Display, PlaybackAdvancesOnePerFrameLoopsAndStops) {
    Runtime rt;
    auto mouth = make<Clip>();
    mouth->setFrames({frameWith("", {}), frameWith("", {}), frameWith("", {}), frameWith("", {})});
    mouth->setLoopFrom(2);
    rt.stage().addChild(mouth);
    mouth->gotoAndPlay(2);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        rt.advanceFrames(1);
        seen.push_back(mouth->currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 2, 3, 4}));
    auto hint = make<Clip>();
    auto frames = std::vector<Clip::Frame>{frameWith("", {}), frameWith("", {}), frameWith("", {})};
    // Index 2 is frame 3. Playback halts on arriving there, so the first of the five steps moves
    // the clip and the other four do nothing. This clip is never put on the stage and advances all
    // the same.
    frames[2].stop = true;
    hint->setFrames(frames);
    hint->gotoAndPlay(2);
    rt.advanceFrames(5);
    EXPECT_EQ(hint->currentFrame(), 3);
    EXPECT_FALSE(hint->isPlaying());
}

TEST(Display, HitTestAgainstDrawnShapeNotBounds) {
    Runtime rt;
    auto holder = make<Clip>();
    auto ring = make<Shape>();
    ring->beginFill(Color::rgb(0x00CC99)).drawCircle(0, 0, 50).endFill();
    holder->addChild(ring);
    holder->setPosition(200, 200);
    holder->setScale(2);
    rt.stage().addChild(holder);
    // Corner of the bounding box: inside the bounds, outside the circle.
    EXPECT_TRUE(holder->hitTestPoint(200 - 90, 200 - 90, false));
    // The last argument switches from the bounding box to the drawn shape. Scaled by 2 the radius
    // is 100; this point is about 127 from the centre, though inside the box, which reaches 100
    // each way.
    EXPECT_FALSE(holder->hitTestPoint(200 - 90, 200 - 90, true));
    EXPECT_TRUE(holder->hitTestPoint(200 + 60, 200, true));
    EXPECT_FALSE(holder->hitTestPoint(200 + 110, 200, true));
    // Shrunk to nothing, it is hit nowhere (a matched card that vanished).
    holder->setScale(0);
    // A scale of 0 has no inverse, so a stage point cannot be turned into local units and the
    // answer must be no.
    EXPECT_FALSE(holder->hitTestPoint(200, 200, true));
    // The stage itself is the target when no child is hit.
    EXPECT_EQ(rt.stage().hitTarget(200, 200), &rt.stage());
}

TEST(Display, CoordinatesBoundsAndSizeSetters) {
    Runtime rt;
    auto outer = make<Clip>();
    outer->setPosition(100, 50);
    outer->setScale(2);
    auto inner = make<Clip>();
    auto sq = make<Shape>();
    sq->beginFill(Color::rgb(0)).drawRect(0, 0, 10, 20).endFill();
    inner->addChild(sq);
    inner->setPosition(5, 5);
    outer->addChild(inner);
    rt.stage().addChild(outer);
    // The inner offset is scaled by the outer clip: 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60. The way
    // back undoes it: (130 - 110) / 2 = 10 and (100 - 60) / 2 = 20.
    Point g = inner->localToGlobal({0, 0});
    EXPECT_DOUBLE_EQ(g.x, 110);
    EXPECT_DOUBLE_EQ(g.y, 60);
    Point l = inner->globalToLocal({130, 100});
    EXPECT_NEAR(l.x, 10, 1e-9);
    EXPECT_NEAR(l.y, 20, 1e-9);
    // Width is measured in the parent's units, so the outer scale of 2 is left out and it is 10,
    // not 20.
    EXPECT_NEAR(inner->width(), 10, 1e-9);
    // Setting a width changes the scale: 60 / 10 = 6. The bounds below are in stage units and
    // include the outer scale: 10 * 6 * 2 = 120.
    inner->setWidth(60);
    EXPECT_NEAR(inner->scaleX(), 6, 1e-9);
    Rect b = inner->bounds();
    EXPECT_NEAR(b.w, 120, 1e-9);
    inner->setRotation(270);
    // Angles are brought back by full turns: 270 - 360 = -90.
    EXPECT_DOUBLE_EQ(inner->rotation(), -90);
}

TEST(Stage, ScaleAndCentreOnTheDevice) {
    struct Case { int w, h; double ratio, offX, offY; };
    // The ratio is the smaller of width / 1280 and height / 820, and the spare space is split
    // evenly. At 2048 x 1536 these are 1.6 and about 1.87, so the width decides and (1536 - 1312)
    // / 2 = 112 is left above and below.
    const Case cases[] = {{1280, 820, 1, 0, 0}, {1920, 1080, 1080.0 / 820, (1920 - 1280 * 1080.0 / 820) / 2, 0},
                          {2048, 1536, 1.6, 0, (1536 - 820 * 1.6) / 2}};
    for (auto c : cases) {
        Stage s;
        s.setDeviceSize(c.w, c.h);
        EXPECT_NEAR(s.ratio(), c.ratio, 1e-9) << c.w;
        EXPECT_NEAR(s.offsetX(), c.offX, 1e-9) << c.w;
        EXPECT_NEAR(s.offsetY(), c.offY, 1e-9) << c.w;
        Point p = s.deviceToStage(c.offX, c.offY);
        EXPECT_NEAR(p.x, 0, 1e-9);
        EXPECT_NEAR(p.y, 0, 1e-9);
    }
}

TEST(Capture, OpaquePictureInLocalUnits) {
    Runtime rt;
    auto scene = make<Clip>();
    scene->setPosition(500, 500);  // its own transform is left out of its picture
    auto sq = make<Shape>();
    sq->beginFill(Color::rgb(0xFF0000, 0.5)).drawRect(10, 10, 20, 20).endFill();
    scene->addChild(sq);
    // The scene's children are drawn in its own units, so the square covers 10 to 30 in the
    // picture and (20, 20) falls inside it.
    auto pic = capture(*scene, 64, 48);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->w, 64);
    EXPECT_EQ(pic->h, 48);
    EXPECT_EQ(pixel(pic.get(), 2, 2), 0xFFFFFFu);  // white ground
    uint32_t mid = pixel(pic.get(), 20, 20);
    EXPECT_NEAR(int(mid >> 16), 255, 2);          // half red over white
    EXPECT_NEAR(int((mid >> 8) & 255), 128, 3);
    const uint8_t* p = static_cast<const uint8_t*>(pic->pixels);
    // No pixel may be see-through, even under the half-transparent square. The index is split into
    // row and column because pitch may be larger than four times the width.
    for (int i = 0; i < pic->w * pic->h; ++i) ASSERT_EQ(p[(i / pic->w) * pic->pitch + (i % pic->w) * 4 + 3], 255);
}

TEST(Library, LaterFramesAreMadeWhenFirstShown) {
    Runtime rt;
    auto lib = std::make_shared<Library>();
    lib->loadManifest(nlohmann::json::parse(R"({"symbols":{
        "dot":{"frames":[{"children":[{"name":"a","rect":{"w":4,"h":4}}]},{"children":[{"name":"b","rect":{"w":4,"h":4}}]}]},
        "sheet":{"frames":[{"children":[]},{"children":[{"name":"d1","symbol":"dot"},{"name":"d2","symbol":"dot"}]}]}}})"),
                      "");
    size_t before = DisplayObject::liveCount();
    auto sheet = lib->create("sheet");
    // The one new object is the sheet itself. Its first frame has no children, and the two dots of
    // the second frame do not count yet.
    EXPECT_EQ(DisplayObject::liveCount(), before + 1);  // frame 2 not yet made
    sheet->gotoAndStop(2);
    ASSERT_NE(sheet->clip("d1"), nullptr);
    EXPECT_NE(sheet->clip("d1")->child("a"), nullptr);
    sheet->clip("d1")->gotoAndStop(2);
    EXPECT_NE(sheet->clip("d1")->child("b"), nullptr);
    // Comparing raw pointers below shows that going away from frame 2 and back brings the same
    // clip and not a rebuilt one.
    auto* d1 = sheet->clip("d1");
    sheet->gotoAndStop(1);
    sheet->gotoAndStop(2);
    EXPECT_EQ(sheet->clip("d1"), d1);  // made once, kept
}

TEST(Library, MissingNameGivesEmptyClipAndOneTraceLine) {
    Runtime rt;
    Library lib;
    lib.loadManifest(nlohmann::json::parse(R"({"symbols":{
        "box":{"frames":[{"label":"open","children":[{"name":"lid","rect":{"w":40,"h":20}}]},
                          {"label":"close","children":[{"name":"body","group":[{"name":"inner","rect":{"w":10,"h":10}}]}]}],
               "mouseChildren":false}}})"),
                     "");
    // Cleared after the manifest is loaded, so the history holds just what creating clips and
    // changing frames writes.
    Trace::get().clearHistory();
    auto box = lib.create("box");
    EXPECT_EQ(box->totalFrames(), 2);
    EXPECT_FALSE(box->mouseChildren());
    EXPECT_NE(box->child("lid"), nullptr);
    box->gotoAndStop("close");
    ASSERT_NE(box->clip("body"), nullptr);
    EXPECT_NE(box->clip("body")->child("inner"), nullptr);
    EXPECT_TRUE(Trace::get().history().empty());
    // An unknown name gives a real clip without children, not null, so a caller can go on using
    // the result.
    auto none = lib.create("hair99");
    EXPECT_EQ(none->numChildren(), 0);
    ASSERT_EQ(Trace::get().history().size(), 1u);
    EXPECT_EQ(Trace::get().history()[0]["kind"], "trace");
}

TEST(Particles, SteadyBurstBornAtThePointIntoTheCanvas) {
    Runtime rt;
    // The fixed seed makes the random lifetimes the same in every run.
    Random rnd(7);
    auto canvas = make<Clip>();
    Emitter e(rnd);
    e.setCanvas(canvas);
    e.setCounter(std::make_unique<SteadyCounter>(1.0));
    e.addInitializer(particles::art({"a"}, {1}, [](const std::string&) { return make<Clip>(); }));
    e.addInitializer(particles::atPoint());
    e.addInitializer(particles::lifetime(15, 35));
    e.addAction(particles::age());
    e.addAction(particles::deathAtZero());
    e.point = {300, 200};
    // One birth per unit of time gives two particles for a step of 2. They are aged in the same
    // step, which is why life is already 2 below lifetime.
    e.update(2);
    ASSERT_EQ(e.particles().size(), 2u);
    EXPECT_EQ(canvas->numChildren(), 2);
    for (auto& p : e.particles()) {
        EXPECT_DOUBLE_EQ(p->art->x(), 300);
        EXPECT_GE(p->lifetime, 15);
        EXPECT_LT(p->lifetime, 35);
        EXPECT_DOUBLE_EQ(p->life, p->lifetime - 2);
    }
    // 80 units of time, more than twice the longest life, so births and deaths both take place
    // before the counter is removed.
    for (int i = 0; i < 40; ++i) e.update(2);
    // Without a counter nothing new is born, but the living particles still age. Another 80 units
    // outlast any life below 35, and each death must also take its art off the canvas.
    e.setCounter(nullptr);
    for (int i = 0; i < 40; ++i) e.update(2);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_EQ(canvas->numChildren(), 0);
}
