/*
 * Runs CurlHttpClient against a TestHttpServer started by the test itself. A test sends requests,
 * pumps the client until an Outcome holds a response or a failure, then checks what arrived and
 * how often. Callbacks are delivered only from pump, and a request lives no longer than its
 * HttpRequest handle, so a test has to keep the handle and go on pumping. Gate holds an answer
 * back on the server's side, which lets a test cancel, or destroy an owner, between the answer and
 * its delivery. Pictures travel the same way but are decoded before they are handed over.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/services/HttpCurl.h"
#include "platform/services/Xml.h"
#include "services/support/Pump.h"
#include "services/support/TestHttpServer.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

// Short limits so that every fault ends quickly.
HttpLimits fastLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 2000;
    // Shorter than the total limit so that the two can be told apart: a silent server is stopped
    // after 300 ms without data, while a body that keeps trickling gets past this and runs into
    // the 800 ms total.
    l.idleTimeoutMs = 300;
    l.totalTimeoutMs = 800;
    // This is 1048576 bytes, the number the size faults below look for in their message.
    l.maxBodyBytes = 1u << 20;
    l.maxRedirects = 3;
    return l;
}

// Without limits the request falls under the client's own, here those of fastLimits.
HttpRequestParams params(HttpMethod method, std::string url, std::optional<HttpLimits> limits = {}) {
    HttpRequestParams s;
    s.method = method;
    s.url = std::move(url);
    s.limits = limits;
    return s;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { noProxy(); }

    // The handle stays in scope until the outcome is in, since dropping it would cancel the
    // request. If pumpUntil gives up, only an EXPECT fails and an unfinished Outcome is returned,
    // so callers still have to assert on response or failure before reading it.
    Outcome fetch(const std::string& url) {
        Outcome out;
        HttpRequest req = http.getText(url, out.onResponse(), out.onFailure());
        EXPECT_TRUE(pumpUntil(http, [&] { return out.done(); })) << url;
        return out;
    }

    // Declared before the client and so destroyed after it: the client lets go of its requests
    // while the server is still there. Each test gets its own pair, which is why request counts
    // start from zero.
    TestHttpServer server;
    CurlHttpClient http{fastLimits()};
};

TEST_F(HttpClientTest, TextArrivesWithStatusTypeAndBody) {
    server.serve("/doc", 200, "<root><a/></root>", "text/xml; charset=utf-8");
    Outcome out = fetch(server.url("/doc"));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.response->status, 200);
    EXPECT_EQ(out.response->body, "<root><a/></root>");
    EXPECT_EQ(out.response->contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpClientTest, RedirectIsFollowedToItsTarget) {
    Outcome out = fetch(server.url("/hop"));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->body, "hello, glimmer");
    // The response carries the address that finally answered, not the one asked for.
    EXPECT_EQ(out.response->url, server.url("/text"));
}

TEST_F(HttpClientTest, EmptyBodyIsASuccess) {
    Outcome out = fetch(server.url("/empty"));
    ASSERT_TRUE(out.response);
    EXPECT_EQ(out.response->status, 200);
    EXPECT_TRUE(out.response->body.empty());
}

// One way for a request to go wrong, with everything the failure must report about it.
struct FaultCase {
    const char* name;
    // A value with "://" in it is used as a whole address; anything else is a path on the test
    // server.
    std::string path;  // "" means the refused address
    HttpFailure::Kind kind;
    // The last HTTP status received before the fault, or 0 if there was none. A stall after the
    // headers is a Timeout yet still reports 200, and a redirect loop reports 302.
    long status;
    const char* messageHas;
    // GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
    // raw bytes.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class HttpFaultTest : public HttpClientTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HttpFaultTest, FailsCleanlyOnceWithItsKind) {
    const FaultCase& c = GetParam();
    const std::string url = c.path.empty() ? server.refusedUrl()
                            : c.path.find("://") != std::string::npos ? c.path
                                                                      : server.url(c.path);
    Outcome out = fetch(url);
    ASSERT_TRUE(out.failure) << "got a response: " << (out.response ? out.response->body.substr(0, 80) : "");
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.failure->kind, c.kind) << out.failure->message;
    EXPECT_EQ(out.failure->status, c.status);
    // The description depends on the kind alone; the details of this one failure are in the
    // message.
    EXPECT_EQ(out.failure->description, describe(c.kind));
    EXPECT_NE(out.failure->message.find(c.messageHas), std::string::npos) << out.failure->message;
    EXPECT_EQ(http.pending(), 0u);
    // Nothing is called twice, even if pumped on.
    for (int i = 0; i < 10; ++i) http.pump();
    EXPECT_EQ(out.calls, 1);
}

// The lambda at the end names each test after its case. GoogleTest accepts only letters, digits
// and underscores there and needs the names to be unique, which is why they are written as one
// word. A redirect that leaves HTTP is a BadAddress like a bad first address, but with status 302,
// because the server did answer.
INSTANTIATE_TEST_SUITE_P(
    Faults, HttpFaultTest,
    ::testing::Values(
        FaultCase{"refused", "", HttpFailure::Kind::Network, 0, ""},
        FaultCase{"reset", "/reset", HttpFailure::Kind::Network, 0, ""},
        FaultCase{"silentServer", "/silent", HttpFailure::Kind::Timeout, 0, "no data for 300 ms"},
        FaultCase{"stallAfterHeaders", "/stall", HttpFailure::Kind::Timeout, 200, "no data for 300 ms"},
        FaultCase{"slowBodyHitsTotal", "/slow", HttpFailure::Kind::Timeout, 200, "timed out"},
        FaultCase{"truncated", "/truncated", HttpFailure::Kind::Network, 200, ""},
        FaultCase{"huge", "/huge", HttpFailure::Kind::TooLarge, 200, "1048576"},
        FaultCase{"endlessChunked", "/endless", HttpFailure::Kind::TooLarge, 200, "1048576"},
        FaultCase{"serverError", "/500", HttpFailure::Kind::Status, 500, "HTTP 500"},
        FaultCase{"notFound", "/404", HttpFailure::Kind::Status, 404, "HTTP 404"},
        FaultCase{"unknownPath", "/nothing-here", HttpFailure::Kind::Status, 404, "HTTP 404"},
        FaultCase{"redirectLoop", "/loop", HttpFailure::Kind::Network, 302, "redirects"},
        FaultCase{"redirectToFile", "/to-file", HttpFailure::Kind::BadAddress, 302, ""},
        FaultCase{"redirectToFtp", "/to-ftp", HttpFailure::Kind::BadAddress, 302, ""},
        FaultCase{"fileAddress", "file:///etc/hostname", HttpFailure::Kind::BadAddress, 0, ""},
        FaultCase{"notAnAddress", "http://", HttpFailure::Kind::BadAddress, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, RedirectLoopStopsAtTheLimit) {
    Outcome out = fetch(server.url("/loop"));
    ASSERT_TRUE(out.failure);
    // The first request and three redirects, then the client gives up.
    EXPECT_EQ(server.count("/loop"), 4u);
}

TEST_F(HttpClientTest, FetchedDocumentsParseOrFailCleanly) {
    server.serve("/cfg", 200, "<cfg>\n  <more_games>\n    <game name=\"A\"/>\n  </more_games>\n</cfg>", "text/xml");
    struct Case { std::string path; bool parses; };
    // For the client all four are successes, since each came with a good status. Whether the body
    // is usable XML is left to parseXml, so callers have to check both steps.
    for (const Case& c : {Case{"/cfg", true}, Case{"/html", false}, Case{"/malformed", false}, Case{"/empty", false}}) {
        Outcome out = fetch(server.url(c.path));
        ASSERT_TRUE(out.response) << c.path;
        XmlParse p = parseXml(out.response->body);
        EXPECT_EQ(static_cast<bool>(p), c.parses) << c.path;
        // The error text is empty exactly when the parse succeeded, so either may be used to test
        // for success.
        EXPECT_EQ(p.error.empty(), c.parses) << c.path;
    }
}

// A path that answers only once the test opens it.
struct Gate {
    // Both fields are atomic because the test's thread and the server's handlers use them at the
    // same time.
    std::atomic<bool> open{false};
    std::atomic<int> answered{0};
    // The route keeps a pointer to this Gate, so the Gate must not move and must stay alive while
    // a request to it can still be handled. The body is copied into the handler.
    void install(TestHttpServer& server, const std::string& path, const std::string& body) {
        server.route(path, [this, body](const TestHttpServer::Request&, TestHttpServer::Connection& c) {
            // The handler looks at the gate again after each short pause, and also stops waiting
            // when pause returns false, so a gate that is never opened doesn't hold it for good.
            while (!open && c.pause(2)) {}
            c.respond(200, body);
            // Counted after the reply, so a test that sees the count rise knows the server has
            // finished with that request.
            ++answered;
        });
    }
};

// Waits up to about three seconds without pumping, which is the difference from pumpUntil: the
// server moves on while the client delivers nothing. It gives up silently, so the checks that
// follow must catch a condition that never came true.
void waitFor(const std::function<bool()>& cond) {
    for (int i = 0; i < 3000 && !cond(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(HttpClientTest, CallbacksRunOnlyFromPump) {
    Gate gate;
    gate.install(server, "/gated", "late");
    Outcome out, bad;
    HttpRequest req = http.getText(server.url("/gated"), out.onResponse(), out.onFailure());
    HttpRequest early = http.getText("gopher://127.0.0.1/", bad.onResponse(), bad.onFailure());
    EXPECT_EQ(bad.calls, 0);  // not even a failure known at once comes from inside the call
    // Once the server has counted the request it is held at the gate, so the order of the next
    // steps is fixed.
    ASSERT_TRUE(pumpUntil(http, [&] { return server.count("/gated") == 1; }));
    gate.open = true;
    waitFor([&] { return gate.answered == 1; });
    // Gives the reply time to reach this side, so that zero calls means the client held it back
    // and not that it was still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(out.calls, 0);
    // A request stays active until it is delivered, even when its answer has already arrived.
    EXPECT_TRUE(req.active());
    ASSERT_TRUE(pumpUntil(http, [&] { return out.done(); }));
    EXPECT_EQ(out.response->body, "late");
    EXPECT_FALSE(req.active());
    EXPECT_EQ(bad.calls, 1);
}

TEST_F(HttpClientTest, DroppedHandleCancelsAndNeverCallsBack) {
    Gate gate;
    gate.install(server, "/gated", "late");
    Outcome out;
    {
        // The end of this block is the cancel: the handle is destroyed while the server still
        // holds the answer back.
        HttpRequest req = http.getText(server.url("/gated"), out.onResponse(), out.onFailure());
        ASSERT_TRUE(pumpUntil(http, [&] { return server.count("/gated") == 1; }));
    }
    // The request is gone as soon as the handle is, with no pump needed in between.
    EXPECT_EQ(http.pending(), 0u);
    gate.open = true;
    waitFor([&] { return gate.answered == 1; });
    // Goes on pumping for about 30 ms after the server has replied, so a late delivery would show
    // up as a call.
    for (int i = 0; i < 30; ++i) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(out.calls, 0);
}

TEST_F(HttpClientTest, OwnerGoneBeforeDeliveryIsNotCalled) {
    Gate gate;
    gate.install(server, "/gated", "late");
    // Stands for an object that keeps its request as a member and whose callbacks point back to
    // it. Destroying the object destroys the handle too, and that is what keeps the callbacks from
    // reaching freed memory.
    struct Owner {
        HttpRequest req;
        int* calls;
    };
    // Lives outside the owner so that it can still be read once the owner is gone.
    int calls = 0;
    auto owner = std::make_unique<Owner>(Owner{{}, &calls});
    owner->req = http.getText(server.url("/gated"), [o = owner.get()](const HttpResponse&) { ++*o->calls; },
                              [o = owner.get()](const HttpFailure&) { ++*o->calls; });
    ASSERT_TRUE(pumpUntil(http, [&] { return server.count("/gated") == 1; }));
    // The answer is on its way, not yet delivered, when the owner goes.
    gate.open = true;
    waitFor([&] { return gate.answered == 1; });
    owner.reset();
    for (int i = 0; i < 30; ++i) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CallbackMayCancelAnotherFinishedInTheSameBatch) {
    // Both answers are waiting when pumped; whichever is delivered first cancels the other.
    Gate gate;
    gate.install(server, "/g1", "one");
    gate.install(server, "/g2", "two");
    // Optionals let each callback drop the other's handle with reset. Capturing b before it is
    // filled does no harm, as no callback runs before the first pump.
    std::optional<HttpRequest> a, b;
    int calls = 0;
    a = http.getText(server.url("/g1"), [&](const HttpResponse&) { ++calls; b.reset(); }, nullptr);
    b = http.getText(server.url("/g2"), [&](const HttpResponse&) { ++calls; a.reset(); }, nullptr);
    ASSERT_TRUE(pumpUntil(http, [&] { return server.count("/g1") + server.count("/g2") == 2; }));
    gate.open = true;
    // Both replies have to be out before the client is pumped again, or the second would merely be
    // cancelled in flight and not as a finished request.
    waitFor([&] { return gate.answered == 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pumpUntil(http, [&] { return calls > 0; }));
    // The loop above stops at the first delivery; these further pumps give the cancelled request
    // its chance to call back, which would make the count 2.
    for (int i = 0; i < 30; ++i) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
    Outcome second;
    // Declared outside the callback because the new request must outlive it: a handle local to the
    // lambda would cancel the request on return.
    HttpRequest next;
    Outcome first;
    HttpRequest req = http.getText(
        server.url("/text"),
        [&](HttpResponse r) {
            first.response = std::move(r);
            ++first.calls;
            // Starts a request while pump is still delivering another, so the client must accept
            // new work in the middle of its own loop.
            next = http.getText(server.url("/hop"), second.onResponse(), second.onFailure());
        },
        first.onFailure());
    ASSERT_TRUE(pumpUntil(http, [&] { return second.done(); }));
    ASSERT_TRUE(second.response);
    EXPECT_EQ(second.response->body, "hello, glimmer");
}

TEST_F(HttpClientTest, ClientDestroyedWithRequestsOutstanding) {
    Outcome out;
    // Declared outside the block so that the handle outlives the client it came from.
    HttpRequest req;
    {
        CurlHttpClient shortLived(fastLimits());
        req = shortLived.getText(server.url("/silent"), out.onResponse(), out.onFailure());
        for (int i = 0; i < 10; ++i) shortLived.pump();
    }
    EXPECT_FALSE(req.active());
    req.cancel();  // reaches nothing, harmlessly
    // Destroying a client drops its open requests without reporting a failure, so an owner that
    // waits for a callback gets none.
    EXPECT_EQ(out.calls, 0);
}

TEST_F(HttpClientTest, ManyRequestsAtOnceAllComplete) {
    constexpr int n = 24;
    // Sized once and never grown, because the callbacks write into these elements and a
    // reallocation would leave them pointing at old memory.
    std::vector<Outcome> outs(n);
    std::vector<HttpRequest> reqs;
    reqs.reserve(n);
    for (int i = 0; i < n; ++i)
        reqs.push_back(http.getText(server.url(i % 2 ? "/text" : "/404"), outs[i].onResponse(), outs[i].onFailure()));
    ASSERT_TRUE(pumpUntil(http, [&] {
        return std::all_of(outs.begin(), outs.end(), [](const Outcome& o) { return o.done(); });
    }));
    // Odd numbers asked for /text and even ones for /404, so 12 succeed and 12 fail. Checking each
    // by its index shows that no answer went to another request's callbacks.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(outs[i].calls, 1);
        EXPECT_EQ(static_cast<bool>(outs[i].response), i % 2 == 1) << i;
    }
}

TEST_F(HttpClientTest, PostCarriesItsBodyAndHeadFetchesNone) {
    server.serve("/collect", 200, "ignored body");
    Outcome posted, head;
    HttpRequestParams post = params(HttpMethod::Post, server.url("/collect"));
    post.body = "v=1&t=event";
    post.contentType = "application/x-www-form-urlencoded";
    HttpRequest p = http.send(post, posted.onResponse(), posted.onFailure());
    HttpRequest h = http.send(params(HttpMethod::Head, server.url("/text")), head.onResponse(), head.onFailure());
    ASSERT_TRUE(pumpUntil(http, [&] { return posted.done() && head.done(); }));
    ASSERT_TRUE(posted.response && head.response);
    // A GET of the same path returns "hello, glimmer", so an empty body here is due to the HEAD
    // method.
    EXPECT_TRUE(head.response->body.empty());
    auto reqs = server.requests();
    // Returns a copy of the first request the server saw for a path. The path must have been
    // requested, as the search result is used directly; pumping until both outcomes are done
    // ensures that.
    auto at = [&](const std::string& path) {
        return *std::find_if(reqs.begin(), reqs.end(), [&](const auto& r) { return r.path == path; });
    };
    EXPECT_EQ(at("/collect").method, "POST");
    EXPECT_EQ(at("/collect").body, "v=1&t=event");
    EXPECT_EQ(at("/collect").headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(at("/text").method, "HEAD");
}

TEST_F(HttpClientTest, PerRequestLimitsOverrideTheClients) {
    HttpLimits tight = fastLimits();
    // The body "hello, glimmer" has 14 bytes: over this cap of 5 but far below the client's own
    // limit, so only the per-request limit can cause the failure.
    tight.maxBodyBytes = 5;
    Outcome out;
    HttpRequest r = http.send(params(HttpMethod::Get, server.url("/text"), tight), out.onResponse(),
                              out.onFailure());
    ASSERT_TRUE(pumpUntil(http, [&] { return out.done(); }));
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->kind, HttpFailure::Kind::TooLarge);
    // Exactly at the cap is still allowed.
    tight.maxBodyBytes = std::string("hello, glimmer").size();
    Outcome exact;
    HttpRequest r2 = http.send(params(HttpMethod::Get, server.url("/text"), tight),
                               exact.onResponse(), exact.onFailure());
    ASSERT_TRUE(pumpUntil(http, [&] { return exact.done(); }));
    EXPECT_TRUE(exact.response);
}

TEST_F(HttpClientTest, PictureIsDecodedToRgba) {
    server.serve("/pic.png", 200, makePng(5, 3), "image/png");
    DecodedPicture pic;
    int calls = 0;
    HttpRequest r = http.getPicture(server.url("/pic.png"), [&](DecodedPicture p) { pic = std::move(p); ++calls; },
                                    [&](const HttpFailure&) { ++calls; });
    ASSERT_TRUE(pumpUntil(http, [&] { return calls > 0; }));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic.width(), 5);
    EXPECT_EQ(pic.height(), 3);
    EXPECT_EQ(pic.surface()->format->format, SDL_PIXELFORMAT_RGBA32);
    // Row 2 is two pitches down and column 4 is 4 * 4 bytes in, which is the last pixel of the 5 x
    // 3 picture. A mix-up of width and height, or of the channel order, would show here.
    auto* px = static_cast<uint8_t*>(pic.surface()->pixels) + 2 * pic.surface()->pitch + 4 * 4;
    EXPECT_EQ(px[0], 160);
    EXPECT_EQ(px[1], 80);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], 255);
}

TEST_F(HttpClientTest, OnlyWebPictureFormatsAreDecoded) {
    // A BMP that SDL itself would read is still refused.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    std::string bmp(4096, '\0');
    const size_t cap = bmp.size();
    SDL_RWops* rw = SDL_RWFromMem(bmp.data(), static_cast<int>(cap));
    // The last argument leaves the stream open, because its position afterwards gives the file's
    // length, to which the buffer is then cut.
    ASSERT_EQ(SDL_SaveBMP_RW(s, rw, 0), 0);
    bmp.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    SDL_RWops* check = SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size()));
    // Proves that the bytes are a valid BMP, so the refusal below is decodePicture's own choice of
    // formats. The 1 makes SDL close the stream as well.
    SDL_Surface* readable = SDL_LoadBMP_RW(check, 1);
    ASSERT_NE(readable, nullptr);
    SDL_FreeSurface(readable);
    EXPECT_FALSE(decodePicture(bmp));
    EXPECT_TRUE(decodePicture(makePng(2, 2)));
}

TEST_F(HttpClientTest, PictureFailures) {
    struct Case { std::string path; HttpFailure::Kind kind; };
    // Status and size are judged before decoding, so /404 and /endless keep their usual kinds. An
    // empty body, which getText accepts, is no picture and fails here.
    for (const Case& c : {Case{"/text", HttpFailure::Kind::NotAPicture}, Case{"/empty", HttpFailure::Kind::NotAPicture},
                          Case{"/404", HttpFailure::Kind::Status}, Case{"/endless", HttpFailure::Kind::TooLarge}}) {
        std::optional<HttpFailure> fail;
        int calls = 0;
        HttpRequest r = http.getPicture(server.url(c.path), [&](DecodedPicture) { ++calls; },
                                        [&](HttpFailure f) { fail = std::move(f); ++calls; });
        ASSERT_TRUE(pumpUntil(http, [&] { return calls > 0; })) << c.path;
        ASSERT_TRUE(fail) << c.path;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(fail->kind, c.kind) << c.path;
    }
}

}  // namespace
