/*
 * Checks the cross-promotion facade from outside, by counting the requests a loopback server
 * receives and the lines written to the trace. Two plain tests cover the parsing of picture names
 * and of the XML document. The fixture tests build a facade on the runtime's stage, ask for a
 * preload, switch the network with setNet and advance time with run or frame. The order of these
 * calls matters: a preload made offline waits for the connection, a failed fetch is repeated, and
 * a document that arrived is kept.
 */
#include <atomic>

#include "more_games/CrossPromotion.h"
#include "more_games/Interstitial.h"
#include "more_games/MoreGames.h"
#include "more_games/support/NetFixture.h"

using vessa::Params;

namespace {
// The landscape section has one picture and the portrait section two, so the length of the
// interstitial tells which of them was read. Later tests rely on these counts, so a changed entry
// here means changed expectations there.
const char* const kGood =
    "<moregames>"
    "<banner_config><banner image=\"http://p/b1-1.5.png\" link=\"market://details?id=a\" apk=\"com.a\"/></banner_config>"
    "<more_games>"
    "<game name=\"Castle\" image=\"http://p/castle.png\" link=\"market://details?id=c\" apk=\"com.c\" new_tag=\"true\"/>"
    "<game name=\"Pony\" new_tag=\"TRUE\"/>"
    "<game/>"
    "</more_games>"
    "<more_games><game name=\"second list, never read\"/></more_games>"
    "<banner_config><banner image=\"http://p/b2.png\"/></banner_config>"
    "<interstitial><banner image=\"http://p/i.png\"/></interstitial>"
    "<interstitial_portrait><banner image=\"http://p/ip.png\"/><banner/></interstitial_portrait>"
    "</moregames>";

// Answers 500 for the first `failures` requests, then the document.
void failThenServe(glimmer::testing::TestHttpServer& server, const std::string& path, int failures, std::string body) {
    // The handler outlives this call, so the counter is shared by pointer, and copies of the
    // handler go on counting together. With failures = 1 the first request sees 0 and gets 500,
    // the second sees 1 and gets the document.
    auto n = std::make_shared<std::atomic<int>>(0);
    server.route(path, [n, failures, body](const auto&, auto& c) {
        if ((*n)++ < failures)
            c.respond(500, "down");
        else
            c.respond(200, body, "text/xml");
    });
}
}  // namespace

TEST(CrossPromotionVersion, SuffixOfThePictureFileName) {
    struct Case { const char* url; const char* version; };
    // The suffix runs from the last dash of the file name to the extension, with its dots dropped:
    // "b-c-2.0.png" gives "-20". A name without an extension gives nothing, and a dash in the host
    // name does not count.
    const Case cases[] = {
        {"http://p.test/img/castle.png", ""},    {"http://p.test/img/castle-1.5.png", "-15"},
        {"http://p.test/img/b-c-2.0.png", "-20"}, {"http://p.test/img/castle-2.png", "-2"},
        {"http://p.test/img/castle-7", ""},       {"castle-3.png", "-3"},
        {"http://p-q.test/img/castle.png", ""},   {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CrossPromotion::getVersion(c.url), c.version) << c.url;
}

TEST(PromoDocumentReading, AttributesAreTextsAndOnlyExactTrueIsNew) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kGood));
    const PromoDocument d = PromoDocument::read(doc);
    ASSERT_EQ(d.banners.size(), 2u) << "every banner_config, in document order";
    EXPECT_EQ(d.banners[0].apk, "com.a");
    EXPECT_EQ(d.banners[1].image, "http://p/b2.png");
    EXPECT_EQ(d.banners[1].link, "");
    ASSERT_EQ(d.games.size(), 3u) << "the first more_games only";
    EXPECT_EQ(d.games[0].name, "Castle");
    EXPECT_TRUE(d.games[0].new_tag);
    // The comparison is case-sensitive, so "TRUE" leaves the flag off, as does a missing attribute
    // in the next entry.
    EXPECT_FALSE(d.games[1].new_tag);
    EXPECT_FALSE(d.games[2].new_tag);
    EXPECT_EQ(d.games[2].name, "");
    EXPECT_EQ(d.interstitial.size(), 1u);
    EXPECT_EQ(d.interstitial_portrait.size(), 2u);
    // An empty text means the panel can be built; otherwise the text is the reason that ends up in
    // the trace.
    EXPECT_EQ(d.panelProblem(), "");

    struct Case { const char* xml; const char* problem; };
    // Entries are counted, not their contents: a banner or game without attributes is enough. In
    // the last case the first more_games is empty, and the filled one after it does not make up
    // for it.
    const Case cases[] = {
        {"<r><more_games><game/></more_games></r>", "no banner entry"},
        {"<r><banner_config/><more_games><game/></more_games></r>", "no banner entry"},
        {"<r><banner_config><banner/></banner_config></r>", "no game entry"},
        {"<r><banner_config><banner/></banner_config><more_games/><more_games><game/></more_games></r>", "no game entry"},
    };
    for (const Case& c : cases) {
        pugi::xml_document k;
        ASSERT_TRUE(k.load_string(c.xml));
        EXPECT_EQ(PromoDocument::read(k).panelProblem(), c.problem) << c.xml;
    }
}

class Promo : public NetFixture {
protected:
    // The routes of the tests and fetched() use this same path; if one changes alone, the counts
    // stay at zero.
    std::string configUrl() const { return server.url("/moregames/moregames_config_v2.xml"); }
    // The facade is handed out as a unique_ptr so that a test can destroy it while the runtime
    // goes on.
    std::unique_ptr<CrossPromotion> make() {
        return std::make_unique<CrossPromotion>(&rt.stage(), "glimmerdell", configUrl());
    }
    std::size_t fetched() const { return server.count("/moregames/moregames_config_v2.xml"); }
};

TEST_F(Promo, StartsWithItsTraceLineAndTheEndpointsComeFromTheHostSettings) {
    auto p = make();
    EXPECT_EQ(traced("### Quillon CrossPromotion v1.5 ###").size(), 1u);
    EXPECT_EQ(p->currentGameName, "glimmerdell");
    EXPECT_EQ(p->xml_link, configUrl());
    EXPECT_TRUE(Z_NetworkController::instance);
    EXPECT_FALSE(p->moreGames->isReady());

    EXPECT_EQ(CrossPromotion::xml_brindle2(), "") << "no host set, no address";
    // One host is set with a trailing slash and the other without, and both have to give exactly
    // one slash before the path.
    settings.set("promo.configHost", "http://config.example/");
    settings.set("promo.brandHost", "http://brand.example");
    EXPECT_EQ(CrossPromotion::xml_google(), "http://config.example/moregames/moregames_config.xml");
    EXPECT_EQ(CrossPromotion::xml_amazon(), "http://config.example/moregames/moregames_config_amazon.xml");
    EXPECT_EQ(CrossPromotion::xml_test(), "http://config.example/moregames/moregames_config_test.xml");
    EXPECT_EQ(CrossPromotion::xml_brindle(), "http://brand.example/moregames/moregames_config.xml");
    EXPECT_EQ(CrossPromotion::xml_brindle2(), "http://brand.example/moregames/moregames_config_v2.xml");
    EXPECT_EQ(CrossPromotion::xml_fennick(), "http://brand.example/moregames/moregames_fennickmedia.xml");
    EXPECT_EQ(CrossPromotion::configAddress(settings), CrossPromotion::xml_brindle2());
    // A full address in the settings wins over the one built from the host. Nothing is fetched
    // here; the texts are compared.
    settings.set("promo.configUrl", "http://127.0.0.1:9/sample.xml");
    EXPECT_EQ(CrossPromotion::configAddress(settings), "http://127.0.0.1:9/sample.xml");
}

TEST_F(Promo, StartedOfflineThenConnectedRequestsBothDocumentsAtOnce) {
    server.serve("/moregames/moregames_config_v2.xml", 200, kGood, "text/xml");
    auto p = make();
    p->preloadInterstitial(1280, 820);
    p->preloadMoreGames(1280, 820);
    setNet(false);
    // Both preloads are pending by now, and five seconds offline must not turn either of them into
    // a request.
    run(5000);
    EXPECT_EQ(fetched(), 0u);
    EXPECT_FALSE(p->moreGamesDocument());

    setNet(true);
    EXPECT_EQ(fetched(), 2u) << "one fetch each for the panel and the interstitial, in the connecting frame";
    ASSERT_TRUE(p->moreGamesDocument());
    EXPECT_EQ(p->interstitial->length(), 1u) << "the landscape section, for a box wider than tall";
    EXPECT_EQ(p->moreGamesDocument()->games.size(), 3u);

    // Asking again and reconnecting are two ways to start a second fetch. The run that follows is
    // longer than three of the longest retry waits of 64 seconds, so a forgotten timer would show
    // up in the count.
    p->preloadMoreGames(1280, 820);
    setNet(false);
    setNet(true);
    run(200000);
    EXPECT_EQ(fetched(), 2u) << "a document that arrived is never fetched again";
}

TEST_F(Promo, AFailingAddressIsRetriedWithADoublingWaitUntilTheFirstSuccess) {
    const int failures = 11;
    failThenServe(server, "/moregames/moregames_config_v2.xml", failures, kGood);
    setNet(true);
    auto p = make();
    p->preloadMoreGames(1280, 820);
    // The first time is taken just before the frame that sends the first request; later ones are
    // added whenever the server's count has grown.
    std::vector<int64_t> at{rt.now()};
    frame();
    ASSERT_EQ(fetched(), 1u);
    // The waits add up to 255750 ms (63750 for the doubling ones, then three of 64000). That
    // leaves more than one further longest wait in which an unwanted attempt after the success
    // would be seen.
    run(450000, [&] {
        if (fetched() > at.size()) at.push_back(rt.now());
    });
    ASSERT_EQ(at.size(), std::size_t(failures + 1)) << "no attempt after the first success";
    // The wait doubles from 250 and stays at 64000 once it gets there, after eight doublings.
    const int64_t waits[] = {250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 64000, 64000};
    // The wait starts when the failure is delivered, a frame after the request, and ends on the
    // first frame past it.
    const int64_t frame = 2 * 34;
    // The first gap, for example, has to lie between 250 and 318 ms.
    for (int i = 0; i < failures; ++i) {
        const int64_t gap = at[i + 1] - at[i];
        EXPECT_GE(gap, waits[i]) << "attempt " << i + 1;
        EXPECT_LE(gap, waits[i] + frame) << "attempt " << i + 1;
    }
    EXPECT_TRUE(p->moreGamesDocument());
    // A failure writes one line, and the final success adds none.
    EXPECT_EQ(traced("#CrossPromotion#!!! XML Load Error:").size(), std::size_t(failures));
}

TEST_F(Promo, TheNextAttemptWaitsForTheConnectionAfterTheNetworkDrops) {
    failThenServe(server, "/moregames/moregames_config_v2.xml", 1, kGood);
    setNet(true);
    auto p = make();
    p->preloadMoreGames(1280, 820);
    frame();
    ASSERT_EQ(fetched(), 1u);
    setNet(false);
    // The first retry wait is 250 ms, so it is long over when the network returns.
    run(30000);
    EXPECT_EQ(fetched(), 1u) << "the wait ended while offline: nothing is requested";
    setNet(true);
    EXPECT_EQ(fetched(), 2u) << "the attempt goes out as the connection comes back";
    EXPECT_TRUE(p->moreGamesDocument());
}

// A bad document differs from a failed request: the server answered 200, so asking again would
// bring the same text. That is why a single request is expected even after 200 seconds.
TEST_F(Promo, AnUnusableDocumentLeavesThePanelNotReadyWithOneLineAndNoRetry) {
    struct Case { const char* name; const char* body; const char* line; };
    const Case cases[] = {
        {"no banner", "<r><more_games><game name=\"a\"/></more_games></r>", "#CrossPromotion# more games not ready: no banner entry"},
        {"no game", "<r><banner_config><banner/></banner_config><more_games/></r>", "#CrossPromotion# more games not ready: no game entry"},
        {"no list", "<r><banner_config><banner/></banner_config></r>", "#CrossPromotion# more games not ready: no game entry"},
        {"not xml", "<r><banner_config>", "#CrossPromotion#!!! XML Parse Error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own starts the case with a request count of zero.
        glimmer::testing::TestHttpServer own;
        own.serve("/cfg.xml", 200, c.body, "text/xml");
        setNet(true);
        // Two cases expect the same line, so the history has to be emptied for the count of one to
        // hold.
        glimmer::Trace::get().clearHistory();
        {
            // The inner scope destroys the facade before the controllers below are reset.
            CrossPromotion p(&rt.stage(), "glimmerdell", own.url("/cfg.xml"));
            p.preloadMoreGames(1280, 820);
            run(200000);
            EXPECT_EQ(own.count("/cfg.xml"), 1u);
            EXPECT_FALSE(p.moreGamesDocument());
            EXPECT_FALSE(p.moreGames->isReady());
            EXPECT_FALSE(p.showMoreGames(&rt.stage()));
            EXPECT_EQ(traced(c.line).size(), 1u);
            EXPECT_TRUE(traced("#CrossPromotion#!!! XML Load Error:").empty());
        }
        // The controllers are static and would carry their state into the next case.
        Z_AdvancedNetworkController::reset();
        Z_NetworkController::unlink();
    }
}

TEST_F(Promo, AFacadeGoneStopsItsRetries) {
    failThenServe(server, "/moregames/moregames_config_v2.xml", 1000, kGood);
    setNet(true);
    auto p = make();
    p->preloadMoreGames(1280, 820);
    // With waits of 250, 500 and 1000 ms about four attempts fit into three seconds, and the next
    // wait of 2000 ms is still running when the facade is destroyed.
    run(3000);
    const std::size_t before = fetched();
    EXPECT_GE(before, 3u);
    p.reset();
    // Long enough for the pending wait to end several times over; a callback left behind would
    // send another request.
    run(200000);
    EXPECT_EQ(fetched(), before);
}
