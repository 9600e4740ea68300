/*
 * Steps a star burst effect one frame at a time and checks its particles: where they are born, how
 * they fade, scale and turn, and when emission ends. The fixture gives each test a fresh, seeded
 * runtime with the effect on its stage, so random draws repeat from run to run. A test calls
 * StartEmit, perhaps StopEmit, advances frames and then reads the emitter's live particle list.
 * Age, worked out from lifetime and remaining life, tells the newest births from older ones.
 */
#include <cmath>

#include "AppFixture.h"
#include "game/StarOn.h"

using namespace glimmer;

namespace {

class Stars : public ::testing::Test {
protected:
    void SetUp() override {
        rt = std::make_unique<Runtime>();
        rt->random().reseed(77);
        rt->setLibrary(testing_app::bakedLibrary());
        star = make<StarOn>();
        rt->stage().addChild(star);
    }
    // The stage and the fixture let go of the star while the runtime it was attached to still
    // exists.
    void TearDown() override {
        rt->stage().removeChildren();
        star.reset();
        rt.reset();
    }
    const std::vector<std::shared_ptr<Particle>>& particles() { return star->emitter()->particles(); }
    static double age(const Particle& p) { return p.lifetime - p.life; }
    // Particles born in the last step.
    std::vector<Particle*> newborn() {
        // The age match is exact, so it relies on life falling by whole steps from lifetime. The
        // pointers are borrowed from the emitter's list: use them before advancing another frame,
        // when particles may expire.
        std::vector<Particle*> out;
        for (auto& p : particles())
            if (age(*p) == StarEmitterOn::unitsPerFrame) out.push_back(p.get());
        return out;
    }
    static bool near(const Particle& p, double x, double y) {
        // At most 15.2 units per time unit for 2 units after birth.
        return std::hypot(p.art->x() - x, p.art->y() - y) <= 30.5;
    }
    // The 1280 by 820 area with a margin of 100 on each side, so particles drifting just past an
    // edge still count as visible.
    static bool inDesignArea(const Particle& p) {
        return p.art->x() > -100 && p.art->x() < 1380 && p.art->y() > -100 && p.art->y() < 920;
    }
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<StarOn> star;
};

TEST_F(Stars, FirstParticlesAppearAtTheBurstPoint) {
    struct Burst { int x, y; };
    // The first burst of a new clip, then bursts elsewhere after earlier ones ended.
    for (Burst b : {Burst{300, 200}, Burst{900, 600}, Burst{40, 780}}) {
        star->StartEmit(b.x, b.y);
        star->StopEmit();
        rt->advanceFrames(1);
        auto born = newborn();
        ASSERT_EQ(born.size(), 2u);
        for (auto* p : born) {
            EXPECT_TRUE(near(*p, b.x, b.y)) << p->art->x() << "," << p->art->y() << " for " << b.x << "," << b.y;
            EXPECT_EQ(p->art->parent(), star.get());
        }
        // Forty frames outlast the thirty-frame stop sequence, so the next burst starts from an
        // ended one.
        rt->advanceFrames(40);
        EXPECT_FALSE(star->emitting());
    }
}

TEST_F(Stars, NewParticlesAreInitialisedWithinTheirRanges) {
    star->StartEmit(640, 410);
    for (int f = 0; f < 200; ++f) {
        rt->advanceFrames(1);
        for (auto* p : newborn()) {
            // One step of gravity on top of the birth velocity.
            double speed = std::hypot(p->vx, p->vy - 0.2);
            EXPECT_GE(speed, 5 - 1e-9);
            EXPECT_LT(speed, 15 + 1e-9);
            EXPECT_GE(p->lifetime, 15);
            EXPECT_LT(p->lifetime, 35);
            // Rotation follows the velocity after gravity, turned a quarter: vx 10 and vy 0 give 0
            // + 90 = 90 degrees.
            EXPECT_NEAR(p->rotation, std::atan2(p->vy, p->vx) * 180 / M_PI + 90, 1e-9);
            const std::string& sym = static_cast<Clip*>(p->art.get())->symbolName();
            EXPECT_TRUE(sym == "bubbleParticle1" || sym == "bubbleParticle2" || sym == "bubbleParticle3" ||
                        sym == "bubbleParticle4")
                << sym;
        }
    }
}

TEST_F(Stars, RepeatedStartKeepsOneStepPerFrame) {
    star->StartEmit(500, 400);
    star->StartEmit(500, 400);
    rt->advanceFrames(2);
    star->StartEmit(500, 400);
    rt->advanceFrames(1);
    std::multiset<double> ages;
    for (auto& p : particles()) ages.insert(age(*p));
    // Three frames with two births each, aged two units a frame. A step registered twice by a
    // repeated start would add births or age them faster. The shortest lifetime is 15, so none has
    // expired yet.
    EXPECT_EQ(ages, (std::multiset<double>{2, 2, 4, 4, 6, 6}));
}

TEST_F(Stars, StopEndsThirtyFramesAfterTheLastStartWithTwentyVisibleBirths) {
    for (int stops : {1, 2}) {
        SCOPED_TRACE(stops);
        star->StartEmit(640, 300);
        // The second pass asks to stop twice; the extra call must neither shorten nor prolong the
        // sequence.
        for (int i = 0; i < stops; ++i) star->StopEmit();
        int visibleBirths = 0;
        for (int f = 1; f <= 29; ++f) {
            rt->advanceFrames(1);
            for (auto* p : newborn())
                if (inDesignArea(*p)) ++visibleBirths;
            ASSERT_TRUE(star->emitting()) << "frame " << f;
        }
        rt->advanceFrames(1);
        EXPECT_FALSE(star->emitting());
        EXPECT_FALSE(star->stopping());
        // Two births a frame for ten frames make 20. The last visible pair has age 2 in frame 10
        // and would reach 42 in frame 30, past the 35-unit limit on lifetime.
        EXPECT_EQ(visibleBirths, 20);
        // Every visible particle has faded out; what is left was born out of sight.
        for (auto& p : particles())
            if (inDesignArea(*p)) ADD_FAILURE() << "visible particle at the end";
        // No further work: nothing moves.
        std::vector<double> xs;
        for (auto& p : particles()) xs.push_back(p->art->x());
        int children = star->numChildren();
        rt->advanceFrames(20);
        for (size_t i = 0; i < particles().size(); ++i) EXPECT_EQ(particles()[i]->art->x(), xs[i]);
        EXPECT_EQ(star->numChildren(), children);
    }
}

TEST_F(Stars, StartDuringTheStopSequenceRestartsTheCount) {
    star->StartEmit(200, 200);
    star->StopEmit();
    rt->advanceFrames(15);  // already emitting out of sight
    // No second StopEmit follows: the pending stop survives the new start, but its thirty frames
    // count again from here, and births return to the visible point.
    star->StartEmit(1000, 600);
    rt->advanceFrames(1);
    auto born = newborn();
    ASSERT_EQ(born.size(), 2u);
    for (auto* p : born) EXPECT_TRUE(near(*p, 1000, 600));
    rt->advanceFrames(28);
    EXPECT_TRUE(star->emitting());
    rt->advanceFrames(1);
    EXPECT_FALSE(star->emitting());
}

TEST_F(Stars, StartAloneSparklesUntilStopped) {
    star->StartEmit(490, 351);
    for (int f = 0; f < 1200; ++f) {
        rt->advanceFrames(1);
        auto born = newborn();
        ASSERT_EQ(born.size(), 2u) << "frame " << f;
        for (auto* p : born) ASSERT_TRUE(near(*p, 490, 351));
        // Each lives at most 35 units: 17.5 frames of two births.
        ASSERT_LE(particles().size(), 36u);
    }
    EXPECT_TRUE(star->emitting());
    star->StopEmit();
    rt->advanceFrames(30);
    EXPECT_FALSE(star->emitting());
}

TEST_F(Stars, ParticleNeverOutgrowsItsArtAndFadesIn) {
    star->StartEmit(640, 410);
    for (int f = 0; f < 120; ++f) {
        rt->advanceFrames(1);
        for (auto& p : particles()) {
            ASSERT_LE(p->scale, 1.0);
            ASSERT_GE(p->scale, 0.0);
            double a = age(*p);
            if (a < 10) {
                ASSERT_NEAR(p->alpha, a / 10, 1e-9);
            }
            if (a < 15) {
                ASSERT_NEAR(p->scale, a / 15, 1e-9);
            }
            // Age plus life stays below 35, so from age 15 on life is under 20 and the scale falls
            // with it: life 12 gives 12 / 30 = 0.4.
            if (a >= 15 && p->life < 30) {
                ASSERT_NEAR(p->scale, p->life / 30, 1e-9);
            }
            ASSERT_EQ(p->art->scaleX(), p->scale);
            ASSERT_EQ(p->art->scaleY(), p->scale);
            ASSERT_EQ(p->art->alpha(), p->alpha);
        }
    }
}

TEST_F(Stars, MegaStopFreezesEverything) {
    star->StartEmit(640, 410);
    star->StopEmit();
    rt->advanceFrames(5);
    star->megaStopEmit();
    std::vector<std::pair<double, double>> at;
    for (auto& p : particles()) at.push_back({p->art->x(), p->art->y()});
    // Without this, an empty list would let the position checks below pass with nothing compared.
    ASSERT_FALSE(at.empty());
    rt->advanceFrames(60);
    EXPECT_FALSE(star->emitting());
    EXPECT_FALSE(star->stopping());
    ASSERT_EQ(particles().size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(particles()[i]->art->x(), at[i].first);
        EXPECT_EQ(particles()[i]->art->y(), at[i].second);
    }
}

TEST_F(Stars, BurstNeverTakesATap) {
    auto under = make<Clip>();
    auto fill = make<Shape>();
    fill->beginFill(Color::rgb(0xFF0000)).drawRect(0, 0, 1280, 820);
    under->addChild(fill);
    // Index 0 puts the filled clip beneath the star, so a tap reaches it only if the particle on
    // top lets it through.
    rt->stage().addChildAt(under, 0);
    int taps = 0;
    under->on(ev::Click, [&](Event&) { ++taps; });
    star->StartEmit(500, 400);
    rt->advanceFrames(3);
    for (auto& p : particles()) {
        rt->stage().pointerDown(0, p->art->x(), p->art->y());
        rt->stage().pointerUp(0, p->art->x(), p->art->y());
    }
    EXPECT_EQ(taps, int(particles().size()));
}

}  // namespace
