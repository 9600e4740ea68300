/*
 * Checks that pictures decoded ahead on worker threads give the same pixels and hit mask as plain
 * decodes, and that the pool lets go of what nobody takes. Pictures, the stage walk and the
 * renderer all ask the one shared pool, while the tests of the byte cap, the time limit and
 * shutdown build pools of their own. A decode waits in the pool, counted in its ready bytes, until
 * someone takes it. Tests that leave decodes or workers behind stop the shared pool at the end,
 * because others expect its ready bytes to be zero.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/base/Trace.h"
#include "platform/core/Bitmap.h"
#include "platform/core/DecodePool.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"

using namespace glimmer;
namespace fs = std::filesystem;

namespace {

// Baked-looking files: a disc of side n whose colour and edge vary with the seed, so no two
// files give the same pixels.
struct Files {
    fs::path dir;
    Files() {
        // The counter separates folders within one process and the process id separates test runs
        // going on at the same time.
        static int n = 0;
        dir = fs::temp_directory_path() / ("glimmer-decode-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir);
    }
    ~Files() { fs::remove_all(dir); }
    std::string disc(const std::string& name, int n, int seed) const {
        // RGBA32 means the bytes lie in memory as red, green, blue, alpha on either byte order,
        // which the writes to p[0] to p[3] rely on.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                // Squared distance from the centre, scaled so that 1.0 is the circle touching the
                // sides. For n = 40 the pixel at x = 39, y = 19 has dx = 19.5 and dy = -0.5, so r2
                // is about 0.951 and its alpha is 62. The factor 1275 makes the edge start at 255
                // where r2 is 0.8 and fall to 0 at 1.0.
                double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0, r2 = (dx * dx + dy * dy) * 4 / (double(n) * n);
                p[0] = uint8_t(x * 7 + seed), p[1] = uint8_t(y * 3 + seed * 5), p[2] = uint8_t(seed * 11);
                // A soft edge: masks of different levels differ in their grey cells.
                p[3] = r2 < 0.8 ? 255 : r2 < 1.0 ? uint8_t((1.0 - r2) * 1275) : 0;
            }
        std::string file = (dir / name).string();
        EXPECT_TRUE(savePng(s, file));
        SDL_FreeSurface(s);
        return file;
    }
};

// Rows are compared one by one because two surfaces may pad their rows differently. The length of
// w * 4 holds for formats of four bytes a pixel, and a missing surface equals nothing, not even
// another missing one.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
            return false;
    return true;
}

// Samples the middle of each cell in the picture's own size, not the file's. A 40 by 40 picture
// gives 1600 values whichever level made its mask, so masks of two levels can be compared
// directly.
std::vector<int> maskOf(const Picture& p) {
    std::vector<int> out;
    for (double y = 0.5; y < p.height(); y += 1.0)
        for (double x = 0.5; x < p.width(); x += 1.0) out.push_back(p.alphaAt(x, y));
    return out;
}

// Reads the kept trace history, so a test must turn that on and clear it first to count only its
// own reports.
std::vector<std::string> cannotLoad() {
    std::vector<std::string> out;
    for (auto& r : Trace::get().history())
        if (r.value("kind", "") == "trace" && r.value("text", "").find("cannot load") != std::string::npos)
            out.push_back(r.value("text", ""));
    return out;
}

// A single worker takes the files in the order asked, which gives the cap test a definite oldest
// decode. The default cap is 64 MiB, far more than these small discs need.
DecodePool::Config oneThread(size_t cap = size_t(64) << 20) {
    DecodePool::Config c;
    c.threads = 1;
    c.byteCap = cap;
    return c;
}

}  // namespace

TEST(DecodePool, APrefetchedLevelGivesThePixelsAndMaskOfAPlainDecode) {
    Files f;
    std::string one = f.disc("a.png", 40, 1), two = f.disc("a@2x.png", 80, 2);
    // Ready and waiting, or still being read when the frame asks: the same either way.
    for (bool waited : {true, false})
        for (int level : {0, 1}) {
            // A second picture of the same files, decoded without the pool, is the measure for the
            // fetched one.
            auto plain = std::make_shared<Picture>(one, two, 40, 40);
            auto plainPixels = plain->pixels(level);
            ASSERT_TRUE(plainPixels);
            auto fetched = std::make_shared<Picture>(one, two, 40, 40);
            fetched->prefetch(level);
            EXPECT_TRUE(fetched->asked(level));
            if (waited) {
                DecodePool::shared().waitIdle();
                EXPECT_GT(DecodePool::shared().readyBytes(), 0u) << "decoded ahead";
            }
            // The count goes up when a picture takes its pixels, not when a worker finishes. In
            // the waited round the decode is already done here, yet the count still rises by one
            // below.
            size_t before = Picture::decodeCount();
            auto got = fetched->pixels(level);
            EXPECT_EQ(Picture::decodeCount(), before + 1);
            EXPECT_EQ(DecodePool::shared().readyBytes(), 0u) << "taken, nothing left behind";
            EXPECT_TRUE(samePixels(got.get(), plainPixels.get())) << level << waited;
            EXPECT_EQ(fetched->opaque(), plain->opaque());
            EXPECT_EQ(maskOf(*fetched), maskOf(*plain)) << level << waited;
            // The decode is handed out once: the next one reads the file again.
            EXPECT_TRUE(samePixels(fetched->pixels(level).get(), plainPixels.get()));
            EXPECT_EQ(Picture::decodeCount(), before + 2);
        }
}

TEST(DecodePool, AHitTestBeforeTheFirstDrawTakesTheMaskOfTheLevelOnItsWay) {
    Files f;
    std::string one = f.disc("b.png", 40, 3), two = f.disc("b@2x.png", 80, 4);
    auto drawnFirst = std::make_shared<Picture>(one, two, 40, 40);
    // Drawing the 2x level first makes the mask from that level, which is the result the
    // prefetched picture has to match.
    ASSERT_TRUE(drawnFirst->pixels(1));
    auto fetched = std::make_shared<Picture>(one, two, 40, 40);
    fetched->prefetch(1);
    size_t before = Picture::decodeCount();
    // As if it had been drawn first: no smaller level read for the mask, and its own pixels wait.
    EXPECT_EQ(maskOf(*fetched), maskOf(*drawnFirst));
    // The hit test borrowed only the mask. The pixels were not taken, so the count stands still
    // and the decode stays in the pool for the draw.
    EXPECT_EQ(Picture::decodeCount(), before);
    EXPECT_GT(DecodePool::shared().readyBytes(), 0u);
    EXPECT_TRUE(fetched->pixels(1));
    EXPECT_EQ(DecodePool::shared().readyBytes(), 0u);
    // Nothing on its way: the smallest level makes the mask, as before.
    auto plain = std::make_shared<Picture>(one, two, 40, 40);
    auto smallFirst = std::make_shared<Picture>(one, two, 40, 40);
    ASSERT_TRUE(smallFirst->pixels(0));
    EXPECT_EQ(maskOf(*plain), maskOf(*smallFirst));
    EXPECT_NE(maskOf(*plain), maskOf(*drawnFirst)) << "the two levels' masks must differ for this to tell";
}

TEST(DecodePool, TheStagesPicturesAreAskedForAtTheLevelsDrawnAndNothingUnseen) {
    Files f;
    std::string one = f.disc("s.png", 40, 6), two = f.disc("s@2x.png", 80, 7);
    Runtime rt;
    rt.stage().setDeviceSize(1280, 820);  // the stage at 1:1
    struct Case {
        const char* what;
        double scale, alpha;
        bool visible, inHiddenParent;
        int asked;  // the level asked for, -1 none
    } cases[] = {{"drawn at 1x", 1.0, 1.0, true, false, 0},     {"drawn at 2x", 2.0, 1.0, true, false, 1},
                 {"hidden", 1.0, 1.0, false, false, -1},        {"clear", 1.0, 0.0, true, false, -1},
                 {"under a hidden parent", 2.0, 1.0, true, true, -1}};
    // Holds the pictures so that they can be asked about after the walk, in the same order as the
    // cases.
    std::vector<PicturePtr> pics;
    for (auto& c : cases) {
        auto pic = std::make_shared<Picture>(one, two, 40, 40);
        pics.push_back(pic);
        auto b = make<Bitmap>(pic);
        b->setScale(c.scale);
        b->setAlpha(c.alpha);
        // Put on the stage hidden, so that only the walk asks for it.
        b->setVisible(false);
        if (c.inHiddenParent) {
            auto parent = make<Container>();
            parent->setVisible(false);
            parent->addChild(b);
            rt.stage().addChild(parent);
            // The bitmap's own flag is on here and only its parent hides it, so the walk must
            // respect hidden ancestors as well.
            b->setVisible(true);
        } else {
            rt.stage().addChild(b);
            b->setVisible(c.visible);
        }
        // Makes sure that building the scene asked for nothing, or the checks after the walk would
        // prove nothing about it.
        ASSERT_FALSE(pic->asked(0) || pic->asked(1)) << c.what;
    }
    prefetchPictures(rt.stage());
    for (size_t i = 0; i < pics.size(); ++i) {
        EXPECT_EQ(pics[i]->asked(0), cases[i].asked == 0) << cases[i].what;
        EXPECT_EQ(pics[i]->asked(1), cases[i].asked == 1) << cases[i].what;
    }
    DecodePool::shared().waitIdle();
    // The 1x pixels take 6400 bytes and the 2x pixels 25600. Each decode adds a mask of 1600
    // bytes, one per cell of the 40 by 40 picture even at 2x, which makes 35200.
    EXPECT_EQ(DecodePool::shared().readyBytes(), 40 * 40 * 4 + 80 * 80 * 4 + 2 * 40 * 40u) << "one decode of each level";
    // These decodes are not taken by anyone, so the pool is stopped to keep them out of later
    // tests' byte counts.
    DecodePool::stopShared();
}

TEST(DecodePool, APictureIsReadAheadWhenItComesOnTheDisplayAndAgainOnlyOnceItsTextureIsGone) {
    Files f;
    std::string one = f.disc("l.png", 40, 12), two = f.disc("l@2x.png", 80, 13);
    Runtime rt;
    rt.stage().setDeviceSize(1280, 820);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 820, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    {
        // The renderer lives in an inner block so that it is gone, with its textures, before the
        // SDL renderer and the target surface are destroyed below.
        Renderer r(sdl);
        auto pic = std::make_shared<Picture>(one, two, 40, 40);
        auto shown = rt.stage().add(make<Bitmap>(pic));
        shown->setPosition(200, 200);
        int64_t now = 0;
        // Laid out, not yet drawn: its decode is under way.
        r.planStage(rt.stage(), now);
        EXPECT_TRUE(pic->asked(0));
        DecodePool::shared().waitIdle();
        EXPECT_TRUE(pic->ready(0));
        EXPECT_GT(DecodePool::shared().readyBytes(), 0u);
        // Read after the wait, so the rise by one below comes from the drawing taking the decode.
        size_t before = Picture::decodeCount();
        r.drawPlanned();
        EXPECT_EQ(Picture::decodeCount(), before + 1);
        EXPECT_EQ(DecodePool::shared().readyBytes(), 0u) << "the frame took the decode made ahead";
        // Frame after frame on the display, changed or not: its texture is up, nothing is read.
        for (int i = 0; i < 30; ++i) {
            // The position alternates between 200 and 201. The first round leaves it where it was,
            // and the later ones move it by a pixel.
            shown->setX(200 + i % 2);
            if (r.planStage(rt.stage(), now += 16) == Renderer::Plan::Draw) r.drawPlanned();
            r.sweep(now);
        }
        // A decode wrongly asked for could still be running and not yet show in the ready bytes,
        // so the workers must finish before the check.
        DecodePool::shared().waitIdle();
        EXPECT_EQ(DecodePool::shared().readyBytes(), 0u);
        EXPECT_EQ(Picture::decodeCount(), before + 1);
        // Off the display until its texture is freed, then back: read ahead again.
        shown->setVisible(false);
        r.planStage(rt.stage(), now += 16);
        r.drawPlanned();
        r.sweep(now);
        // Moves the clock on by the renderer's own keep time, so the texture unused since it was
        // hidden is old enough to be freed.
        r.sweep(now += Renderer::Limits{}.keepMs);
        // The rest depends on the texture being gone: with it still up, showing the bitmap again
        // would read nothing.
        ASSERT_EQ(r.textureCount(), 0u);
        shown->setVisible(true);
        r.planStage(rt.stage(), now += 16);
        DecodePool::shared().waitIdle();
        EXPECT_GT(DecodePool::shared().readyBytes(), 0u);
        r.drawPlanned();
        EXPECT_EQ(DecodePool::shared().readyBytes(), 0u);
        EXPECT_EQ(Picture::decodeCount(), before + 2);
        rt.stage().removeChildren();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    DecodePool::stopShared();
}

TEST(DecodePool, AFileThatDoesNotReadIsReportedOnceAndNotChosenAgain) {
    Files f;
    std::string two = f.disc("c@2x.png", 80, 5), missing = (f.dir / "c.png").string();
    Trace::get().setKeepHistory(true);
    Trace::get().clearHistory();
    auto pic = std::make_shared<Picture>(missing, two, 40, 40);
    // The missing file has not been tried yet, so the 1x level is still the choice for this size.
    EXPECT_EQ(pic->levelFor(1.0), 0);
    pic->prefetch(0);
    DecodePool::shared().waitIdle();
    EXPECT_FALSE(pic->pixels(0));
    EXPECT_FALSE(pic->pixels(0));
    // Asking again after the failure must neither bring pixels nor add a second report.
    pic->prefetch(0);
    EXPECT_FALSE(pic->pixels(0));
    auto said = cannotLoad();
    // Stops if the count is wrong, because the next line reads the first report.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(missing), std::string::npos) << said[0];
    // The other level stands in: chosen for every size, its key the one drawn, its mask the hit test's.
    EXPECT_EQ(pic->levelFor(1.0), 1);
    EXPECT_EQ(pic->levelFor(0.25), 1);
    // A zero key marks the level that could not be read, and the other level has a key of its own.
    EXPECT_EQ(pic->key(0), 0u);
    EXPECT_NE(pic->key(1), 0u);
    EXPECT_TRUE(pic->valid());
    // The point is the middle of the disc, where the 2x file is fully opaque.
    EXPECT_EQ(pic->alphaAt(20, 20), 255);
    EXPECT_EQ(cannotLoad().size(), 1u);
    Trace::get().clearHistory();
}

TEST(DecodePool, DecodesNotTakenAreDroppedPastTheByteCapOldestFirst) {
    Files f;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) files.push_back(f.disc("d" + std::to_string(i) + ".png", 64, 10 + i));
    // One decode is 16384 bytes and its mask 4096, together 20480. The cap is then 40960, which
    // two decodes fill exactly, so four decodes must lose the first two.
    size_t one = 64 * 64 * 4;
    // Room for two decodes and their masks, not three.
    DecodePool pool(oneThread(one * 2 + 64 * 64 * 2));
    for (auto& file : files) pool.prefetch(file, 64, 64);
    pool.waitIdle();
    EXPECT_LE(pool.readyBytes(), one * 2 + 64 * 64 * 2);
    EXPECT_EQ(pool.dropped(), 2u);
    EXPECT_FALSE(pool.take(files[0], 64, 64));
    EXPECT_FALSE(pool.take(files[1], 64, 64));
    // The newest is taken before the older survivor, which shows that decodes can be taken in
    // another order than they were asked for.
    auto kept = pool.take(files[3], 64, 64);
    ASSERT_TRUE(kept && kept->surface);
    EXPECT_TRUE(samePixels(kept->surface.get(), decodePicture(files[3], 64, 64, false).surface.get()));
    EXPECT_TRUE(pool.take(files[2], 64, 64));
    EXPECT_EQ(pool.readyBytes(), 0u);
}

TEST(DecodePool, DecodesNotTakenSoonAreDropped) {
    Files f;
    std::string a = f.disc("e.png", 32, 20), b = f.disc("f.png", 32, 21);
    // Atomic because the pool's worker may read the clock while the test moves it. It is declared
    // before the pool, whose clock refers to it, and so outlives it.
    std::atomic<int64_t> now{1000};
    DecodePool::Config c = oneThread();
    c.keepMs = 500;
    c.clock = [&] { return now.load(); };
    DecodePool pool(c);
    pool.prefetch(a, 32, 32);
    pool.prefetch(b, 32, 32);
    pool.waitIdle();
    // Both decodes were made at time 1000. At 1499 they are 499 ms old and still kept; one more
    // millisecond reaches the limit of 500 and drops the one not yet taken.
    now += 499;
    EXPECT_TRUE(pool.take(a, 32, 32)) << "still in time";
    now += 1;
    EXPECT_FALSE(pool.take(b, 32, 32));
    // Only b counts as dropped, since a was taken in time.
    EXPECT_EQ(pool.dropped(), 1u);
    EXPECT_EQ(pool.readyBytes(), 0u);
    // Asked again, it is read again.
    pool.prefetch(b, 32, 32);
    pool.waitIdle();
    EXPECT_TRUE(pool.take(b, 32, 32));
}

TEST(DecodePool, LeavingWithDecodesUnderWayIsClean) {
    Files f;
    std::vector<std::string> files;
    // Many large files for three workers, so that the pool is likely to be destroyed with work
    // still waiting.
    for (int i = 0; i < 24; ++i) files.push_back(f.disc("g" + std::to_string(i) + ".png", 256, 30 + i));
    {
        DecodePool::Config c;
        c.threads = 3;
        DecodePool pool(c);
        for (auto& file : files) pool.prefetch(file, 256, 256);
        // Either answer is right here. A decode already begun is waited for and must have its
        // surface, while an empty result leaves the reading to the caller.
        auto first = pool.take(files[0], 256, 256);
        EXPECT_TRUE(!first || first->surface) << "waited for, or read by the caller";
    }
    // The process's pool ends the same way and starts again on the next ask.
    for (auto& file : files) DecodePool::shared().prefetch(file, 256, 256);
    DecodePool::stopShared();
    // Asking after the stop must start new workers, and this file must be decoded afresh whatever
    // became of the first request for it.
    DecodePool::shared().prefetch(files[5], 256, 256);
    DecodePool::shared().waitIdle();
    auto again = DecodePool::shared().take(files[5], 256, 256);
    ASSERT_TRUE(again && again->surface);
    EXPECT_EQ(again->surface->w, 256);
    DecodePool::stopShared();
}
