/*
 * Checks the network layer in two tiers: one process-wide controller with static loaders and
 * connection events, and an owner-keyed layer that keeps work waiting until the net is back.
 * setNet() plays the monitor's report, a local server answers, and the next frame() delivers the
 * outcome to a Calls object, which counts completions and failures and keeps their arguments. The
 * plain loaders refuse to start offline, so tests that expect an outcome from them call
 * setNet(true) first.
 */
#include <any>

#include "more_games/support/NetFixture.h"

using vessa::Params;

namespace {
const char* const kDoc = "<config><banner_config><banner image=\"http://x/a-2.png\"/></banner_config></config>";

// The callbacks hold this object's address, so it has to stay in place until the last one has run.
// With done and failed both counted, a test can tell no call at all from a wrong one.
struct Calls {
    int done = 0, failed = 0;
    std::shared_ptr<pugi::xml_document> doc;
    std::shared_ptr<glimmer::DecodedPicture> picture;
    Params doneArgs, failArgs;
    Z_NetworkController::DocumentDone onDocument() {
        return [this](std::shared_ptr<pugi::xml_document> d, const Params& p) { ++done; doc = d; doneArgs = p; };
    }
    Z_NetworkController::PictureDone onPicture() {
        return [this](std::shared_ptr<glimmer::DecodedPicture> d, const Params& p) { ++done; picture = d; doneArgs = p; };
    }
    Z_NetworkController::Fun onFail() {
        return [this](const Params& p) { ++failed; failArgs = p; };
    }
};

std::string text(const Params& p, std::size_t i) {
    // The pointer form of any_cast gives null for another type instead of throwing. The stored
    // type has to be std::string itself, which is why callers wrap their literals; a bare one
    // would be held as const char*.
    auto* s = i < p.size() ? std::any_cast<std::string>(&p[i]) : nullptr;
    return s ? *s : "<not a text>";
}
}  // namespace

using Net = NetFixture;

TEST_F(Net, OneControllerPerProcessAndTheMonitorProbesTheLinkService) {
    Z_NetworkController::linkToNet();
    auto first = Z_NetworkController::instance;
    ASSERT_TRUE(first);
    Z_NetworkController::linkToNet();
    EXPECT_EQ(Z_NetworkController::instance, first) << "linkToNet never makes a second one";
    EXPECT_TRUE(traced("A new instance").empty());

    // With a controller in place create() returns null and leaves a trace line, and the existing
    // one stays.
    EXPECT_EQ(Z_NetworkController::create(), nullptr);
    EXPECT_EQ(traced("A new instance was created, could generate errors").size(), 1u);
    EXPECT_EQ(Z_NetworkController::instance, first);
    EXPECT_EQ(probedUrl, "http://links.test/");
    EXPECT_TRUE(net->running());
    EXPECT_FALSE(Z_NetworkController::netStatus()) << "no report yet reads as offline";
}

TEST_F(Net, ConnectAndDisconnectEventsFollowTheMonitor) {
    std::vector<std::string> seen;
    Z_NetworkController::addConnectionListener([&](glimmer::Event&) { seen.push_back("connect"); });
    auto off = Z_NetworkController::addDisconnectionListener([&](glimmer::Event&) { seen.push_back("disconnect"); });
    setNet(true);
    setNet(false);
    Z_NetworkController::removeDisconnectionListener(off);
    setNet(true);
    setNet(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"connect", "disconnect", "connect"}));
}

TEST_F(Net, AtConnectionRunsAtOnceOnlineElseOnceAtTheNextConnect) {
    std::vector<std::string> ran;
    auto note = [&](const Params& p) { ran.push_back(text(p, 0)); };
    Z_NetworkController::atConnection(note, {std::string("queued")});
    EXPECT_TRUE(ran.empty());
    setNet(true);
    EXPECT_EQ(ran, std::vector<std::string>{"queued"});
    // Online the call runs before atConnection returns, with no frame between.
    Z_NetworkController::atConnection(note, {std::string("now")});
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "now"}));
    setNet(false);
    setNet(true);
    EXPECT_EQ(ran.size(), 2u) << "each waiting call runs once";
}

TEST_F(Net, LoadersRequestNothingWhileOffline) {
    Calls c;
    server.serve("/cfg.xml", 200, kDoc, "text/xml");
    // The refusal shows only in the return value: neither callback runs in the second that
    // follows, so a caller that wants to wait has to queue the load.
    EXPECT_FALSE(Z_NetworkController::loadXML(server.url("/cfg.xml"), c.onDocument(), c.onFail()));
    EXPECT_FALSE(Z_NetworkController::loadImage(server.url("/a.png"), c.onPicture(), c.onFail()));
    run(1000);
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(c.done + c.failed, 0);
}

TEST_F(Net, ADocumentArrivesParsedWithTheCompletionParametersAfterIt) {
    // The outer element has line breaks and blanks around the inner one, so a parser that kept
    // them would make the first child a text node.
    server.serve("/cfg.xml", 200, std::string("<config>\n  ") + kDoc + "\n</config>", "text/xml");
    setNet(true);
    Calls c;
    EXPECT_TRUE(Z_NetworkController::loadXML(server.url("/cfg.xml"), c.onDocument(), c.onFail(), {std::string("p1"), 2}));
    frame();
    ASSERT_EQ(c.done, 1);
    EXPECT_EQ(c.failed, 0);
    ASSERT_EQ(c.doneArgs.size(), 2u);
    EXPECT_EQ(text(c.doneArgs, 0), "p1");
    EXPECT_EQ(std::any_cast<int>(c.doneArgs[1]), 2);
    auto root = c.doc->document_element();
    EXPECT_STREQ(root.name(), "config");
    EXPECT_EQ(root.first_child().type(), pugi::node_element) << "whitespace-only text is dropped";
}

TEST_F(Net, AFailedDocumentIsTracedAndFailsWithItsTextOrTheGivenParameters) {
    setNet(true);
    const std::string url = server.url("/404");
    Calls plain, given;
    Z_NetworkController::loadXML(url, plain.onDocument(), plain.onFail());
    Z_NetworkController::loadXML(url, given.onDocument(), given.onFail(), {}, Params{250.0});
    frame();
    ASSERT_EQ(plain.failed, 1);
    ASSERT_EQ(plain.failArgs.size(), 1u);
    const std::string why = text(plain.failArgs, 0);
    EXPECT_EQ(why.rfind("IO error @:" + url + " ?\?>", 0), 0u) << why;
    ASSERT_EQ(given.failed, 1);
    ASSERT_EQ(given.failArgs.size(), 1u);
    EXPECT_EQ(std::any_cast<double>(given.failArgs[0]), 250.0);
    EXPECT_EQ(plain.done + given.done, 0);
    // Both failures are traced with their text, also the one whose callback got 250.0 in its
    // place.
    auto lines = traced("#CrossPromotion#!!! XML Load Error:");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#CrossPromotion#!!! XML Load Error:" + why);
}

// Text that does not parse leaves a trace line and calls neither callback; a body over the limit
// goes to the failure callback and leaves no parse trace. The third body is over by the 17
// characters of its two tags.
TEST_F(Net, HostileDocumentsCallNeitherPathOrFailWhenTooLarge) {
    struct Case { const char* name; std::string body; bool fails; };
    const Case cases[] = {
        {"not xml", "this is not a document <", false},
        {"unclosed", "<config><more_games>", false},
        {"too large", "<config>" + std::string(Z_NetworkController::MAX_DOCUMENT_BYTES, ' ') + "</config>", true},
    };
    setNet(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        glimmer::Trace::get().clearHistory();
        const std::string path = std::string("/") + std::to_string(&k - cases);
        server.serve(path, 200, k.body, "text/xml");
        Calls c;
        Z_NetworkController::loadXML(server.url(path), c.onDocument(), c.onFail());
        frame();
        EXPECT_EQ(c.done, 0);
        EXPECT_EQ(c.failed, k.fails ? 1 : 0);
        EXPECT_EQ(traced("#CrossPromotion#!!! XML Parse Error:").size(), k.fails ? 0u : 1u);
    }
}

TEST_F(Net, PicturesDecodeOrFailWithTheAddressAndAreNeverTraced) {
    server.serve("/a.png", 200, glimmer::testing::makePng(3, 2), "image/png");
    // The image/png type does not match the body here: the content decides, not the header.
    server.serve("/b.png", 200, "<html>not a picture</html>", "image/png");
    setNet(true);
    Calls good, notPicture, missing;
    Z_NetworkController::loadImage(server.url("/a.png"), good.onPicture(), good.onFail(), {7});
    Z_NetworkController::loadImage(server.url("/b.png"), notPicture.onPicture(), notPicture.onFail());
    Z_NetworkController::loadImage(server.url("/404"), missing.onPicture(), missing.onFail(), {}, Params{std::string("slot 3")});
    frame();
    ASSERT_EQ(good.done, 1);
    EXPECT_EQ(good.picture->width(), 3);
    EXPECT_EQ(good.picture->height(), 2);
    EXPECT_EQ(std::any_cast<int>(good.doneArgs.at(0)), 7);
    ASSERT_EQ(notPicture.failed, 1);
    EXPECT_EQ(text(notPicture.failArgs, 0), "IO error @:" + server.url("/b.png"));
    ASSERT_EQ(missing.failed, 1);
    EXPECT_EQ(text(missing.failArgs, 0), "slot 3");
    // Unlike a failed document, a failed picture leaves no trace line; its callback is the sign to
    // watch.
    EXPECT_TRUE(traced("#CrossPromotion#").empty());
}

TEST_F(Net, AFetchInFlightIsDroppedWithTheController) {
    server.serve("/cfg.xml", 200, kDoc, "text/xml");
    setNet(true);
    Calls c;
    Z_NetworkController::loadXML(server.url("/cfg.xml"), c.onDocument(), c.onFail());
    Z_AdvancedNetworkController::reset();
    Z_NetworkController::unlink();
    // The answer gets 50 chances to arrive, and with the controller gone it reaches neither
    // callback.
    for (int i = 0; i < 50; ++i) http.pump();
    EXPECT_EQ(c.done + c.failed, 0);
}

TEST_F(Net, OwnersKeepTheirWaitingWorkAndCanDropItByIndexOrAllAtOnce) {
    // These serve only as keys: owners are told apart by address.
    int panel = 0, other = 0;
    std::vector<std::string> ran;
    auto note = [&](const Params& p) { ran.push_back(text(p, 0)); };
    // A waiting call gets a nonzero index for later removal; 0 means that it ran at once, as with
    // "now" below.
    const std::size_t a = Z_AdvancedNetworkController::atConnection(&panel, note, {std::string("a")});
    const std::size_t b = Z_AdvancedNetworkController::atConnection(&panel, note, {std::string("b")});
    Z_AdvancedNetworkController::atConnection(&other, note, {std::string("other")});
    int lasting = 0;
    Z_AdvancedNetworkController::addConnectionListener(&panel, [&](glimmer::Event&) { ++lasting; });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    Z_AdvancedNetworkController::removeConnectionListenerAt(&panel, a);
    Z_AdvancedNetworkController::removeConnectionListenerAt(&panel, a);  // already empty: nothing
    setNet(true);
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "other"}));
    EXPECT_EQ(lasting, 1);
    EXPECT_EQ(Z_AdvancedNetworkController::atConnection(&panel, note, {std::string("now")}), 0u);
    EXPECT_EQ(ran.back(), "now");

    setNet(false);
    Z_AdvancedNetworkController::atConnection(&panel, note, {std::string("dropped")});
    // Takes both the queued call and the lasting listener, which would otherwise have counted the
    // next connection.
    Z_AdvancedNetworkController::removeAllConnectionListeners(&panel);
    setNet(true);
    EXPECT_EQ(ran.back(), "now");
    EXPECT_EQ(lasting, 1) << "the lasting listener went with the owner's others";
}

TEST_F(Net, APictureAskedForOfflineIsFetchedAtTheNextConnection) {
    server.serve("/a.png", 200, glimmer::testing::makePng(2, 2), "image/png");
    int key = 0;
    Calls c;
    // The plain loader would refuse here; this one keeps the request and sends it at the next
    // connection, so the caller need not ask again.
    Z_AdvancedNetworkController::loadImageAtConnection(&key, server.url("/a.png"), c.onPicture(), c.onFail(), {1});
    run(2000);
    EXPECT_EQ(server.count("/a.png"), 0u);
    setNet(true);
    frame();
    ASSERT_EQ(c.done, 1);
    EXPECT_EQ(c.picture->width(), 2);
}
