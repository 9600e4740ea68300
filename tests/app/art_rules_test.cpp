// Rules the art keeps on every screen shape, measured on the baked library: backgrounds reach past
// the stage far enough that no screen shows a bare band, the fairy stays whole where the game
// stands her, and a finger picks a picture up anywhere inside its outline.
#include "AppFixture.h"
#include "game/zana.h"
#include "platform/core/Stage.h"

using namespace testing_app;

namespace {

struct ScreenShape {
    int w, h;
};
// a 16:10 desktop, 16:9, a 4:3 tablet and a 19.5:9 phone
constexpr ScreenShape kShapes[] = {{1280, 820}, {1920, 1080}, {2048, 1536}, {2340, 1080}};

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

// A thick outline would close the holes of e, a, o, P and g: only the letters' outsides are
// outlined, so a hole shows what lies behind the text.
TEST_F(ArtRules, AnOutlinedLetterKeepsItsHoleOpen) {
    TextField::Style style;
    style.size = 120;
    style.color = Color::rgb(0xFFFFFF);
    style.outline = 12;
    style.outlineColor = Color::rgb(0xF0509A);
    for (const char* letter : {"o", "e", "P"}) {
        TextField plain(letter, [&] { auto s = style; s.outline = 0; return s; }());
        TextField outlined(letter, style);
        Raster a = plain.raster(1.0), b = outlined.raster(1.0);
        ASSERT_TRUE(a.surface && b.surface) << letter;
        auto alpha = [](const Raster& r, int x, int y) {
            return static_cast<const uint8_t*>(r.surface->pixels)[y * r.surface->pitch + x * 4 + 3];
        };
        // the hole: on the row 40 % down the plain letter's ink (through the bowl of P and the
        // eye of e), the first clear pixel between its left and right ink
        const int w = a.surface->w, h = a.surface->h;
        int top = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (alpha(a, x, y) >= 128) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << letter << ": nothing drawn";
        const int row = top + (bottom - top) * 2 / 5;
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x)
            if (alpha(a, x, row) >= 128) {
                if (left < 0) left = x;
                right = x;
            }
        int hole = -1;
        for (int x = left + 1; x < right && hole < 0; ++x)
            if (alpha(a, x, row) == 0) hole = x;
        ASSERT_GE(hole, 0) << letter << ": no hole found in the plain letter";
        // the outlined raster has the letter `outline` pixels further in on each side
        const int off = (b.surface->w - w) / 2, offY = (b.surface->h - h) / 2;
        EXPECT_EQ(alpha(b, hole + off, row + offY), 0) << letter << ": the outline fills its hole";
        EXPECT_GT(alpha(b, off / 2, row + offY), 0) << letter << ": no outline outside";
    }
}

// A press in the unpainted middle of a picture (a ring's hole, a shoe's arch, the air between
// a drop and its puddle) picks the picture up, through the stage's own hit test; a press beside
// the outline does not.
TEST_F(ArtRules, APressInsideAPicturesOutlinePicksItUp) {
    struct Case {
        const char* symbol;
        Point at;     // from the picture's centre
        bool inside;  // within the outline
    };
    const Case cases[] = {
        {"shapesElem6", {0, 33}, true},    // the ring's hole
        {"shapesElem3", {-30, 40}, true},  // the shoe's arch
        {"shapesElem22", {0, 5}, true},    // between the drop and the puddle
        {"shapesShadow6", {0, 33}, true},  // a shadow takes drops in its hole too
        {"shapesElem3", {50, -50}, false}, // above the shoe's toe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        runtime->stage().removeChildren();
        ClipPtr pic = onStage(c.symbol);
        pic->setPosition(kCentreX, kCentreY);
        if (auto* bg = pic->child("elemBg")) bg->setVisible(false);
        const Point p{kCentreX + c.at.x, kCentreY + c.at.y};
        DisplayObject* seen = pic->child("elem") ? pic->child("elem") : pic->child("shadow");
        ASSERT_NE(seen, nullptr);
        ASSERT_FALSE(seen->hitTestPoint(p.x, p.y, true)) << "the case is a press on no paint";
        EXPECT_EQ(runtime->stage().hitTarget(p.x, p.y) == pic.get(), c.inside);
    }
}

}  // namespace
