// Pictures of the interstitial over the running game, for people to look at (shots/ under the
// build folder), on a screen of the stage's own shape and on a wide phone. The promotional
// picture is our own: made from the library's art and served by the loopback server.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "more_games/CrossPromotion.h"
#include "more_games/Interstitial.h"
#include "more_games/PromoServices.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_NetworkController.h"
#include "platform/core/Render.h"
#include "platform/core/Shape.h"
#include "platform/core/TextField.h"
#include "platform/services/AppRegistry.h"
#include "platform/services/Files.h"
#include "platform/services/HttpCurl.h"
#include "platform/services/Reachability.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

namespace {

using namespace glimmer;
using namespace testing_app;

// A made-up game of the maker: "Pony Meadow", a sky, a meadow and a few things of the game.
std::string posterPng() {
    // Needs a current Runtime whose library holds the art named below. The scene is laid out for
    // 900 by 500, the size of the interstitial's landscape frame, so the picture fills it without
    // scaling.
    auto poster = make<Container>();
    auto land = make<Shape>();
    land->beginFill(Color::rgb(0x9ED8FF)).drawRect(0, 0, 900, 500).endFill();
    // The meadow reaches past the left, right and bottom edges, so just its upper outline is seen
    // in the picture.
    land->beginFill(Color::rgb(0x8FD16B)).drawRoundRect(-60, 330, 1020, 300, 160).endFill();
    land->beginFill(Color::rgb(0xFFF3A8)).drawCircle(790, 90, 55).endFill();
    poster->addChild(land);
    const char* things[] = {"shapesElem5", "shapesElem4", "shapesElem2"};
    const double xs[] = {170, 450, 730};
    for (int i = 0; i < 3; ++i) {
        auto c = Runtime::get().library().create(things[i]);
        c->setScale(1.4);
        c->setPosition(xs[i], 300);
        poster->addChild(c);
    }
    TextField::Style title;
    title.size = 76;
    title.color = Color::rgb(0xFFFFFF);
    title.outline = 5;
    title.outlineColor = Color::rgb(0xC2417A);
    title.width = 900;
    auto name = make<TextField>("Pony Meadow", title);
    name->setPosition(0, 95);
    poster->addChild(name);
    // A copy of the title's style, so the colours and the centring width stay the same and two
    // fields change.
    TextField::Style small = title;
    small.size = 34;
    small.outline = 3;
    auto play = make<TextField>("Play now", small);
    play->setPosition(0, 445);
    poster->addChild(play);
    auto s = capture(*poster, 900, 500);
    std::vector<uint8_t> out;
    // encodePng answers with an error text, so empty means success. The surface's pitch is passed
    // because its rows may be longer than w pixels. A failure gives an empty string, which the
    // caller asserts against.
    if (!s || !encodePng(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch, true, out).empty()) return {};
    return {out.begin(), out.end()};
}

class InterstitialShots : public AppTest {
protected:
    // Nothing is launched here, because the app needs the screen size and the services first;
    // openOn sets them and then launches.
    void SetUp() override {}
    // The app quits first, while the objects it uses still exist. The services are cleared last,
    // since they point at members of this fixture. The test calls this after a case and the
    // framework calls it once more at the end, so it has to bear running twice.
    void TearDown() override {
        quit();
        Z_AdvancedNetworkController::reset();
        Z_NetworkController::unlink();
        PromoServices::set({});
    }

    void openOn(int w, int h) {
        glimmer::testing::noProxy();
        deviceW = w;
        deviceH = h;
        PromoServices::set({&http, nullptr,
                            [this](const std::string&) {
                                // The caller gets the ownership and the fixture keeps a plain
                                // pointer to switch the network with. It is null until the app
                                // asks for a reachability object, hence the check after the
                                // launch.
                                auto r = std::make_unique<RecordingReachability>();
                                net = r.get();
                                return r;
                            },
                            &apps, {}});
        launch();
        auto promo = DocumentClass::myQuillon;
        ASSERT_TRUE(promo && net);
        // The address has to be replaced while the network is still off; once it is on, the fetch
        // may already have gone to the old one.
        promo->interstitial->xml_link = server.url("/cfg.xml");
        net->setAvailable(true);
        // A frame lets the interstitial send its next request, and pumping waits in real time for
        // the answer. The document and the picture are separate requests, so several turns are
        // needed; 60 frames is the limit.
        for (int i = 0; i < 60 && !promo->interstitial->isReady(); ++i) {
            runtime->advanceFrames(1);
            ASSERT_TRUE(glimmer::testing::pumpUntil(http, [this] { return http.pending() == 0; }));
        }
        ASSERT_TRUE(promo->interstitial->isReady());
        ASSERT_TRUE(promo->showInterstitial(app.get(), 0));
        // Lets the opening animation finish, so that the positions and the picture show the final
        // state.
        runtime->advance(600);
    }

    glimmer::testing::TestHttpServer server;
    CurlHttpClient http;
    RecordingAppRegistry apps;
    RecordingReachability* net = nullptr;
};

TEST_F(InterstitialShots, OverTheIntroOnAStageShapedAndAWideScreen) {
    struct Case {
        int w, h;
        const char* name;
    };
    for (const Case& c : {Case{1280, 820, "interstitial-1280x820"}, Case{2340, 1080, "interstitial-2340x1080"}}) {
        SCOPED_TRACE(c.name);
        Runtime previous;  // the poster is drawn with the baked library before the game starts
        previous.setLibrary(bakedLibrary());
        const std::string poster = posterPng();
        ASSERT_FALSE(poster.empty());
        // The poster and the document must be in place before openOn, which waits for both to
        // arrive.
        server.serve("/img/pony-meadow-1.0.png", 200, poster, "image/png");
        server.serve("/cfg.xml", 200,
                     "<moregames><interstitial><banner image=\"" + server.url("/img/pony-meadow-1.0.png") +
                         "\" link=\"market://details?id=com.quillonmedia.ponymeadow\" apk=\"com.quillonmedia.ponymeadow\"/>"
                         "</interstitial></moregames>",
                     "text/xml");
        openOn(c.w, c.h);
        auto ad = DocumentClass::myQuillon->interstitial;
        // The whole visible area is dimmed and the frame sits in its middle (stage units).
        const Rect dim = ad->overlay->bounds();
        // The visible area is centred on the 1280-wide stage, so it begins left of zero on a wide
        // screen: a width of 1780 would begin at -250.
        EXPECT_NEAR(dim.x, -(DocumentClass::wr - 1280) / 2, 1);
        EXPECT_NEAR(dim.w, DocumentClass::wr, 1);
        EXPECT_NEAR(dim.h, DocumentClass::hr, 1);
        // The frame's middle is converted through the container, so its scale and offset are both
        // covered; 640 and 410 are half of the 1280 by 820 stage.
        const Point centre = ad->container->localToGlobal({ad->baseWidth / 2, ad->baseHeight / 2});
        EXPECT_NEAR(centre.x, 640, 1);
        EXPECT_NEAR(centre.y, 410, 1);
        shot(c.name);
        // Ends this case's app, so that the next size starts from a fresh launch.
        TearDown();
    }
}

}  // namespace
