// The renderer's textures: shared by content, freed on the clock once off the display, bounded
// in size; plain rectangles filled; what an opaque full-screen leaf covers left out.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ContentKey.h"
#include "platform/core/Library.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"

using namespace glimmer;

namespace {

// A software renderer on a surface of its own, as headless drawing and pictures use.
struct Target {
    explicit Target(int w = 320, int h = 200, Renderer::Limits limits = {}) {
        // RGBA32 lays the bytes out as red, green, blue, alpha on any machine, which is what
        // pixel() relies on when it reads them one by one.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl, limits);
    }
    ~Target() {
        // Reset by hand, because members would otherwise go only after this body, when the SDL
        // renderer its textures belong to is already destroyed. The surface goes last, as the SDL
        // renderer draws into it.
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void draw(const Container& root) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        renderer->drawTree(root, Matrix{});
        // SDL may queue what it is told to draw; presenting carries it out, so the surface can be
        // read right after this.
        SDL_RenderPresent(sdl);
    }
    uint32_t pixel(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        // Alpha is dropped and the rest packed as 0xRRGGBB, the form the tests compare with.
        // draw() clears to black first, so a spot nothing covers reads as 0.
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<Renderer> renderer;
};

std::string fontFile() { return std::string(GLIMMER_TEST_BUILD_DIR) + "/assets/fonts/display.otf"; }

std::shared_ptr<Shape> disc(uint32_t rgb) {
    auto s = make<Shape>();
    s->beginFill(Color::rgb(rgb)).drawCircle(0, 0, 20).endFill();
    return s;
}

std::shared_ptr<TextField> label(const std::string& text) {
    TextField::Style st;
    st.font = fontFile();
    st.size = 24;
    auto t = make<TextField>(text, st);
    t->setCentred(true);
    return t;
}

// A panel as a screen builds it: new instances of the same art every time it opens.
ContainerPtr panel() {
    // Twenty leaves of only two contents. The last disc is centred at x 272 and reaches 292, so
    // none falls off the edge of a 320 wide target.
    auto p = make<Container>();
    for (int i = 0; i < 10; ++i) {
        auto d = disc(0xFF8FC8);
        d->setPosition(20 + i * 28, 40);
        p->addChild(d);
        auto t = label("Play");
        t->setPosition(20 + i * 28, 120);
        p->addChild(t);
    }
    return p;
}

}  // namespace

TEST(Render, EqualContentSharesOneTexture) {
    Runtime rt;
    Target t;
    auto root = make<Container>();
    root->addChild(panel());
    root->addChild(panel());
    t.draw(*root);
    // Twenty discs and twenty labels, one picture each.
    EXPECT_EQ(t.renderer->textureCount(), 2u);
    // Copies count what was painted in this frame, not what was made: 2 panels of 20 leaves come
    // to 40, drawn from 2 textures. Position is thus no part of what makes content equal.
    EXPECT_EQ(t.renderer->stats().copies, 40u);
    // Other content is other pixels.
    root->addChild(label("Stop"));
    t.draw(*root);
    EXPECT_EQ(t.renderer->textureCount(), 3u);
}

TEST(Render, TexturesOffTheDisplayAreFreedOnTheClockNotByDrawnFrames) {
    Runtime rt;
    Target t;
    auto root = make<Container>();
    root->addChild(disc(0x00FF00));
    auto leaving = root->add(label("Bye"));
    t.draw(*root);
    t.renderer->sweep(1000);
    ASSERT_EQ(t.renderer->textureCount(), 2u);

    // The label leaves; one frame is drawn for it and then the screen stands still.
    root->removeChild(leaving.get());
    t.draw(*root);
    t.renderer->sweep(2000);
    EXPECT_EQ(t.renderer->textureCount(), 2u) << "kept a moment, in case it comes back";
    // The wait runs from the sweep at 2000, the first after the label was gone, not from the
    // earlier one at 1000. A caller can sleep until nextSweep() and need not poll.
    EXPECT_EQ(t.renderer->nextSweep(), 2000 + Renderer::Limits{}.keepMs);
    // Sweeping at exactly the due time frees, so the limit is inclusive. After it nextSweep()
    // gives -1, meaning nothing waits to be freed.
    t.renderer->sweep(t.renderer->nextSweep());
    EXPECT_EQ(t.renderer->textureCount(), 1u) << "freed with no frame drawn since";
    EXPECT_EQ(t.renderer->nextSweep(), -1);

    // What stays on a still screen stays, however long.
    t.renderer->sweep(int64_t(10) * 3600 * 1000);
    EXPECT_EQ(t.renderer->textureCount(), 1u);
}

TEST(Render, APanelOpenedAndClosedAgainAndAgainHoldsTheCacheSteady) {
    Runtime rt;
    Target t;
    auto root = make<Container>();
    root->addChild(disc(0x3050A0));
    int64_t now = 0;
    size_t most = 0;
    // Each turn stands for one second, half with the panel shown and half without. The panel's 20
    // leaves are new objects each time, and only their equal content keeps the count from growing.
    for (int i = 0; i < 300; ++i) {
        auto p = root->add(panel());
        t.draw(*root);
        t.renderer->sweep(now += 500);
        root->removeChild(p.get());
        t.draw(*root);
        t.renderer->sweep(now += 500);
        most = std::max(most, t.renderer->textureCount());
    }
    EXPECT_LE(most, 3u);
    t.renderer->sweep(now + Renderer::Limits{}.keepMs);
    EXPECT_EQ(t.renderer->textureCount(), 1u);
}

TEST(Render, WhatIsOffTheDisplayIsBoundedBySize) {
    Runtime rt;
    Renderer::Limits small;
    small.keepMs = int64_t(1) << 40;  // never by time here
    // 61440 bytes. A circle of radius 34 needs about 68 by 68 pixels of 4 bytes, 18496, so three
    // such pictures fit and a fourth does not.
    small.idleBytes = 60 * 1024;
    Target t(320, 200, small);
    auto root = make<Container>();
    int64_t now = 0;
    for (int i = 0; i < 40; ++i) {
        // Each a new picture of about 20 KB.
        auto s = root->add(make<Shape>());
        // Colour repeats after 15 turns and radius after 7, so the pair first repeats after 105.
        // The 40 turns therefore give 40 different pictures and none is shared.
        s->beginFill(Color::rgb(0x101010 * (i % 15 + 1))).drawCircle(0, 0, 34 + i % 7).endFill();
        s->setPosition(100, 100);
        t.draw(*root);
        t.renderer->sweep(now += 10);
        root->removeChild(s.get());
    }
    // One more frame without the last shape, so that nothing is on display and the whole of
    // textureBytes() falls under the idle limit.
    t.draw(*root);
    t.renderer->sweep(now += 10);
    EXPECT_LE(t.renderer->textureBytes(), small.idleBytes);
    EXPECT_GT(t.renderer->stats().freed, 20u);
}

TEST(Render, APlainRectangleIsAFillAndCoversWhatIsBeneath) {
    Runtime rt;
    Target t(320, 200);
    auto root = make<Container>();
    auto beneath = root->add(disc(0xFF0000));
    beneath->setPosition(160, 100);
    // A backdrop far larger than the screen, as the games lay theirs.
    auto backdrop = root->add(make<Shape>());
    // It spans x from -1500 to 1700 and y from -1100 to 1300, which covers the 320 by 200 target,
    // so the red disc before it is counted as hidden and gets no texture.
    backdrop->beginFill(Color::rgb(0x2060C0)).drawRect(-1500, -1100, 3200, 2400).endFill();
    auto above = root->add(disc(0x00FF00));
    above->setPosition(40, 40);
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().fills, 1u);
    EXPECT_EQ(t.renderer->stats().hidden, 1u);
    EXPECT_EQ(t.renderer->textureCount(), 1u) << "only the disc above: no raster of the backdrop";
    EXPECT_EQ(t.pixel(160, 100), 0x2060C0u);
    EXPECT_EQ(t.pixel(40, 40), 0x00FF00u);

    // See-through, or not covering the whole screen: what is beneath shows.
    backdrop->setAlpha(0.5);
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().hidden, 0u);
    EXPECT_NE(t.pixel(160, 100), 0x2060C0u);
    backdrop->setAlpha(1);
    backdrop->setX(1600);  // its left edge at x 100
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().hidden, 0u);
    // Left of the moved edge and clear of both discs, so only the cleared background is there. The
    // red disc is painted too, but the backdrop, coming later, still lies over it at 160.
    EXPECT_EQ(t.pixel(50, 100), 0x000000u);
    EXPECT_EQ(t.pixel(160, 100), 0x2060C0u);
}

TEST(Render, ARotatedRectangleIsStillDrawn) {
    Runtime rt;
    Target t(200, 200);
    auto root = make<Container>();
    auto r = root->add(make<Shape>());
    r->beginFill(Color::rgb(0xFFFFFF)).drawRect(-40, -40, 80, 80).endFill();
    r->setPosition(100, 100);
    // Half the diagonal is 40 times the root of 2, about 56.6. The top corner thus reaches y 43.4
    // and takes in 46, while 62,62 lies 38 off on both axes: inside the upright square, outside
    // the turned one. A turned rectangle goes through a texture, not a fill.
    r->setRotation(45);
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().fills, 0u);
    EXPECT_EQ(t.renderer->stats().copies, 1u);
    EXPECT_EQ(t.pixel(100, 100), 0xFFFFFFu);
    EXPECT_EQ(t.pixel(100, 46), 0xFFFFFFu) << "a corner turned up";
    EXPECT_EQ(t.pixel(62, 62), 0x000000u) << "a corner turned away";
}

namespace {
// A picture baked at 1x and 2x: a disc, so its corners are see-through.
struct BakedDisc {
    BakedDisc() {
        // The process id in the name keeps test programs running at the same time out of each
        // other's files.
        dir = std::string(GLIMMER_TEST_BUILD_DIR) + "/render_test_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        for (int k : {1, 2}) {
            int n = 40 * k;
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                    double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
                    bool in = dx * dx + dy * dy < n * n / 4.0;
                    // The levels differ in colour, so a picture of it tells which one was drawn.
                    p[0] = k == 1 ? 255 : 0, p[1] = 0, p[2] = k == 2 ? 255 : 0, p[3] = in ? 255 : 0;
                }
            files[k - 1] = dir + (k == 1 ? "/disc.png" : "/disc@2x.png");
            EXPECT_TRUE(savePng(s, files[k - 1]));
            SDL_FreeSurface(s);
        }
    }
    // The files go with this object, so it must outlive the last decode of a picture that names
    // them; the tests declare it before the picture.
    ~BakedDisc() { std::filesystem::remove_all(dir); }
    std::string dir, files[2];
};
}  // namespace

TEST(Render, APictureDecodesOnlyTheLevelNearestItsSizeAndKeepsNoCopy) {
    Runtime rt;
    BakedDisc baked;
    auto pic = std::make_shared<Picture>(baked.files[0], baked.files[1], 40, 40);
    // The 40 unit picture has levels of 40 pixels, red, and 80, blue. At 1.317 it covers about 53
    // pixels, nearer to 40; at 1.5 it covers 60, midway, and the larger is taken. At 3 the 2x
    // level has to serve.
    struct Case {
        double scale;
        uint32_t colour;
    } cases[] = {{0.5, 0xFF0000}, {1.0, 0xFF0000}, {1.317, 0xFF0000}, {1.5, 0x0000FF}, {2.0, 0x0000FF}, {3.0, 0x0000FF}};
    for (auto& c : cases) {
        // A new target each time has no texture yet, so the picture must decode again even at a
        // level it used before. That is how the test sees that no decoded copy is kept.
        Target t(200, 200);
        auto root = make<Container>();
        auto b = root->add(make<Bitmap>(pic));
        b->setPosition(100, 100);
        b->setScale(c.scale);
        size_t before = Picture::decodeCount();
        t.draw(*root);
        EXPECT_EQ(Picture::decodeCount(), before + 1) << c.scale;
        EXPECT_EQ(t.pixel(100, 100), c.colour) << c.scale;
        t.draw(*root);
        EXPECT_EQ(Picture::decodeCount(), before + 1) << "the texture stays while shown";
    }
    // A hit test reads the mask the last decode left: no decode, and the corners stay empty.
    auto b = make<Bitmap>(pic);
    size_t before = Picture::decodeCount();
    EXPECT_TRUE(b->hitLocal(0, 0));
    // The bitmap is centred on its origin. The point -19,-19 lies inside the 40 by 40 bounds but
    // about 26.9 from the middle, past the radius of 20, so only the mask can tell that it is
    // empty.
    EXPECT_FALSE(b->hitLocal(-19, -19));
    EXPECT_EQ(Picture::decodeCount(), before);
}

TEST(Render, APictureNotYetDrawnDecodesItsSmallestLevelForAHitTest) {
    Runtime rt;
    BakedDisc baked;
    auto pic = std::make_shared<Picture>(baked.files[0], baked.files[1], 40, 40);
    auto b = make<Bitmap>(pic);
    size_t before = Picture::decodeCount();
    EXPECT_TRUE(b->hitLocal(10, 0));
    EXPECT_FALSE(b->hitLocal(19, 19));
    EXPECT_EQ(Picture::decodeCount(), before + 1);
    // A level that cannot be read is left for the other.
    auto half = std::make_shared<Picture>(baked.dir + "/missing.png", baked.files[1], 40, 40);
    Target t(100, 100);
    auto root = make<Container>();
    auto shown = root->add(make<Bitmap>(half));
    shown->setPosition(50, 50);
    // At scale 1 the 40 pixel level would be chosen, but its file does not exist; blue shows that
    // the 2x level was drawn in its place.
    t.draw(*root);
    EXPECT_EQ(t.pixel(50, 50), 0x0000FFu);
}

TEST(Render, AnOpaquePictureOverTheWholeScreenHidesWhatIsBeneathOnceDecoded) {
    Runtime rt;
    Target t(320, 200);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0x40, 0x80, 0x20, 255));
    auto pic = std::make_shared<Picture>(std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface));
    auto root = make<Container>();
    root->add(disc(0xFF0000))->setPosition(160, 100);
    root->add(make<Bitmap>(pic, false));
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().hidden, 0u) << "not known before its pixels are seen";
    // The first draw made the texture and saw that no pixel is see-through, so this one can leave
    // the disc out.
    t.draw(*root);
    EXPECT_EQ(t.renderer->stats().hidden, 1u);
    EXPECT_EQ(t.pixel(160, 100), 0x408020u);
}

namespace {
// The stage drawn twice over, into two targets of one pixel format: once with the layer cache,
// once painting everything, as a picture of the scene would.
struct Pair {
    explicit Pair(Uint32 format, int w = 400, int h = 260) {
        for (int i = 0; i < 2; ++i) {
            surface[i] = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
            sdl[i] = SDL_CreateSoftwareRenderer(surface[i]);
            renderer[i] = std::make_unique<Renderer>(sdl[i]);
        }
        // Only the first renderer keeps layers. The second is the reference and paints the whole
        // stage each time, so a stale or misplaced layer shows as a difference.
        renderer[0]->setLayerCache(true, format);
    }
    ~Pair() {
        for (int i = 0; i < 2; ++i) {
            renderer[i].reset();
            SDL_DestroyRenderer(sdl[i]);
            SDL_FreeSurface(surface[i]);
        }
    }
    void draw(Stage& stage) {
        for (int i = 0; i < 2; ++i) {
            renderer[i]->drawStage(stage);
            SDL_RenderPresent(sdl[i]);
        }
    }
    // The first pixel where the two differ, or an empty text.
    std::string difference() const {
        for (int y = 0; y < surface[0]->h; ++y) {
            auto* a = static_cast<const uint8_t*>(surface[0]->pixels) + y * surface[0]->pitch;
            auto* b = static_cast<const uint8_t*>(surface[1]->pixels) + y * surface[1]->pitch;
            // Bytes are compared over the width, not the pitch, since padding at the end of a row
            // may hold anything. The fourth byte counts too. Dividing x by 4 turns the byte back
            // into its pixel.
            for (int x = 0; x < surface[0]->w * 4; ++x)
                if (a[x] != b[x]) return "at " + std::to_string(x / 4) + "," + std::to_string(y);
        }
        return {};
    }
    const Renderer::Stats& cache() const { return renderer[0]->stats(); }
    SDL_Surface* surface[2];
    SDL_Renderer* sdl[2];
    std::unique_ptr<Renderer> renderer[2];
};

std::shared_ptr<Shape> seeThrough(uint32_t rgb, double alpha, double r) {
    auto s = make<Shape>();
    s->beginFill(Color::rgb(rgb, alpha)).drawCircle(0, 0, r).endFill();
    return s;
}
}  // namespace

TEST(Render, StillLayersComeFromTheCacheWithThePixelsOfPaintingEverything) {
    Runtime rt;
    rt.stage().setDeviceSize(400, 260);  // a border on each side of the stage
    for (Uint32 format : {Uint32(SDL_PIXELFORMAT_RGBA32), Uint32(SDL_PIXELFORMAT_RGB888)}) {
        Pair p(format);
        auto scene = rt.stage().add(make<Container>());
        auto backdrop = scene->add(make<Shape>());
        backdrop->beginFill(Color::rgb(0x7FB0E0)).drawRect(0, 0, 1280, 820).endFill();
        auto lower = scene->add(seeThrough(0xFF4080, 0.6, 180));
        lower->setPosition(400, 400);
        auto group = scene->add(make<Container>());
        auto turned = group->add(seeThrough(0x40C060, 0.7, 120));
        turned->setPosition(700, 300);
        turned->setRotation(30);
        auto sign = group->add(make<Clip>());
        Clip::Frame one, two;
        one.children.push_back(seeThrough(0xF0E040, 0.8, 90));
        two.children.push_back(seeThrough(0x8040F0, 0.5, 140));
        sign->setFrames({one, two});
        sign->setPosition(1000, 500);
        auto mover = scene->add(seeThrough(0xFFFFFF, 0.5, 60));

        // The steps build on each other: what one changes stays changed for those after it, so
        // their order matters.
        struct Step {
            const char* what;
            std::function<void()> change;
        } steps[] = {
            {"nothing but the mover", [] {}},
            {"a layer fades", [&] { lower->setAlpha(0.3); }},
            {"a layer moves", [&] { lower->setX(520); }},
            {"a layer turns inside a group", [&] { turned->setRotation(75); }},
            {"a clip goes to another frame", [&] { sign->gotoAndStop(2); }},
            {"a shape is drawn anew", [&] { backdrop->clear().beginFill(Color::rgb(0xE0A070)).drawRect(0, 0, 1280, 820).endFill(); }},
            {"a child comes in beneath", [&] { scene->addChildAt(seeThrough(0x2020FF, 0.9, 300), 1)->setPosition(640, 410); }},
            {"a group is masked", [&] {
                 auto m = make<Shape>();
                 m->beginFill(Color::rgb(0)).drawRect(500, 100, 500, 500).endFill();
                 group->setMask(m);
             }},
            {"a layer is hidden", [&] { lower->setVisible(false); }},
            {"the device screen changes", [&] { rt.stage().setDeviceSize(400, 250); }},
        };
        // 37 a frame over 10 steps of 3 frames takes the mover from 100 to 1210, so it is still
        // over the 1280 wide backdrop at the end.
        double x = 100;
        for (auto& s : steps) {
            s.change();
            // The mover keeps moving; a frame after the change the still layers are cached again.
            for (int frame = 0; frame < 3; ++frame) {
                mover->setPosition(x += 37, 200 + frame * 20);
                p.draw(rt.stage());
                EXPECT_EQ(p.difference(), "") << s.what << ", frame " << frame << ", format " << format;
            }
            // Read after the third frame. The first frame after a change may repaint layers and is
            // held only to the right pixels; by now the still ones must come from the cache again.
            EXPECT_GE(p.cache().cached, 3u) << s.what;
            EXPECT_EQ(p.cache().copies + p.cache().fills, 1u) << s.what << ": only the mover painted anew";
        }
        // The last step left the device at 400 by 250. Both the size and the stage are put back,
        // so the second format starts from the same state.
        rt.stage().setDeviceSize(400, 260);
        rt.stage().removeChildren();
    }
}

TEST(Render, AFrameWhereOnlyParticlesMovedWaitsForHalfTheRate) {
    Runtime rt;
    rt.stage().setDeviceSize(320, 205);
    Target t(320, 205);
    auto still = rt.stage().add(seeThrough(0x3050A0, 1.0, 200));
    still->setPosition(640, 410);
    auto canvas = rt.stage().add(make<Container>());
    // Marks the container's content as particles: changes confined to it may wait, while a change
    // elsewhere is drawn at once.
    canvas->setParticleCanvas(true);
    auto spark = canvas->add(seeThrough(0xFFFF00, 0.8, 20));
    auto& r = *t.renderer;
    using P = Renderer::Plan;
    EXPECT_EQ(r.planStage(rt.stage(), 0), P::Draw);
    r.drawPlanned();
    EXPECT_EQ(r.planStage(rt.stage(), 16), P::Same) << "nothing moved";

    // At 60 frames a second one frame is about 16 ms and two are 33. A spark's change 16 ms after
    // the last drawn frame waits; at 33 it is drawn. The fourth case removes the spark the third
    // put in at index 0, so the order counts.
    struct Case {
        const char* what;
        std::function<void()> change;
        int64_t after;  // ms since the last drawn frame
        Renderer::Plan plan;
    } cases[] = {
        {"a spark moves one frame on", [&] { spark->setX(spark->x() + 5); }, 16, P::Wait},
        {"a spark moves two frames on", [&] { spark->setX(spark->x() + 5); }, 33, P::Draw},
        {"a spark is born", [&] { canvas->addChildAt(seeThrough(0xFF8000, 0.8, 10), 0); }, 16, P::Wait},
        {"a spark dies", [&] { canvas->removeChildAt(0); }, 16, P::Wait},
        {"the scene moves with the sparks", [&] { spark->setX(spark->x() + 5), still->setX(still->x() + 1); }, 16, P::Draw},
        {"the canvas itself moves", [&] { canvas->setY(canvas->y() + 3); }, 16, P::Wait},
        {"something above the sparks comes", [&] { rt.stage().add(seeThrough(0x00FF00, 1.0, 30)); }, 16, P::Draw},
    };
    // The time of the last drawn frame. Each case is planned at now + after, then now moves there
    // and the frame is drawn whatever the plan was, so the next case counts from a real draw.
    int64_t now = 0;
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(r.planStage(rt.stage(), now + c.after), c.plan) << c.what;
        // Once drawn, the same frame asks for nothing.
        r.planStage(rt.stage(), now += c.after);
        r.drawPlanned();
        EXPECT_EQ(r.planStage(rt.stage(), now + 1), P::Same) << c.what;
    }
}

namespace {
// The largest difference of one channel between the two targets of a pair.
int largestDifference(const SDL_Surface* a, const SDL_Surface* b) {
    int most = 0;
    for (int y = 0; y < a->h; ++y) {
        auto* p = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        auto* q = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x) most = std::max(most, std::abs(int(p[x]) - int(q[x])));
    }
    return most;
}
}  // namespace

TEST(Render, AWholeFrameCacheRepaintsOnlyWhereTheFrameChanged) {
    Runtime rt;
    rt.stage().setDeviceSize(640, 410);  // half size: every leaf drawn at its own size
    Pair p(SDL_PIXELFORMAT_RGBA32, 640, 410);
    // Called again over the setting the pair made; the third argument asks for the whole frame to
    // be kept, not just layers.
    p.renderer[0]->setLayerCache(true, SDL_PIXELFORMAT_RGBA32, true);
    auto backdrop = rt.stage().add(make<Shape>());
    backdrop->beginFill(Color::rgb(0x7FB0E0)).drawRect(0, 0, 1280, 820).endFill();
    rt.stage().add(seeThrough(0xFF4080, 0.6, 300))->setPosition(640, 410);
    auto sparks = rt.stage().add(make<Container>());
    sparks->setParticleCanvas(true);
    auto spark = sparks->add(seeThrough(0xFFFF00, 0.9, 20));
    spark->setPosition(600, 400);
    // A still title over the sparks: painted again only where a spark passes under it.
    auto title = rt.stage().add(seeThrough(0x40C060, 0.7, 200));
    title->setPosition(640, 380);
    auto turned = rt.stage().add(seeThrough(0x8040F0, 0.5, 60));
    turned->setPosition(200, 200);
    turned->setRotation(30);

    // How the frame reaches the screen.
    enum Way { Partly, Unchanged, Straight, Rebuilt };
    // A spark of radius 20 going from 600,400 to 620,420 touches x 580 to 640 and y 380 to 440,
    // which the 80 by 80 area at 580,380 holds. The steps build on each other, and a whole repaint
    // makes the next change rebuild the cache.
    struct Step {
        const char* what;
        std::function<void()> change;
        Way way;
        Rect within;  // Partly: stage units where the change lies
    } steps[] = {
        {"a spark moves under the title", [&] { spark->setPosition(620, 420); }, Partly, {580, 380, 80, 80}},
        {"a spark is born", [&] { sparks->add(seeThrough(0xFF8000, 0.9, 10))->setPosition(900, 600); }, Partly, {885, 585, 30, 30}},
        {"a spark dies", [&] { sparks->removeChildAt(1); }, Partly, {885, 585, 30, 30}},
        {"a turned leaf turns on", [&] { turned->setRotation(60); }, Partly, {110, 110, 180, 180}},
        {"nothing changes", [] {}, Unchanged, {}},
        {"the title is masked", [&] {
             auto m = make<Shape>();
             m->beginFill(Color::rgb(0)).drawRect(440, 180, 400, 150).endFill();
             title->setMask(m);
         }, Partly, {436, 176, 408, 408}},
        {"the backdrop changes colour", [&] { backdrop->clear().beginFill(Color::rgb(0xE0A070)).drawRect(0, 0, 1280, 820).endFill(); }, Straight, {}},
        {"a spark moves after a whole repaint", [&] { spark->setPosition(640, 440); }, Rebuilt, {}},
        {"a spark moves with the cache kept again", [&] { spark->setPosition(660, 460); }, Partly, {600, 400, 100, 100}},
    };
    // Two frames before the first step, so that the cache already holds the whole frame: that step
    // expects a partial repaint and no build.
    p.draw(rt.stage());
    p.draw(rt.stage());
    for (auto& s : steps) {
        s.change();
        // cacheBuilds adds up over the renderer's life, so the step is judged by the difference,
        // while dirtyPixels, copies and fills speak of the last frame.
        uint64_t builds = p.cache().cacheBuilds;
        p.draw(rt.stage());
        // The blitters round differently on runs of other lengths: a level or two, no more.
        EXPECT_LE(largestDifference(p.surface[0], p.surface[1]), 2) << s.what;
        uint64_t dirty = p.cache().dirtyPixels, painted = p.cache().copies + p.cache().fills;
        EXPECT_EQ(p.cache().cacheBuilds - builds, s.way == Rebuilt ? 1u : 0u) << s.what;
        switch (s.way) {
            case Unchanged:
                EXPECT_EQ(dirty, 0u) << s.what;
                EXPECT_EQ(painted, 0u) << s.what;
                break;
            case Straight: EXPECT_EQ(dirty, 0u) << s.what << ": painted straight to the screen"; break;
            case Rebuilt: EXPECT_EQ(dirty, 640u * 410u) << s.what; break;
            case Partly: {
                // Half size on the device, two pixels to spare on each side.
                double most = (s.within.w / 2 + 4) * (s.within.h / 2 + 4);
                // For the first step the limit is (80 / 2 + 4) squared, 1936 pixels of the
                // screen's 262400.
                EXPECT_GT(dirty, 0u) << s.what;
                EXPECT_LE(double(dirty), most) << s.what;
                EXPECT_GT(p.cache().cached, 0u) << s.what << ": leaves away from the change are not painted";
                break;
            }
        }
    }
}

namespace {
// A square whose pixels come from a read the test finishes when it likes, as a picture's decode
// on the pool's threads does.
class SlowSquare : public Leaf {
public:
    SlowSquare(uint32_t rgb, int side) : rgb_(rgb), side_(side) {}
    Rect localBounds() const override { return {0, 0, double(side_), double(side_)}; }
    RasterRef rasterRef(double) const override {
        RasterRef r;
        r.area = {0, 0, double(side_), double(side_)};
        // Colour and side make the key, whatever the scale, so equal squares would share one
        // texture. A test that counts uploads for several squares must give them different
        // colours.
        r.key = ContentKey("slow square").add(uint64_t(rgb_)).add(side_).value();
        return r;
    }
    std::shared_ptr<SDL_Surface> rasterize(double) const override {
        // Counts the times its pixels are made, and makes them even while readDone is false: a
        // frame that is no longer held needs something to draw.
        ++rasterized;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side_, side_, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgb_ >> 16, (rgb_ >> 8) & 0xFF, rgb_ & 0xFF, 255));
        return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    }
    // Nothing is read; the call is only counted. The test sets readDone itself, so the moment the
    // pixels arrive is exact and no thread is needed.
    void readAhead(double) const override { ++readsAsked; }
    bool ready(double) const override { return readDone; }
    bool readDone = false;
    mutable int readsAsked = 0, rasterized = 0;

private:
    uint32_t rgb_;
    int side_;
};

std::vector<uint8_t> pixelsOf(const SDL_Surface* s) {
    auto* p = static_cast<const uint8_t*>(s->pixels);
    return {p, p + size_t(s->h) * size_t(s->pitch)};
}

// The stage drawn whole by a renderer of its own.
std::vector<uint8_t> drawnAtOnce(Stage& stage, int w, int h) {
    // A renderer with no past: no textures, nothing held, no frame to leave up. It makes the
    // rasters again, so counts of rasterize() must be checked before this is called.
    Target fresh(w, h);
    fresh.renderer->drawStage(stage);
    SDL_RenderPresent(fresh.sdl);
    return pixelsOf(fresh.surface);
}
}  // namespace

TEST(Render, ANewScreenWhosePixelsAreNotReadyLeavesTheLastFrameUpUntilTheyAre) {
    Runtime rt;
    rt.stage().setDeviceSize(320, 205);
    using P = Renderer::Plan;
    // Frames come 16 ms apart, so the limit of 200 is first passed at 13 times 16, 208, as 192 is
    // still short. A square ready at 48 is drawn in that same frame. With holdMs 0 there is no
    // holding, and the square is drawn though it never gets ready.
    struct Case {
        const char* what;
        int64_t holdMs;
        int readyAfterMs;  // -1: never
        P first;           // the plan of the frame the square comes in
        int64_t drawnAt;   // the first frame planned Draw, ms after the square came
    } cases[] = {
        {"not holding: drawn at once", 0, -1, P::Draw, 0},
        {"ready at once: drawn at once", 200, 0, P::Draw, 0},
        {"ready later: held until then", 200, 48, P::Hold, 48},
        {"never ready: held at most the limit", 200, -1, P::Hold, 208},
    };
    for (auto& c : cases) {
        Renderer::Limits l;
        l.holdMs = c.holdMs;
        Target t(320, 205, l);
        auto back = rt.stage().add(disc(0x3050A0));
        back->setPosition(300, 300);
        auto& r = *t.renderer;
        ASSERT_EQ(r.planStage(rt.stage(), 0), P::Draw) << c.what;
        r.drawPlanned();
        auto square = rt.stage().add(make<SlowSquare>(0xFF8000, 80));
        square->setPosition(500, 200);
        square->readDone = c.readyAfterMs == 0;
        uint64_t uploads = r.stats().uploads;
        int64_t drawnAt = -1;
        for (int64_t ms = 0; ms <= 400 && drawnAt < 0; ms += 16) {
            square->readDone = c.readyAfterMs >= 0 && ms >= c.readyAfterMs;
            // The square's first frame is planned at 16, so ms counts from its coming and not from
            // the start.
            P plan = r.planStage(rt.stage(), 16 + ms);
            if (ms == 0) {
                EXPECT_EQ(plan, c.first) << c.what;
            }
            EXPECT_GE(square->readsAsked, 1) << "its read starts with the frame it comes in: " << c.what;
            if (plan == P::Hold) {
                EXPECT_EQ(r.stats().uploads, uploads) << "nothing made before its pixels are there: " << c.what;
                continue;
            }
            ASSERT_EQ(plan, P::Draw) << c.what;
            drawnAt = ms;
            r.drawPlanned();
            SDL_RenderPresent(t.sdl);
        }
        EXPECT_EQ(drawnAt, c.drawnAt) << c.what;
        EXPECT_EQ(r.stats().uploads, uploads + 1) << c.what;
        // Checked before the comparison below, which draws the stage with a second renderer and so
        // makes the raster once more.
        EXPECT_EQ(square->rasterized, 1) << "made once, ahead or in the frame: " << c.what;
        EXPECT_EQ(pixelsOf(t.surface), drawnAtOnce(rt.stage(), 320, 205)) << c.what;
        rt.stage().removeChildren();
    }
}

TEST(Render, AHeldFrameMakesItsNewTexturesAFewAtATime) {
    Runtime rt;
    rt.stage().setDeviceSize(320, 205);
    Renderer::Limits l;
    l.holdMs = 1000;
    l.readyPixels = 40 * 40;  // one square's worth a frame
    Target t(320, 205, l);
    auto& r = *t.renderer;
    using P = Renderer::Plan;
    rt.stage().add(disc(0x3050A0));
    ASSERT_EQ(r.planStage(rt.stage(), 0), P::Draw);
    r.drawPlanned();
    std::vector<std::shared_ptr<SlowSquare>> squares;
    // 0x30 apart in colour, so the three have different keys and need a texture each. They are
    // ready from the start; only the pixel budget of a frame, 1600, makes them wait.
    for (uint32_t i = 0; i < 3; ++i) {
        auto s = rt.stage().add(make<SlowSquare>(0x204000 + i * 0x30, 40));
        s->setPosition(100 + i * 200, 300);
        s->readDone = true;
        squares.push_back(s);
    }
    const uint64_t uploads = r.stats().uploads;
    // One a frame while others wait; the frame that makes the last is drawn.
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        // Planning makes the textures itself, before anything is drawn: uploads goes up by one in
        // a held frame too. The third plan makes the last one, so it says Draw.
        EXPECT_EQ(r.planStage(rt.stage(), int64_t(frame) * 16), frame < 3 ? P::Hold : P::Draw) << frame;
        EXPECT_EQ(r.stats().uploads, uploads + frame) << frame;
        // A sweep between held frames meets textures that have not been shown yet, and these must
        // not pass for idle ones.
        r.sweep(int64_t(frame) * 16);
    }
    EXPECT_EQ(r.textureCount(), 4u) << "what is made ahead stays for the frame that shows it";
    r.drawPlanned();
    SDL_RenderPresent(t.sdl);
    EXPECT_EQ(r.stats().uploads, uploads + 3);
    for (auto& s : squares) EXPECT_EQ(s->rasterized, 1);
    EXPECT_EQ(pixelsOf(t.surface), drawnAtOnce(rt.stage(), 320, 205));
}
