// Straight alpha, edge bleed and the picture options, on tiny images and SVG documents.
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

#include "BakeFixture.h"

namespace glimmer::bake {
namespace {

using testing::svg;

// Channels are held as int so that a failure message prints them as numbers; a uint8_t would be
// streamed as a character.
struct Px {
    int r, g, b, a;
};

Px px(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance covers the colour alone and alpha must match exactly. Where alpha may vary too, a
// test checks it apart with EXPECT_NEAR and passes the measured alpha in as the wanted one.
void expectNear(Px got, Px want, int tol, const std::string& what) {
    EXPECT_LE(std::abs(got.r - want.r), tol) << what << " red " << got.r << " vs " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), tol) << what << " green " << got.g << " vs " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), tol) << what << " blue " << got.b << " vs " << want.b;
    EXPECT_EQ(got.a, want.a) << what << " alpha";
}

// Each argument must be in 0 to 255, as nothing is masked and a larger value would spill into the
// channel above. Half-transparent red, argb(128, 128, 0, 0), gives 0x80800000.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

TEST(StraightAlpha, PremultipliedWordsBecomeStraightColour) {
    struct Case {
        uint32_t word;
        Px want;
    } cases[] = {
        {argb(128, 128, 0, 0), {255, 0, 0, 128}},     // half-transparent pure red
        {argb(128, 64, 32, 0), {128, 64, 0, 128}},
        {argb(255, 10, 20, 30), {10, 20, 30, 255}},   // opaque pixels are untouched
        {argb(1, 1, 0, 1), {255, 0, 255, 1}},
        {argb(0, 0, 0, 0), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The word is handed over as its bytes in memory. On a little-endian machine they run
        // blue, green, red, alpha, while an Image keeps red first, so the channels are reordered
        // as well.
        Image img = fromPremultiplied(reinterpret_cast<const uint8_t*>(&c.word), 1, 1, 4);
        expectNear(px(img, 0, 0), c.want, 0, "word " + std::to_string(c.word));
    }
}

TEST(StraightAlpha, HalfTransparentSvgEdgeKeepsItsColour) {
    // A red square whose right edge ends halfway through a pixel column.
    Svg doc(svg(8, 8, R"(<rect x="0" y="0" width="4.5" height="8" fill="#FF0000"/>)"));
    Image img = doc.render(8, 8, {0, 0, 8, 8}, 1.0);
    // Column 4 spans x from 4 to 5 and the square stops at 4.5, so half of it is covered and alpha
    // is about 127.5. The premultiplied red is then also about 128, and has to come back as 255.
    const Px edge = px(img, 4, 4);
    EXPECT_NEAR(edge.a, 128, 2);
    expectNear(edge, {255, 0, 0, edge.a}, 1, "edge pixel");
    // Whole transparency in the SVG keeps its colour too.
    Svg faint(svg(4, 4, R"(<rect width="4" height="4" fill="#3366CC" fill-opacity="0.25"/>)"));
    Image f = faint.render(4, 4, {0, 0, 4, 4}, 1.0);
    EXPECT_NEAR(px(f, 1, 1).a, 64, 1);
    // Low alpha leaves few colour steps, hence the wider tolerance. At alpha 64 the red 51 is
    // stored as 51 * 64 / 255 = 12.8, so 13, which comes back as about 52.
    expectNear(px(f, 1, 1), {0x33, 0x66, 0xCC, px(f, 1, 1).a}, 3, "faint fill");
}

// Colour moves outwards by one pixel for each layer, and alpha stays 0 all the way. The wanted
// value is chosen by kBleedLayers, so the test still holds if that constant changes.
TEST(Bleed, TransparentPixelsTakeTheirNeighboursColourAndStayTransparent) {
    Image img(4, 1);
    uint8_t* red = img.at(0, 0);
    red[0] = 255;
    red[3] = 255;
    bleed(img);
    for (int x = 1; x < 4; ++x) {
        const Px want = x <= kBleedLayers ? Px{255, 0, 0, 0} : Px{0, 0, 0, 0};
        expectNear(px(img, x, 0), want, 0, "pixel " + std::to_string(x));
    }
    expectNear(px(img, 0, 0), {255, 0, 0, 255}, 0, "source pixel");
}

TEST(Bleed, ReachesAFixedDistanceFromTheVisiblePart) {
    // The width leaves three pixels past the last one the bleed can reach, so the first of them
    // can be checked inside the image.
    Image img(kBleedLayers + 4, 1);
    img.at(0, 0)[1] = 255;
    img.at(0, 0)[3] = 255;
    bleed(img);
    EXPECT_EQ(img.at(kBleedLayers, 0)[1], 255);
    EXPECT_EQ(img.at(kBleedLayers + 1, 0)[1], 0) << "farther pixels are never sampled";
}

TEST(Bleed, NeighboursWeighByTheirAlpha) {
    // Between an opaque red pixel and a nearly invisible blue one: red wins by its weight.
    Image img(3, 1);
    uint8_t* p = img.at(0, 0);
    p[0] = 255, p[3] = 255;
    p = img.at(2, 0);
    p[2] = 255, p[3] = 1;
    bleed(img);
    const Px mid = px(img, 1, 0);
    EXPECT_EQ(mid.a, 0);
    // Each neighbour counts by its alpha: red is (255 * 255 + 0 * 1) / (255 + 1), about 254.
    EXPECT_EQ(mid.r, 254);  // 255 * 255/256
    // Blue is 255 * 1 / 256, just under 1, so this value also depends on rounding to the nearest
    // number instead of cutting off.
    EXPECT_EQ(mid.b, 1);
    expectNear(px(img, 2, 0), {0, 0, 255, 1}, 0, "visible pixels are never changed");
}

TEST(Bleed, RenderedSpriteHasNoDarkFringe) {
    Svg doc(svg(16, 16, R"(<circle cx="8" cy="8" r="4" fill="#FF0000"/>)"));
    Image img = doc.render(16, 16, {0, 0, 16, 16}, 1.0);
    // The untouched copy decides which pixels count as visible, so the choice of pixels to check
    // does not depend on the bleed under test.
    const Image drawn = img;
    bleed(img);
    // Linear filtering blends a visible pixel with its neighbours, diagonals included: each of
    // those is red, whatever its alpha.
    auto nextToVisible = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < 16 && y + dy < 16 && drawn.at(x + dx, y + dy)[3] > 0) return true;
        return false;
    };
    int reached = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!nextToVisible(x, y)) continue;
            ++reached;
            expectNear(px(img, x, y), {255, 0, 0, px(img, x, y).a}, 1, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    // Guards against a loop that checks next to nothing. The circle alone covers about 50 pixels
    // (pi * 16), and the ring around it adds more.
    EXPECT_GT(reached, 50);
    EXPECT_EQ(px(img, 0, 0).a, 0);
}

// With no visible pixel there is no colour to spread and the sum of the weights is 0, so the bleed
// must leave the zeros alone.
TEST(Bleed, EmptyImageStaysEmpty) {
    Image img(3, 3);
    bleed(img);
    for (auto v : img.rgba) EXPECT_EQ(v, 0);
}

// Angles wrap: -120 is the same turn as 240, and 480 is 120. A grey has no hue to turn. For orange
// the largest and smallest channels stay 255 and 0, so the middle between them, the lightness, is
// kept.
TEST(HueRotation, TurnsColoursAroundTheWheelAndLeavesGreys) {
    struct Case {
        Px in;
        double degrees;
        Px want;
    } cases[] = {
        {{255, 0, 0, 255}, 120, {0, 255, 0, 255}},
        {{255, 0, 0, 255}, 240, {0, 0, 255, 255}},
        {{255, 0, 0, 255}, -120, {0, 0, 255, 255}},
        {{255, 0, 0, 200}, 480, {0, 255, 0, 200}},     // alpha kept, full turns ignored
        {{0x55, 0xAC, 0xEE, 255}, 360, {0x55, 0xAC, 0xEE, 255}},
        {{128, 128, 128, 255}, 150, {128, 128, 128, 255}},
        {{255, 128, 0, 255}, 180, {0, 128, 255, 255}},  // orange to azure, lightness kept
    };
    for (const auto& c : cases) {
        Image img(1, 1);
        uint8_t* p = img.at(0, 0);
        p[0] = uint8_t(c.in.r), p[1] = uint8_t(c.in.g), p[2] = uint8_t(c.in.b), p[3] = uint8_t(c.in.a);
        rotateHue(img, c.degrees);
        expectNear(px(img, 0, 0), c.want, 1, "turn " + std::to_string(c.degrees));
    }
}

TEST(Tint, EveryPixelTakesTheColourAndKeepsItsAlpha) {
    Svg doc(svg(12, 12, R"(<rect width="6" height="12" fill="#FF0000"/><circle cx="9" cy="6" r="2.5" fill="#00FF00" fill-opacity="0.5"/>)"));
    Image plain = doc.render(12, 12, {0, 0, 12, 12}, 2.0);
    Image tinted = plain;
    applyTint(tinted, 0x6B5B95);
    // The limits come from the rendered image and not from the 12 passed to render.
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const Px t = px(tinted, x, y);
            EXPECT_EQ(t.a, px(plain, x, y).a);
            // The tint replaces the colour outright, so red, green and half-transparent pixels end
            // up with the same RGB. Pixels with alpha 0 have only their alpha checked.
            if (t.a > 0) expectNear(t, {0x6B, 0x5B, 0x95, t.a}, 0, "tinted pixel");
        }
}

// A solid hit shape: holes and bays between painted pixels fill, what lies outside the picture's
// extent along both its row and its column stays empty.
TEST(SolidHitShape, FillsHolesAndBaysAndNothingOutside) {
    struct Case {
        const char* what;
        const char* shape;  // 20 x 20 units, drawn in one colour
        int x, y;           // a pixel unpainted before
        bool filled;
    };
    // Being enclosed along one line is enough. At (10, 15) the arch has a leg on each side in the
    // row, though the column is open below, so it fills. At (14, 6) the L has paint only to the
    // left in the row and only below in the column, so it stays empty.
    const Case cases[] = {
        {"a ring's middle", R"(<circle cx="10" cy="10" r="6" fill="none" stroke="#C03020" stroke-width="2"/>)", 10, 10, true},
        {"beside a ring", R"(<circle cx="10" cy="10" r="6" fill="none" stroke="#C03020" stroke-width="2"/>)", 1, 1, false},
        {"an arch open below", R"(<path d="M2 18 V4 H18 V18 H14 V8 H6 V18 Z" fill="#C03020"/>)", 10, 15, true},
        {"the outer corner of an L", R"(<path d="M2 2 H6 V14 H18 V18 H2 Z" fill="#C03020"/>)", 14, 6, false},
        {"past the end of a bar", R"(<rect x="2" y="8" width="10" height="4" fill="#C03020"/>)", 16, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Svg doc(svg(20, 20, c.shape));
        Image img = doc.render(20, 20, {0, 0, 20, 20}, 1.0);
        // Painted means an alpha of at least kHitAlpha, so a fainter pixel still counts as a hole.
        ASSERT_LT(px(img, c.x, c.y).a, int(kHitAlpha)) << "the case must start unpainted";
        const Image before = img;
        fillHoles(img);
        // A filled pixel becomes fully opaque and takes the drawing's colour, not just a mark in
        // its alpha.
        if (c.filled) expectNear(px(img, c.x, c.y), {0xC0, 0x30, 0x20, 255}, 2, "filled pixel");
        else EXPECT_EQ(px(img, c.x, c.y).a, px(before, c.x, c.y).a);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (px(before, x, y).a >= int(kHitAlpha)) {
                    ASSERT_EQ(px(img, x, y).a, px(before, x, y).a) << "painted pixels stay as they were";
                }
    }
}

TEST(Bounds, FindTheVisiblePart) {
    Image img(10, 8);
    int x0, y0, x1, y1;
    // An image with nothing visible gives false. The four corners are uninitialised at this point,
    // so they may be read only after a true result.
    EXPECT_FALSE(opaqueBounds(img, x0, y0, x1, y1));
    img.at(2, 3)[3] = 1;
    img.at(6, 5)[3] = 255;
    ASSERT_TRUE(opaqueBounds(img, x0, y0, x1, y1));
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(y0, 3);
    // The far edges are exclusive: the last visible column is 6, so x1 is 7 and the width is x1 -
    // x0 = 5. An alpha of 1 already counts as visible.
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(y1, 6);
}

TEST(Svg, SizeComesFromWidthHeightOrViewBox) {
    double w = 0, h = 0;
    ASSERT_TRUE(Svg(svg(30, 12, "")).intrinsicSize(w, h));
    EXPECT_DOUBLE_EQ(w, 30);
    EXPECT_DOUBLE_EQ(h, 12);
    // With no width or height in the document, the size is taken from the last two numbers of the
    // viewBox.
    ASSERT_TRUE(Svg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"/>)").intrinsicSize(w, h));
    EXPECT_DOUBLE_EQ(w, 36);
    EXPECT_DOUBLE_EQ(h, 36);
    EXPECT_THROW(Svg("<svg this is not xml"), std::runtime_error);
}

TEST(Png, RoundTripKeepsStraightColourOfTransparentPixels) {
    // The colour bled under see-through pixels is what filtering at a sprite's edge reads.
    struct Format {
        const char* ext;
        void (*write)(const Image&, const std::filesystem::path&);
        Image (*read)(const std::filesystem::path&);
    } formats[] = {{".png", writePng, readPng}, {".webp", writeWebp, readWebp}};
    for (const Format& f : formats) {
        // The process id keeps test runs at the same time from overwriting each other's file, and
        // the extension keeps the two formats apart.
        const auto path = std::filesystem::temp_directory_path() /
                          ("glimmer-bake-roundtrip-" + std::to_string(getpid()) + f.ext);
        Image img(3, 2);
        // Six pixels of four bytes. The first and fifth have a colour under alpha 0, and the
        // fourth has one under alpha 1; a writer that premultiplied or dropped hidden colour would
        // lose them.
        const uint8_t values[] = {255, 0, 0, 0, 0, 255, 0, 128, 1, 2, 3, 255, 9, 8, 7, 1, 200, 100, 50, 0, 0, 0, 0, 0};
        std::copy(std::begin(values), std::end(values), img.rgba.begin());
        f.write(img, path);
        Image back = f.read(path);
        std::filesystem::remove(path);
        EXPECT_EQ(back.width, 3) << f.ext;
        EXPECT_EQ(back.height, 2) << f.ext;
        // The comparison is exact, byte for byte, so the WebP path has to be lossless too.
        EXPECT_EQ(back.rgba, img.rgba) << f.ext;
    }
}

}  // namespace
}  // namespace glimmer::bake
