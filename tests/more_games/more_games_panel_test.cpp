/*
 * Drives the cross-promotion panel from end to end against a local HTTP server: layout, scrolling,
 * banners, the parental gate, reports and teardown. Tests mostly get their panel from ready() or
 * one of its variants, which preloads offline, switches the net on and runs frames until the panel
 * says it is ready; open() then shows it and tapAt() feeds touches to the stage. Results are read
 * from recorders for analytics, opened addresses and app launches, and from the trace history.
 * Tests move time on with frame(), run() and rt.advance(), so the order of these calls decides
 * what has happened by each check.
 */
#include <cmath>

#include "AppFixture.h"
#include "more_games/CrossPromotion.h"
#include "more_games/GameBox.h"
#include "more_games/MoreGames.h"
#include "more_games/TrackManager.h"
#include "more_games/Z_Banner.h"
#include "more_games/Z_SlideList.h"
#include "more_games/support/NetFixture.h"
#include "more_games/support/PromoSample.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppRegistry.h"
#include "platform/services/Url.h"
#include "screens/parentalGate.h"

using glimmer::Point;
using glimmer::Rect;

namespace {
// The fixture's registry reports these two as installed. In the sample they are document entries 2
// and 6, which the tests find again as boxes 7 and 8.
const char* const kInstalled[] = {"com.quillonmedia.petalgarden", "com.quillonmedia.butterfly"};

// A document of the sample's pictures with `games` game entries and `banners` banner entries.
std::string smallDocument(const glimmer::testing::TestHttpServer& server, int games, int banners) {
    std::string d = "<r><banner_config>";
    // Entries of one kind share a picture and differ in link and apk, so banner 0 turns up in the
    // reports as com.b0.
    for (int i = 0; i < banners; ++i)
        d += "<banner image=\"" + server.url("/banner-moonbeam-2.0.png") + "\" link=\"market://details?id=b" +
             std::to_string(i) + "\" apk=\"com.b" + std::to_string(i) + "\"/>";
    d += "</banner_config><more_games>";
    for (int i = 0; i < games; ++i)
        d += "<game name=\"Game " + std::to_string(i) + "\" image=\"" + server.url("/moonbeam.png") +
             "\" link=\"market://details?id=g" + std::to_string(i) + "\" apk=\"com.g" + std::to_string(i) + "\"/>";
    return d + "</more_games></r>";
}
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_NEAR(got.w, want.w, 1e-6);
    EXPECT_NEAR(got.h, want.h, 1e-6);
}
}  // namespace

// Puts recorders in place of the services through which the panel leaves the app, so a test can
// count store pages, launches and reports. The URL and app recorders are members lent by address,
// so they have to outlive the facade that uses them.
class Panel : public NetFixture {
protected:
    Panel() {
        rt.setLibrary(testing_app::bakedLibrary());
        // The tracker belongs to whoever calls the factory; recorder is only a view into it and
        // follows the latest tracker made. It stays null until a tracker is first asked for, which
        // reports() allows for.
        TrackManager::setTrackerFactory([this] {
            auto a = std::make_unique<glimmer::RecordingAnalytics>();
            recorder = a.get();
            return a;
        });
        auto& s = PromoServices::get();
        s.gate = gate;
        s.urls = &urls;
        s.apps = &apps;
        promo_sample::serve(server);
    }
    ~Panel() override {
        // promo is declared before urls and apps, and members are destroyed in reverse order, so
        // without this reset the facade would outlive the objects it was lent. The factory goes
        // next because its lambda holds this fixture's address.
        promo.reset();
        TrackManager::setTrackerFactory(nullptr);
    }

    // The facade on `url`, started at that size, connected and run until its panel is ready.
    MoreGames& ready(const std::string& url, double w = 1280, double h = 820) {
        promo = std::make_unique<CrossPromotion>(&rt.stage(), "glimmerdell", url);
        promo->preloadMoreGames(w, h);
        setNet(true);
        // The bound of 300 frames turns a panel that never gets ready into a failed check instead
        // of an endless loop.
        for (int i = 0; i < 300 && !promo->moreGames->isReady(); ++i) frame();
        EXPECT_TRUE(promo->moreGames->isReady());
        return *promo->moreGames;
    }
    MoreGames& readySample() { return ready(server.url(promo_sample::kDocumentPath)); }
    // Width decides the scale here: 1280 / 983 = 1.302 against 1200 / 631 = 1.902, which leaves
    // the panel taller in its own units than at the usual 820.
    MoreGames& readySmall(int games, int banners) {
        server.serve("/small.xml", 200, smallDocument(server, games, banners), "text/xml");
        // A tall box: one row of boxes is less than a screenful.
        return ready(server.url("/small.xml"), 1280, 1200);
    }
    void open(MoreGames& panel) {
        // A failed ASSERT in a helper leaves only the helper, so the test itself would go on.
        ASSERT_TRUE(panel.showMoreGames(&rt.stage()));
        run(600);
    }

    // Asking is not free: the frame it runs moves the panel's clock too. Hits are copied out in
    // the order they were recorded, and before any tracker exists the list is empty.
    std::vector<glimmer::RecordingAnalytics::Hit> reports(const std::string& category) {
        frame();  // hits leave once a frame
        std::vector<glimmer::RecordingAnalytics::Hit> out;
        if (recorder)
            for (auto& h : recorder->hits())
                if (h.category == category) out.push_back(h);
        return out;
    }
    std::vector<std::string> actions(const std::string& category, const std::string& containing) {
        std::vector<std::string> out;
        for (auto& h : reports(category))
            if (h.action.find(containing) != std::string::npos) out.push_back(h.action);
        return out;
    }

    // The box's row at the top of the grid's window.
    void bringIntoView(MoreGames& panel, const GameBox& box) {
        // Scrolling makes the container's y negative. A box in the second row, at y 350, gives
        // -(350 - 30) = -320; a row near the end is held at topY, the furthest the list can
        // scroll.
        panel.slideList->container->setY(std::max(panel.slideList->topY, -(box.y() - 30)));
    }
    // Taps reported by the panel, box or banner.
    std::vector<std::string> clicks() {
        // Box taps are listed first, then banner taps, not in order of time.
        auto out = actions("panel-more-games-icon", "/click/");
        for (auto& a : actions("panel-more-games-banner", "/click/")) out.push_back(a);
        return out;
    }
    Point centre(const glimmer::DisplayObject& o) {
        Rect b = o.bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // A finger goes down once the screen takes touches again (the gate holds them a moment).
    void press(Point p) {
        while (rt.stage().touchesHeld()) frame();
        rt.stage().pointerDown(0, p.x, p.y);
        frame();
    }
    // A finger down and up on the spot, a frame after each.
    void tapAt(Point p) {
        press(p);
        rt.stage().pointerUp(0, p.x, p.y);
        frame();
    }
    // Each opening of the gate leaves a trace entry with the name of its right button. Later
    // entries overwrite earlier ones, so the result belongs to the latest opening, and it is empty
    // if the gate never opened.
    std::string gateAnswer() const {
        std::string answer;
        for (auto& r : glimmer::Trace::get().history())
            if (r.value("kind", "") == "gate" && r.value("op", "") == "open") answer = r.value("answer", "");
        return answer;
    }
    // An adult answers the gate, a child gets it wrong, or the gate is closed.
    enum class AtGate { pass, wrong, close };
    void answerGate(AtGate how) {
        ASSERT_TRUE(gate->isOpen());
        std::string name = gateAnswer();
        // Whichever button is right, another one is picked: answer1 turns into answer2, and
        // anything else into answer1.
        if (how == AtGate::wrong) name = name == "answer1" ? "answer2" : "answer1";
        if (how == AtGate::close) name = "gateClose";
        auto* button = gate->clip()->child(name);
        ASSERT_NE(button, nullptr) << name;
        tapAt(centre(*button));
        EXPECT_FALSE(gate->isOpen());
    }

    std::unique_ptr<CrossPromotion> promo;
    glimmer::RecordingAnalytics* recorder = nullptr;
    std::shared_ptr<parentalGate> gate = std::make_shared<parentalGate>();
    glimmer::RecordingUrlOpener urls;
    glimmer::RecordingAppRegistry apps{{kInstalled[0], kInstalled[1]}};
};

// The expected scale is the smaller of w / 983 and h / 631, and baseHeight is h / scale - 98. For
// 1280 by 820 the height wins, 1.2995 against 1.3021, which gives 631 - 98 = 533; for 983 by 1200
// the width wins with 1, which gives 1102.
TEST_F(Panel, TheScaleFitsThePanelAndItsMarginsIntoTheBox) {
    struct Case { double w, h, r, baseHeight; };
    const Case cases[] = {
        {1458, 820, 820.0 / 631, 533},
        {1280, 820, 820.0 / 631, 533},
        {983, 1200, 1, 1200 - 98},
        {800, 480, 480.0 / 631, 533},
        {983, 631, 1, 533},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        auto panel = glimmer::make<MoreGames>();
        panel->start(c.w, c.h);
        EXPECT_NEAR(panel->baseScale, c.r, 1e-9);
        EXPECT_NEAR(panel->container->scaleX(), c.r, 1e-9);
        EXPECT_NEAR(panel->baseHeight, c.baseHeight, 1e-9);
        expectRect(panel->overlay->bounds(panel.get()), {0, 0, c.w, c.h});
    }
    EXPECT_NEAR(820.0 / 631, 1.2995, 1e-4);
}

TEST_F(Panel, NineGamesTwoInstalledGoLastAndKeepTheirDocumentIndicesInTheReports) {
    MoreGames& panel = readySample();
    const auto& boxes = panel.slideList->gameList;
    ASSERT_EQ(boxes.size(), 9u);
    // Document indices in display order: the uninstalled games keep their order, then come the
    // installed 2 and 6.
    const int order[] = {0, 1, 3, 4, 5, 7, 8, 2, 6};
    // Boxes 190 wide with gaps of 28.6 fill the list's width exactly: 4 * 190 + 5 * 28.6 = 903.
    // Box 5 is in column 1 of row 1, counted from 0, so x = 28.6 + 218.6 = 247.2 and y = 30 + 320
    // = 350.
    const double step = 28.6 + 190;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(boxes[k]->index, order[k]);
        EXPECT_EQ(boxes[k]->isInstalled(), k >= 7);
        EXPECT_NEAR(boxes[k]->x(), 28.6 + double(k % 4) * step, 1e-9);
        EXPECT_DOUBLE_EQ(boxes[k]->y(), 30 + double(k / 4) * 320);
        const char* art = boxes[k]->isInstalled() ? "precache_playbutton_background" : "precache_button_background";
        ASSERT_EQ(boxes[k]->button->numChildren(), 1);
        EXPECT_EQ(boxes[k]->button->childAt(0)->name(), art);
    }
    EXPECT_EQ(boxes[7]->toString(), "[Game: com.quillonmedia.petalgarden true Petal Garden]");
    EXPECT_EQ(boxes[0]->toString(), "[Game: com.quillonmedia.moonbeam false Moonbeam Lullabies]");

    // One view per box while the panel was prepared, never opened, in document terms.
    auto views = actions("panel-more-games-icon", "/view/icon-p");
    // Sorted so that the test does not depend on the order in which boxes are reported. The p
    // number is the document index, so box 7 reports as icon-p2.
    std::sort(views.begin(), views.end());
    EXPECT_EQ(views, (std::vector<std::string>{
                         "com.quillonmedia.butterfly/view/icon-p6", "com.quillonmedia.cloudpuppy/view/icon-p3",
                         "com.quillonmedia.coralreef/view/icon-p1", "com.quillonmedia.heartbakery/view/icon-p8",
                         "com.quillonmedia.littleboat/view/icon-p7", "com.quillonmedia.moonbeam/view/icon-p0",
                         "com.quillonmedia.petalgarden/view/icon-p2", "com.quillonmedia.starlight/view/icon-p4",
                         "com.quillonmedia.sunnyfarm/view/icon-p5"}));
    for (auto& h : reports("panel-more-games-icon")) EXPECT_EQ(h.label, "From:glimmerdell");
    auto count = reports("Installed games number");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].action, "2");
    EXPECT_EQ(count[0].label, "event");

    // Only the exact "true" shows the ribbon; "TRUE" (Cloud Puppy, index 3) does not.
    for (auto& b : boxes) EXPECT_EQ(b->new_ribbon->visible(), b->index == 0 || b->index == 8) << b->index;
    EXPECT_EQ(traced("#CrossPromotion# Opening MoreGames").size(), 0u);
}

// The cases place the limit between tap and slide somewhere from 1.9 to 2.5 panel units per frame.
// Once a press has counted as a slide, lifting the finger opens nothing.
TEST_F(Panel, AFastPressDoesNotOpenABoxAndASlowOneDoes) {
    struct Case { double perFrame; bool opens; };
    const Case cases[] = {{0, true}, {1.0, true}, {1.9, true}, {2.5, false}, {12, false}};
    MoreGames& panel = readySample();
    open(panel);
    const double r = panel.baseScale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perFrame);
        const auto& box = panel.slideList->gameList[1];
        Point at = centre(*box);
        // Starting 60 above the centre leaves room below: the fastest case moves 4 * 12 * 1.2995 =
        // 62 stage units and so ends near the centre, still on the box.
        at.y -= 60;
        press(at);
        // Downwards: the content is at its top already, so the box stays under the finger.
        for (int i = 0; i < 4; ++i) {
            at.y += c.perFrame * r;
            rt.stage().pointerMove(0, at.x, at.y);
            frame();
        }
        EXPECT_EQ(panel.slideList->sliding, !c.opens);
        rt.stage().pointerUp(0, at.x, at.y);
        frame();
        EXPECT_FALSE(panel.slideList->sliding) << "every press starts afresh";
        EXPECT_EQ(gate->isOpen(), c.opens);
        if (gate->isOpen()) answerGate(AtGate::close);
        EXPECT_DOUBLE_EQ(panel.slideList->container->y(), 0);
    }
    EXPECT_TRUE(urls.opened().empty());
}

TEST_F(Panel, FewerBoxesThanAScreenfulStillMoveTwentyUnits) {
    MoreGames& panel = readySmall(3, 1);
    Z_SlideList& list = *panel.slideList;
    EXPECT_DOUBLE_EQ(list.max_y, 30 + list.gameList[0]->height() + 30);
    EXPECT_DOUBLE_EQ(list.$height, list.max_y) << "the list takes only what its boxes need";
    // Nothing is hidden, since the list is as high as its content, yet topY still allows 20 units
    // of travel.
    EXPECT_DOUBLE_EQ(list.topY, -20);
    expectRect(list.container->mask()->localBounds(), {0, 10, 903, list.$height - 20});
    open(panel);

    // A long fast drag upwards stops at the top limit; one back down returns to 0.
    Point at = centre(*list.gameList[0]);
    // Six moves of 10 make 60 stage units, about 46 panel units at a scale of 1.302, so either
    // drag would overshoot the 20 units available if the limits did not hold during the moves and
    // the glide after them.
    for (double dir : {-1.0, 1.0}) {
        press(at);
        for (int i = 0; i < 6; ++i) {
            at.y += dir * 10;
            rt.stage().pointerMove(0, at.x, at.y);
            frame();
            EXPECT_GE(list.container->y(), -20);
            EXPECT_LE(list.container->y(), 0);
        }
        rt.stage().pointerUp(0, at.x, at.y);
        run(500);
        EXPECT_DOUBLE_EQ(list.container->y(), dir < 0 ? -20 : 0);
    }
    EXPECT_FALSE(gate->isOpen());
}

TEST_F(Panel, TheAmplifiedScrollFollowsTheFingersSpeed) {
    // A move of a units in one frame aims the content a * (7 + 0.2 a) further.
    // A press between two boxes scrolls too: the list's clear background takes it.
    struct Case { double a, aim; bool betweenBoxes = false; };
    // For a = 5 the aim is 5 * (7 + 1) = 40 and for a = 20 it is 20 * (7 + 4) = 220, so a finger
    // four times as fast carries the content five and a half times as far.
    const Case cases[] = {{1, 7.2}, {5, 40}, {10, 90}, {20, 220}, {10, 90, true}};
    MoreGames& panel = readySample();
    open(panel);
    Z_SlideList& list = *panel.slideList;
    const double r = panel.baseScale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // Each case starts from the same place, far enough from both ends that even 220 units are
        // not cut short.
        list.container->setY(-300);
        Point at = centre(*list.gameList[5]);
        // Boxes 5 and 6 are neighbours in the second row, so this x falls in the 28.6 gap between
        // them.
        if (c.betweenBoxes) at.x = (list.gameList[5]->bounds().right() + list.gameList[6]->bounds().x) / 2;
        press(at);
        const double from = list.container->y();
        rt.stage().pointerMove(0, at.x, at.y - c.a * r);
        frame();
        rt.stage().pointerUp(0, at.x, at.y - c.a * r);
        run(600);
        EXPECT_NEAR(list.container->y(), from - c.aim, 0.05);
        if (gate->isOpen()) answerGate(AtGate::close);  // a slow move is a tap on the box
    }
}

TEST_F(Panel, ClosingAPanelThatIsNotOpenStillEndsWithEventCloseAfter200Ms) {
    promo = std::make_unique<CrossPromotion>(&rt.stage(), "glimmerdell", server.url(promo_sample::kDocumentPath));
    MoreGames& panel = *promo->moreGames;
    int closes = 0;
    panel.addEventListener(CrossPromotion::EVENT_CLOSE, [&](glimmer::Event&) { ++closes; });
    panel.close();
    // Checking at 150 and again at 250 ms brackets the 200 ms delay.
    rt.advance(150);
    EXPECT_EQ(closes, 0);
    rt.advance(100);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel.isActive());
    EXPECT_EQ(panel.parent(), nullptr);

    // After a real opening and closing, a second close plays its 200 ms again.
    promo.reset();
    glimmer::Trace::get().clearHistory();
    MoreGames& shown = readySample();
    int shownCloses = 0;
    shown.addEventListener(CrossPromotion::EVENT_CLOSE, [&](glimmer::Event&) { ++shownCloses; });
    open(shown);
    shown.close();
    run(300);
    EXPECT_EQ(shownCloses, 1);
    EXPECT_EQ(shown.parent(), nullptr);
    EXPECT_EQ(traced("#CrossPromotion# More Games Closed <:").size(), 1u);
    // By now the panel has no parent, and the event still comes, so listeners have to bear a
    // repeat.
    shown.close();
    rt.advance(150);
    EXPECT_EQ(shownCloses, 1);
    rt.advance(100);
    EXPECT_EQ(shownCloses, 2);
}

TEST_F(Panel, OneBannerComesBackEveryTenSecondsWithAViewOnlyWhileOpen) {
    MoreGames& panel = readySmall(2, 1);
    Z_Banner& banner = *panel.banner;
    glimmer::DisplayObject* shownPicture = banner.holder->childAt(0);
    ASSERT_NE(shownPicture, nullptr);
    run(35000);
    EXPECT_TRUE(actions("panel-more-games-banner", "/view/banner").empty()) << "closed: no views";
    open(panel);
    EXPECT_TRUE(actions("panel-more-games-banner", "/view/banner").empty()) << "the banner on show when it opens is not reported";
    // Any 30 seconds contain three ticks of a 10-second timer, so it does not matter where in its
    // period the panel was opened.
    run(30000);
    EXPECT_EQ(actions("panel-more-games-banner", "/view/banner"),
              (std::vector<std::string>{"com.b0/view/banner-20", "com.b0/view/banner-20", "com.b0/view/banner-20"}));
    EXPECT_EQ(traced("TRACK BANNER CHANGE").size(), 3u);
    EXPECT_EQ(banner.holder->childAt(0), shownPicture) << "the same picture, fetched once";
    EXPECT_EQ(server.count("/banner-moonbeam-2.0.png"), 1u);
    panel.close();
    run(30000);
    EXPECT_EQ(actions("panel-more-games-banner", "/view/banner").size(), 3u);
}

TEST_F(Panel, BannersRotateInOrderAndAFailedPictureShowsTheBuiltInOneWithItsLink) {
    // The second picture fails to load, and the single game has no attributes at all; neither
    // keeps the panel from getting ready.
    server.serve("/two.xml", 200,
                 "<r><banner_config><banner image=\"" + server.url("/banner-heartbakery-1.5.png") +
                     "\" link=\"market://details?id=one\" apk=\"com.one\"/><banner image=\"" + server.url("/gone.png") +
                     "\" link=\"market://details?id=two\" apk=\"com.two\"/></banner_config><more_games><game/></more_games></r>",
                 "text/xml");
    MoreGames& panel = ready(server.url("/two.xml"));
    Z_Banner& banner = *panel.banner;
    EXPECT_EQ(banner.currentURL, "market://details?id=one");
    open(panel);
    run(10000);
    EXPECT_EQ(banner.currentURL, "market://details?id=two");
    EXPECT_EQ(banner.holder->childAt(0)->name(), "default_banner");
    run(10000);
    EXPECT_EQ(banner.currentURL, "market://details?id=one");
    // The built-in picture has no version in its report, only /view/banner, while the 1.5 in the
    // other file name becomes 15. The first banner is reported on its return, not for being on
    // show at opening.
    EXPECT_EQ(actions("panel-more-games-banner", "/view/banner"),
              (std::vector<std::string>{"com.two/view/banner", "com.one/view/banner-15"}));
}

TEST_F(Panel, OfflineTheBannerPictureIsTriedAgainEveryThreeSeconds) {
    auto banner = glimmer::make<Z_Banner>(903, 192, std::weak_ptr<MoreGames>());
    Z_NetworkController::linkToNet();
    banner->addXML({{server.url("/banner-moonbeam-2.0.png"), "market://details?id=a", "com.a"}});
    // 8000 ms cover the retries at 3 and 6 seconds, which must send nothing while offline. The
    // 3100 ms further down are just over one period, so a retry falls inside them.
    rt.advance(8000);
    EXPECT_FALSE(banner->isReady());
    EXPECT_EQ(server.count("/banner-moonbeam-2.0.png"), 0u);
    setNet(true);
    rt.advance(3100);
    frame();
    EXPECT_EQ(server.count("/banner-moonbeam-2.0.png"), 1u);
    EXPECT_TRUE(banner->isReady());
}

TEST_F(Panel, PreloadWithShowOpensThePanelOnceWhenItIsReady) {
    auto parent = glimmer::make<glimmer::Clip>();
    rt.stage().addChild(parent);
    promo = std::make_unique<CrossPromotion>(&rt.stage(), "glimmerdell", server.url(promo_sample::kDocumentPath));
    promo->preloadMoreGames(1280, 820, true, parent.get());
    EXPECT_FALSE(promo->moreGames->isActive());
    // The early request returns false, adds no child and leaves a trace line; the opening asked
    // for by the preload still stands.
    EXPECT_FALSE(promo->showMoreGames(parent.get())) << "not before it is ready";
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(traced("#CrossPromotion# More games not ready").size(), 1u);
    setNet(true);
    for (int i = 0; i < 300 && !promo->moreGames->isReady(); ++i) frame();
    ASSERT_TRUE(promo->moreGames->isReady());
    EXPECT_TRUE(promo->moreGames->isActive());
    EXPECT_EQ(promo->moreGames->parent(), parent.get());
    run(600);
    EXPECT_NEAR(promo->moreGames->container->scaleX(), promo->moreGames->baseScale, 1e-9);
    EXPECT_NEAR(promo->moreGames->overlay->alpha(), 0.8, 1e-9);
    promo->closeMoreGames();
    run(30000);
    EXPECT_EQ(traced("#CrossPromotion# Opening MoreGames :>").size(), 1u);
    EXPECT_EQ(promo->moreGames->parent(), nullptr);
}

TEST_F(Panel, EveryWayOutPassesTheGateAndAFailedGateReportsNothing) {
    enum class Way { storeBox, installedBox, banner };
    struct Case { Way way; AtGate gate; };
    // Banner cases have to stay last: a box case after a passed banner would find the banner's
    // action in clicks().back().
    const Case cases[] = {
        {Way::storeBox, AtGate::wrong},  {Way::storeBox, AtGate::close},     {Way::storeBox, AtGate::pass},
        {Way::installedBox, AtGate::wrong}, {Way::installedBox, AtGate::pass}, {Way::banner, AtGate::close},
        {Way::banner, AtGate::pass},
    };
    MoreGames& panel = readySample();
    open(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.way) * 10 + int(c.gate));
        const std::size_t clicked0 = clicks().size();
        // The recorders add up over all cases, so each case is judged by the growth over these
        // counts.
        const std::size_t opened = urls.opened().size(), launched = apps.launches().size();
        // The first row holds uninstalled games; the installed ones are brought into view.
        bringIntoView(panel, *panel.slideList->gameList[c.way == Way::installedBox ? 7 : 0]);
        glimmer::DisplayObject* target = c.way == Way::banner ? static_cast<glimmer::DisplayObject*>(panel.banner.get())
                                         : c.way == Way::storeBox ? panel.slideList->gameList[0].get()
                                                                  : panel.slideList->gameList[7].get();
        tapAt(centre(*target));
        EXPECT_TRUE(urls.opened().size() == opened && apps.launches().size() == launched) << "nothing before the gate";
        answerGate(c.gate);
        EXPECT_TRUE(panel.isActive()) << "the panel stays open";
        EXPECT_EQ(panel.parent(), &rt.stage());
        const auto clicked = clicks();
        if (c.gate != AtGate::pass) {
            EXPECT_EQ(clicked.size(), clicked0);
            EXPECT_EQ(urls.opened().size(), opened);
            EXPECT_EQ(apps.launches().size(), launched);
            continue;
        }
        ASSERT_EQ(clicked.size(), clicked0 + 1);
        switch (c.way) {
            case Way::storeBox:
                EXPECT_EQ(clicked.back(), "com.quillonmedia.moonbeam/click/icon-p0/go-to-market");
                EXPECT_EQ(urls.opened().back(), "market://details?id=com.quillonmedia.moonbeam");
                break;
            // An installed game is launched and opens no page. Its report ends in play and carries
            // document index 2, though it is box 7.
            case Way::installedBox:
                EXPECT_EQ(clicked.back(), "com.quillonmedia.petalgarden/click/icon-p2/play");
                ASSERT_EQ(apps.launches().size(), launched + 1);
                EXPECT_EQ(apps.launches().back(), "com.quillonmedia.petalgarden");
                EXPECT_EQ(urls.opened().size(), opened);
                break;
            case Way::banner:
                EXPECT_EQ(clicked.back(), "com.quillonmedia.moonbeam/click/banner-20");
                EXPECT_EQ(urls.opened().back(), "market://details?id=com.quillonmedia.moonbeam");
                break;
        }
    }
}

TEST_F(Panel, ALaunchThatFailsOpensTheStorePageInstead) {
    MoreGames& panel = readySample();
    open(panel);
    // The attempt is still recorded as a launch, then the store page opens, and the report names
    // what happened in the end: go-to-market, not play.
    apps.failLaunches(true);
    bringIntoView(panel, *panel.slideList->gameList[8]);
    tapAt(centre(*panel.slideList->gameList[8]));
    answerGate(AtGate::pass);
    EXPECT_EQ(apps.launches(), std::vector<std::string>{"com.quillonmedia.butterfly"});
    EXPECT_EQ(urls.opened(), std::vector<std::string>{"market://details?id=com.quillonmedia.butterfly"});
    EXPECT_EQ(actions("panel-more-games-icon", "/click/"),
              std::vector<std::string>{"com.quillonmedia.butterfly/click/icon-p6/go-to-market"});
}

TEST_F(Panel, TouchesOnTheBackdropAndTheWhitePanelReachNothingBeneath) {
    auto beneath = glimmer::make<glimmer::Clip>();
    auto cover = glimmer::make<glimmer::Shape>();
    // The shape fills the whole area of the panel, so a touch let through at either point below
    // would be counted.
    cover->beginFill(glimmer::Color::rgb(0x00FF00)).drawRect(0, 0, 1280, 820).endFill();
    beneath->addChild(cover);
    rt.stage().addChild(beneath);
    int reached = 0;
    beneath->on(glimmer::ev::Click, [&](glimmer::Event&) { ++reached; });
    MoreGames& panel = readySample();
    open(panel);
    tapAt({10, 10});    // the backdrop
    tapAt({640, 740});  // the white panel below the grid
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(panel.isActive());
    EXPECT_FALSE(gate->isOpen());
    tapAt(centre(*panel.closeButton));
    run(300);
    EXPECT_FALSE(panel.isActive());
    // The same point as before now gets through, which shows that the panel was what held it back.
    tapAt({10, 10});
    EXPECT_EQ(reached, 1);
}

TEST_F(Panel, DestroyEmptiesThePanelAndDropsItsListeners) {
    MoreGames& panel = readySample();
    open(panel);
    // The panel object stays alive under the reference; its children, listeners and place on the
    // stage are gone, and it refuses to be shown again.
    promo->destroyMoreGames();
    EXPECT_FALSE(panel.visible());
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(panel.numChildren(), 0);
    EXPECT_TRUE(panel.eventList.empty());
    EXPECT_TRUE(panel.slideList->eventList.empty());
    EXPECT_FALSE(panel.showMoreGames(&rt.stage()));
    // Three banner periods go by: a rotation timer left running would work on the emptied panel
    // here.
    run(30000);
}
