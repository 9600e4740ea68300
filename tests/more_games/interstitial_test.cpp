// The interstitial against the suite's loopback server: its document and pictures are real
// HTTP answers, its taps go through the stage's hit test, and its time is the runtime's.
#include "more_games/Interstitial.h"

#include <cmath>
#include <map>

#include "AppFixture.h"
#include "more_games/APKManager.h"
#include "more_games/CrossPromotion.h"
#include "more_games/FakeLoader.h"
#include "more_games/TrackManager.h"
#include "more_games/support/NetFixture.h"
#include "more_games/support/RecordingGate.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppRegistry.h"
#include "platform/services/Files.h"

namespace {

// Gives a PNG of one opaque colour. Because the alpha is 255 everywhere, transparent pixels found
// later must come from the interstitial itself. The size is computed in size_t so that large sides
// do not overflow an int.
std::string png(int w, int h, uint32_t rgb) {
    std::vector<uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(rgb >> 16);
        px[i + 1] = uint8_t(rgb >> 8);
        px[i + 2] = uint8_t(rgb);
        px[i + 3] = 255;
    }
    std::vector<uint8_t> out;
    // A function that returns a value cannot use the ASSERT macros, so a failed encoding is
    // reported here and the test goes on.
    EXPECT_EQ(glimmer::encodePng(px.data(), w, h, w * 4, true, out), "");
    return {out.begin(), out.end()};
}

// One banner of the landscape section. The texts go into the XML as they are, so they must not
// contain characters that need escaping there, such as an ampersand or a quote.
struct Ad {
    std::string file;  // served under /img/ unless empty (then nothing answers)
    std::string apk;
    std::string link;
};

// Runs an interstitial inside a real facade. A test serves its pictures first and then calls
// start, which writes the document, connects and lets the loading finish. After that it looks at
// the recorded events, the analytics hits, the gate and the server's requests.
class InterstitialTest : public NetFixture {
protected:
    InterstitialTest() {
        // The interstitial takes art such as the close button from the library, so it is set
        // before a facade is made.
        rt.setLibrary(testing_app::bakedLibrary());
        PromoServices::get().apps = &apps;
        PromoServices::get().gate = gate;
        // The tracker belongs to whoever asked the factory for it, and hits merely watches it. The
        // pointer is null until a tracker has been made.
        TrackManager::setTrackerFactory([this] {
            auto a = std::make_unique<glimmer::RecordingAnalytics>();
            hits = a.get();
            return a;
        });
    }
    ~InterstitialTest() override {
        // The facade goes first, while the registry and the gate still exist. The factory captures
        // this fixture, so it must not stay installed after it.
        promo.reset();
        TrackManager::setTrackerFactory(nullptr);
    }

    // A document whose landscape section holds `ads` and whose portrait section holds one
    // picture of its own; the facade is made, started and connected.
    void start(const std::vector<Ad>& ads, double w = 1280, double h = 820) {
        std::string xml = "<moregames><interstitial>";
        for (const Ad& a : ads)
            xml += "<banner image=\"" + server.url("/img/" + a.file) + "\" apk=\"" + a.apk + "\" link=\"" + a.link + "\"/>";
        xml += "</interstitial><interstitial_portrait><banner image=\"" + server.url("/img/portrait-2.png") +
               "\" apk=\"com.quillonmedia.tall\"/></interstitial_portrait></moregames>";
        server.serve("/cfg.xml", 200, xml, "text/xml");
        server.serve("/img/portrait-2.png", 200, png(500, 900, 0x3366CC), "image/png");
        promo = std::make_unique<CrossPromotion>(&rt.stage(), "glimmerdell", server.url("/cfg.xml"));
        // Shares the ownership, so the interstitial can still be looked at after the facade is
        // reset.
        ad = promo->interstitial;
        // The number after the @ is how many pictures had been requested when the event came,
        // which shows at what point of the loading it was sent. The listeners are attached before
        // connecting, so no event is missed.
        ad->attachEvent(CrossPromotion::EVENT_AVAILABLE, [this](glimmer::Event&) { events.push_back("available@" + std::to_string(fetchedPictures())); });
        ad->attachEvent(CrossPromotion::EVENT_LOADED, [this](glimmer::Event&) { events.push_back("loaded"); });
        ad->attachEvent(CrossPromotion::EVENT_CLOSE, [this](glimmer::Event&) { events.push_back("close"); });
        setNet(true);
        promo->preloadInterstitial(w, h);
        // One second is enough for the document and the pictures of these tests, which are fetched
        // one after another.
        run(1000);
    }
    std::size_t fetchedPictures() const {
        std::size_t n = 0;
        // rfind with position 0 is a test for the prefix. Requests that failed are counted as
        // well.
        for (auto& r : server.requests()) n += r.path.rfind("/img/", 0) == 0;
        return n;
    }
    // Valid once start has made a tracker. An entry is the action and the label with a space
    // between them; a missing label counts as empty.
    std::vector<std::string> interstitialHits() const {
        std::vector<std::string> out;
        for (auto& h : hits->hits())
            if (h.category == "interstitial") out.push_back(h.action + " " + h.label.value_or(""));
        return out;
    }
    // A finger down and up at a stage point, a frame apart.
    void tapAt(glimmer::Point p) {
        rt.stage().pointerDown(0, p.x, p.y);
        frame();
        rt.stage().pointerUp(0, p.x, p.y);
        frame();
    }
    glimmer::Point pictureCentre() const {
        return ad->container->localToGlobal({ad->baseWidth / 2, ad->baseHeight / 2});
    }

    // One app is installed from the start; its picture is the one to be passed over.
    glimmer::RecordingAppRegistry apps{{"com.quillonmedia.pony"}};
    std::shared_ptr<RecordingGate> gate = std::make_shared<RecordingGate>();
    glimmer::RecordingAnalytics* hits = nullptr;
    std::unique_ptr<CrossPromotion> promo;
    std::shared_ptr<Interstitial> ad;
    std::vector<std::string> events;
};

TEST_F(InterstitialTest, TheFrameFollowsTheBoxAndIsNeverEnlarged) {
    struct Case {
        double w, h;
        bool portrait;
        double frameW, frameH, scale;
    };
    // For 800 by 480 the 900 by 500 frame shrinks to 720 by 400, which leaves 40 on all four
    // sides. A box taller than wide swaps the frame's sides, and a large box keeps the scale at 1.
    const Case cases[] = {
        {1458, 820, false, 900, 500, 1},
        {820, 1458, true, 500, 900, 1},
        {800, 480, false, 900, 500, 0.8},
        {480, 800, true, 500, 900, 0.8},
        {2340, 1080, false, 900, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        auto one = glimmer::make<Interstitial>();
        // No address and no network are needed: the layout is done inside preload, so it can be
        // checked without running a frame.
        one->preload(c.w, c.h);
        EXPECT_EQ(one->portrait, c.portrait);
        EXPECT_EQ(one->baseWidth, c.frameW);
        EXPECT_EQ(one->baseHeight, c.frameH);
        EXPECT_DOUBLE_EQ(one->baseScale, c.scale);
        EXPECT_DOUBLE_EQ(one->container->scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(one->container->x(), (c.w - c.frameW * c.scale) / 2);
        EXPECT_DOUBLE_EQ(one->container->y(), (c.h - c.frameH * c.scale) / 2);
        const glimmer::Rect dim = one->overlay->bounds(one.get());
        EXPECT_DOUBLE_EQ(dim.w, c.w);
        EXPECT_DOUBLE_EQ(dim.h, c.h);
        EXPECT_EQ(one->getChildIndex(one->overlay.get()), 0) << "the backdrop is the lowest child";
        one->destroy();
    }
    EXPECT_EQ(traced("#CrossPromotion# Game sizes-> width:800 x height:480 >> ratio to scale MG:0.8 ...... Is portrait:false").size(), 1u);
}

TEST_F(InterstitialTest, PicturesComeOneAfterAnotherAndAFailedOneIsSkipped) {
    server.serve("/img/castle-1.5.png", 200, png(900, 500, 0xCC3366), "image/png");
    server.serve("/img/garbage.png", 200, "not a picture at all", "image/png");
    server.serve("/img/meadow.png", 200, png(900, 500, 0x33CC66), "image/png");
    // One pixel above the limit in width and a single row high, so it is refused for its side and
    // not for its amount of data.
    server.serve("/img/huge.png", 200, png(Interstitial::MAX_PICTURE_SIDE + 1, 1, 0x33CC66), "image/png");
    start({{"castle-1.5.png", "com.quillonmedia.castle", "market://details?id=com.quillonmedia.castle"},
           {"missing.png", "com.quillonmedia.gone", ""},
           {"garbage.png", "com.quillonmedia.garbage", ""},
           {"meadow.png", "com.quillonmedia.meadow", ""},
           {"huge.png", "com.quillonmedia.huge", ""}});
    ASSERT_EQ(ad->length(), 5u);
    EXPECT_TRUE(ad->isReady());
    // The first picture alone makes the interstitial ready, so it can be shown while the rest is
    // loading. The loaded event comes after the last picture even though that one fails.
    EXPECT_EQ(events, (std::vector<std::string>{"available@1", "loaded"})) << "ready at the first, loaded after the last";
    std::vector<std::string> order;
    for (auto& r : server.requests()) order.push_back(r.path);
    // A picture is requested when the one before it is done, and a failure does not end the row.
    EXPECT_EQ(order, (std::vector<std::string>{"/cfg.xml", "/img/castle-1.5.png", "/img/missing.png", "/img/garbage.png",
                                               "/img/meadow.png", "/img/huge.png"}));
    EXPECT_TRUE(ad->adList[0].bitmap && ad->adList[3].bitmap);
    EXPECT_FALSE(ad->adList[1].bitmap) << "404";
    EXPECT_FALSE(ad->adList[2].bitmap) << "does not decode";
    EXPECT_FALSE(ad->adList[4].bitmap) << "too large";
    const glimmer::Picture& first = *ad->adList[0].bitmap;
    // The served picture was opaque throughout, so the rounding was cut in after decoding.
    EXPECT_EQ(first.alphaAt(1, 1), 0) << "the frame's rounded corner";
    EXPECT_EQ(first.alphaAt(898, 498), 0);
    EXPECT_EQ(first.alphaAt(450, 250), 255);
    EXPECT_EQ(first.alphaAt(1, 250), 255) << "straight edges stay";
    // The search includes its starting index: from 1 it passes the missing and the broken picture
    // and stops at 3.
    EXPECT_EQ(ad->findValid(1), 3u);
    EXPECT_EQ(ad->findValid(4), 0u) << "from the last, wrapping to the first";
    EXPECT_EQ(ad->findValid(9), 0u) << "past the end starts at the first";
    EXPECT_EQ(ad->container->scaleX(), 0) << "closed until shown";
    // Until shown, the container waits at the lower edge of the 820-high box with no size.
    EXPECT_EQ(ad->container->y(), 820);
    run(200000);
    EXPECT_EQ(fetchedPictures(), 5u) << "each picture is fetched once";
}

TEST_F(InterstitialTest, NothingToShowClosesAndNeverBecomesReady) {
    struct Case {
        const char* what;
        std::vector<Ad> ads;
        std::vector<std::string> events;
        const char* line;
    };
    // Without pictures there is no pass to finish, so just the close event comes. When the
    // pictures fail, the pass does end, so loaded comes before close. A null line means there is
    // no trace text to check.
    const Case cases[] = {
        {"no pictures", {}, {"close"}, "#CrossPromotion# There is no interstitial avaiable"},
        {"every picture fails", {{"a.png", "", ""}, {"b.png", "", ""}}, {"loaded", "close"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        glimmer::Trace::get().clearHistory();
        start(c.ads);
        EXPECT_FALSE(ad->isReady());
        EXPECT_EQ(events, c.events);
        if (c.line) {
            EXPECT_EQ(traced(c.line).size(), 1u);
        }
        EXPECT_FALSE(ad->show(&rt.stage(), 0));
        EXPECT_EQ(traced("#CrossPromotion# Interstitials not ready").size(), 1u);
        // start makes a new facade for the next case, so the old one goes first and then the
        // static controllers it used.
        promo.reset();
        Z_AdvancedNetworkController::reset();
        Z_NetworkController::unlink();
    }
}

TEST_F(InterstitialTest, AnInstalledAppsPictureIsSkippedForTheNextValidOne) {
    for (const char* f : {"a.png", "b.png", "c.png"}) server.serve(std::string("/img/") + f, 200, png(900, 500, 0x999999), "image/png");
    start({{"a.png", "com.quillonmedia.a", ""}, {"b.png", "com.quillonmedia.pony", ""}, {"c.png", "", ""}});
    ASSERT_TRUE(ad->isReady());
    struct Case {
        unsigned from, shown;
    };
    // Index 1 belongs to the installed app, so the search moves on to 2. Index 7 is past the end
    // and starts at the first.
    for (const Case c : {Case{1, 2}, Case{0, 0}, Case{2, 2}, Case{7, 0}}) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(promo->showInterstitial(&rt.stage(), c.from));
        EXPECT_TRUE(ad->isActive());
        EXPECT_EQ(ad->lastIndex, c.shown);
        EXPECT_EQ(ad->parent(), &rt.stage());
        run(600);
        EXPECT_DOUBLE_EQ(ad->container->scaleX(), 1);
        EXPECT_NEAR(ad->overlay->alpha(), 0.8, 1e-3);
        promo->closeInterstitial();
        // Closing is animated: the interstitial leaves its parent when the animation is over, not
        // at the call.
        run(300);
        EXPECT_FALSE(ad->isActive());
        EXPECT_EQ(ad->parent(), nullptr);
    }
    // Two of the four cases end at index 2: the one passed over from 1 and the one asked for
    // directly.
    EXPECT_EQ(traced("#CrossPromotion# Openning interstitial:>2").size(), 2u);
    // Every valid one belongs to an installed app now.
    apps = glimmer::RecordingAppRegistry({"com.quillonmedia.a", "com.quillonmedia.pony", ""});
    // The manager is made anew over the changed registry, so the answers about installed apps come
    // from the new list.
    CrossPromotion::apk = std::make_unique<APKManager>(&apps);
    // Losing its picture makes the third entry invalid too, so the search has nowhere left to
    // stop.
    ad->adList[2].bitmap.reset();
    events.clear();
    EXPECT_FALSE(ad->show(&rt.stage(), 0));
    EXPECT_EQ(traced("#CrossPromotion# No valid interstitial").size(), 1u);
    // A refused show still sends the close event, so a caller waiting for the end is not left
    // hanging.
    run(300);
    EXPECT_EQ(events, std::vector<std::string>{"close"});
}

TEST_F(InterstitialTest, ShowRWithOnePictureAlwaysPicksTheFirst) {
    server.serve("/img/only.png", 200, png(900, 500, 0x123456), "image/png");
    start({{"only.png", "com.quillonmedia.only", ""}});
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // The product wraps at 64 bits, and the odd factor keeps the 40 seeds different from one
        // another.
        rt.effects().reseed(seed * 0x9E3779B97F4A7C15ull);
        // An index that cannot be picked, so that the 0 below must have been written by this showR
        // and is not left from the turn before.
        ad->lastIndex = 99;
        ASSERT_TRUE(ad->showR(&rt.stage()));
        EXPECT_EQ(ad->lastIndex, 0u) << seed;
        ad->close();
        run(300);
    }
}

TEST_F(InterstitialTest, ShowRDrawsEveryPositionFromTheEffectsStream) {
    for (const char* f : {"a.png", "b.png", "c.png"}) server.serve(std::string("/img/") + f, 200, png(900, 500, 0x999999), "image/png");
    start({{"a.png", "", ""}, {"b.png", "", ""}, {"c.png", "", ""}});
    // A copy of the game's generator in its present state. If showR drew from that generator even
    // once, the next bits of the two would differ at the end.
    const glimmer::Random game = rt.random();
    std::map<unsigned, int> seen;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(ad->showR(&rt.stage()));
        ++seen[ad->lastIndex];
        ad->close();
        run(300);
    }
    // Sixty even draws would miss one of three positions less than once in a billion runs.
    EXPECT_EQ(seen.size(), 3u);
    glimmer::Random untouched = game;
    EXPECT_EQ(rt.random().nextBits(), untouched.nextBits()) << "the game's deals are untouched";
}

TEST_F(InterstitialTest, ATapOnThePictureAsksTheGateThenCloses) {
    server.serve("/img/castle-2.png", 200, png(900, 500, 0xCC3366), "image/png");
    server.serve("/img/web.png", 200, png(900, 500, 0x3366CC), "image/png");
    start({{"castle-2.png", "com.quillonmedia.castle", "market://details?id=com.quillonmedia.castle"},
           {"web.png", "", "https://quillon.example/"}});
    struct Case {
        unsigned at;
        const char* link;
        std::vector<std::string> hits;
    };
    // The name castle-2.png gives the suffix "-2" in both reports, while web.png has no version
    // and gives none. The second entry reports its view but not its tap.
    const Case cases[] = {
        {0, "market://details?id=com.quillonmedia.castle",
         {"com.quillonmedia.castle/view/interstitial-2 From:glimmerdell",
          "com.quillonmedia.castle/click/interstitial-2 From:glimmerdell"}},
        {1, "https://quillon.example/", {"/view/interstitial From:glimmerdell"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The recorders live as long as the fixture, so what the case before left behind has to
        // go.
        hits->clear();
        gate->asked.clear();
        gate->opened.clear();
        events.clear();
        ASSERT_TRUE(ad->show(&rt.stage(), c.at));
        // The picture has to reach its full size before the tap, or the point may miss it.
        run(600);
        tapAt(pictureCentre());
        EXPECT_EQ(gate->asked, std::vector<std::string>{c.link});
        EXPECT_TRUE(gate->opened.empty()) << "nothing opens before the adult answers";
        // A refusal opens nothing, and the interstitial closes all the same.
        gate->answer(false);
        EXPECT_TRUE(gate->opened.empty());
        run(300);
        EXPECT_EQ(events, std::vector<std::string>{"close"});
        EXPECT_EQ(ad->parent(), nullptr);
        EXPECT_EQ(interstitialHits(), c.hits) << "a picture without a package id is tapped without a report";
    }
    // A passed gate opens the link.
    ASSERT_TRUE(ad->show(&rt.stage(), 0));
    run(600);
    tapAt(pictureCentre());
    gate->answer(true);
    // The list was emptied in the last case and stayed empty, so this one entry comes from the
    // passed gate.
    EXPECT_EQ(gate->opened, std::vector<std::string>{"market://details?id=com.quillonmedia.castle"});
}

TEST_F(InterstitialTest, TheCloseButtonClosesWithoutALink) {
    server.serve("/img/a.png", 200, png(900, 500, 0x999999), "image/png");
    start({{"a.png", "com.quillonmedia.a", "market://details?id=com.quillonmedia.a"}});
    ASSERT_TRUE(ad->show(&rt.stage(), 0));
    run(600);
    // Without art the button would have no area, and the tap would say nothing about closing.
    ASSERT_GT(ad->closeButton->width(), 0) << "the close button's art";
    const glimmer::Rect b = ad->closeButton->bounds();
    // The bounds are taken in stage units, as the pointer is, so their middle can be tapped
    // directly.
    tapAt({b.x + b.w / 2, b.y + b.h / 2});
    run(300);
    EXPECT_TRUE(gate->asked.empty());
    EXPECT_EQ(events.back(), "close");
    EXPECT_FALSE(ad->isActive());
}

TEST_F(InterstitialTest, PreloadWithShowOpensItselfOnceWhenThePassEnds) {
    server.serve("/img/a.png", 200, png(900, 500, 0x999999), "image/png");
    server.serve("/cfg.xml", 200,
                 "<r><interstitial><banner image=\"" + server.url("/img/a.png") + "\"/></interstitial></r>", "text/xml");
    setNet(true);
    CrossPromotion p(&rt.stage(), "glimmerdell", server.url("/cfg.xml"));
    // A container other than the stage shows that the interstitial opens in the parent it was
    // given.
    auto parent = glimmer::make<glimmer::Container>();
    rt.stage().addChild(parent);
    p.preloadInterstitial(1280, 820, true, parent.get(), 0);
    run(1000);
    EXPECT_EQ(p.interstitial->parent(), parent.get());
    EXPECT_TRUE(p.interstitial->isActive());
    p.closeInterstitial();
    run(300);
    // The same request again, with everything loaded already: it must neither open the
    // interstitial a second time nor fetch the document again.
    p.preloadInterstitial(1280, 820, true, parent.get(), 0);
    run(5000);
    EXPECT_EQ(p.interstitial->parent(), nullptr) << "opened once";
    EXPECT_EQ(server.count("/cfg.xml"), 1u);
}

TEST_F(InterstitialTest, TheLoadingScreenComesOnceAndASecondCallEndsAtOnce) {
    server.serve("/img/a.png", 200, png(900, 500, 0x999999), "image/png");
    start({{"a.png", "com.quillonmedia.a", ""}});
    ASSERT_TRUE(ad->isReady());
    int ends = 0;
    // The last argument is the loading time in seconds; the callback is to run once, when the
    // whole sequence is over.
    promo->fakeLoaderInterstitial(&rt.stage(), [&] { ++ends; }, 2);
    ASSERT_TRUE(promo->fake_loader->isShowing());
    ASSERT_TRUE(promo->fake_loader->overlay);
    EXPECT_TRUE(promo->fake_loader->loader_class->parent() != nullptr);
    EXPECT_TRUE(promo->has_faked);

    int second = 0;
    promo->fakeLoaderInterstitial(&rt.stage(), [&] { ++second; }, 2);
    EXPECT_EQ(second, 1) << "at once";
    EXPECT_TRUE(promo->fake_loader->isShowing()) << "the first screen runs on";

    // At 1900 ms the two seconds are not over, so the interstitial is still away; the next 200 ms
    // pass the limit.
    run(1900);
    EXPECT_EQ(ad->parent(), nullptr);
    run(200);
    EXPECT_FALSE(promo->fake_loader->isShowing());
    EXPECT_FALSE(promo->fake_loader->overlay) << "gone without a fade";
    EXPECT_EQ(ad->parent(), &rt.stage()) << "a random picture after the loading time";
    EXPECT_EQ(ends, 0) << "the end waits for the interstitial's closing";
    ad->close();
    run(300);
    EXPECT_EQ(ends, 1);
    // Another close must not run the callback again, so it has to be dropped after its first use.
    ad->close();
    run(300);
    EXPECT_EQ(ends, 1) << "once";
}

TEST_F(InterstitialTest, TheLoadingScreenEndsAtOnceWhenNothingIsReady) {
    start({});
    int ends = 0;
    promo->fakeLoaderInterstitial(&rt.stage(), [&] { ++ends; }, 1);
    // At 900 ms the one second is still running, and at 1100 ms it is over. With no interstitial
    // to wait for, the callback runs as the loading screen ends.
    run(900);
    EXPECT_EQ(ends, 0);
    run(200);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ad->parent(), nullptr);
}

TEST_F(InterstitialTest, DestroyDropsItsWaitingWork) {
    server.serve("/img/a.png", 200, png(900, 500, 0x999999), "image/png");
    server.serve("/cfg.xml", 200,
                 "<r><interstitial><banner image=\"" + server.url("/img/a.png") + "\"/></interstitial></r>", "text/xml");
    setNet(false);
    CrossPromotion p(&rt.stage(), "glimmerdell", server.url("/cfg.xml"));
    // Offline, this leaves a request waiting for the connection. Destroying the interstitial has
    // to withdraw it, or the setNet below would send it.
    p.preloadInterstitial(1280, 820);
    p.destoryInterstitial();
    setNet(true);
    run(2000);
    EXPECT_EQ(server.count("/cfg.xml"), 0u);
    // The object still exists in the facade and can be asked, but it holds no children and never
    // becomes ready.
    EXPECT_FALSE(p.interstitial->isReady());
    EXPECT_EQ(p.interstitial->numChildren(), 0);
}

}  // namespace
