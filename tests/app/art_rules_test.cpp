// Rules the art keeps on every screen shape, measured on the baked library: backgrounds reach past
// the stage far enough that no screen shows a bare band, and the fairy stays whole where the game
// stands her.
#include "AppFixture.h"
#include "game/zana.h"
#include "platform/core/Stage.h"

using namespace testing_app;

namespace {

struct Shape {
    int w, h;
};
// a 16:10 desktop, 16:9, a 4:3 tablet and a 19.5:9 phone
constexpr Shape kShapes[] = {{1280, 820}, {1920, 1080}, {2048, 1536}, {2340, 1080}};

// Around the stage's centre: 21:9 shows 1913 units across, 4:3 960 down.
constexpr double kReachW = 2000, kReachH = 1000;
constexpr double kCentreX = Stage::kWidth / 2, kCentreY = Stage::kHeight / 2;

class ArtRules : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<Runtime>();
        runtime->setLibrary(bakedLibrary());
    }
    ClipPtr onStage(const std::string& name) {
        EXPECT_TRUE(runtime->library().has(name)) << name;
        auto c = runtime->library().create(name);
        runtime->stage().addChild(c);
        return c;
    }
    std::unique_ptr<Runtime> runtime;
};

void expectReaches(const Rect& r, bool fromTop, const std::string& what) {
    EXPECT_LE(r.x, kCentreX - kReachW / 2) << what;
    EXPECT_GE(r.right(), kCentreX + kReachW / 2) << what;
    EXPECT_GE(r.bottom(), kCentreY + kReachH / 2) << what;
    if (fromTop) {
        EXPECT_LE(r.y, kCentreY - kReachH / 2) << what;
    }
}

TEST_F(ArtRules, BackgroundsReachTwoThousandByOneThousandAroundTheStage) {
    for (const char* screen : {"introScreenArt", "gameScreen", "achievementsScreen"}) {
        auto c = onStage(screen);
        auto* bg = c->find("bg");
        ASSERT_NE(bg, nullptr) << screen;
        expectReaches(bg->bounds(), true, screen);
    }
    // the dress-up scene: skies are the whole backdrop, grounds run from their hills down
    auto holder = onStage("decorationHolder");
    for (int k = 1; k <= 15; ++k) {
        for (const char* cat : {"skie", "ground"}) {
            std::string name = cat + std::to_string(k);
            auto* item = holder->find(name);
            ASSERT_NE(item, nullptr) << name;
            expectReaches(item->bounds(), std::string(cat) == "skie", name);
        }
    }
}

TEST_F(ArtRules, TheFairyStaysWholeInsideEveryScreenShapeInEveryPose) {
    auto fairy = onStage("zana");
    fairy->setPosition(zana::zanaX, zana::zanaY);
    auto* anim = fairy->clip("anim");
    ASSERT_NE(anim, nullptr);
    auto* hands = anim->clip("maini");
    ASSERT_NE(hands, nullptr);
    for (auto s : kShapes) {
        Stage& stage = runtime->stage();
        stage.setDeviceSize(s.w, s.h);
        const Point topLeft = stage.deviceToStage(0, 0), bottomRight = stage.deviceToStage(s.w, s.h);
        for (int pose = 1; pose <= hands->totalFrames(); ++pose) {
            hands->gotoAndStop(pose);
            const Rect r = fairy->bounds();
            const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h) + " pose " + std::to_string(pose);
            EXPECT_GE(r.x, topLeft.x) << what;
            EXPECT_GE(r.y, topLeft.y) << what;
            EXPECT_LE(r.right(), bottomRight.x) << what;
            EXPECT_LE(r.bottom(), bottomRight.y) << what;
        }
    }
}

}  // namespace
