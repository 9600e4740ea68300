/*
 * Checks that RecordingHttpClient, whose answers come from the test and not from a server, looks
 * to its callers like the real client. A test starts a request, supplies the answer by id with
 * respond or by address with route or routeFailure, and then pumps to have it delivered. Dropping
 * the handle before the pump cancels the request, and the record of it remains for the test to
 * inspect.
 */
#include <gtest/gtest.h>

#include "platform/services/HttpRecorder.h"
#include "services/support/Pump.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

TEST(RecordingHttp, AnswersArriveOnlyFromPumpAndStatusesFailAsFromTheRealClient) {
    RecordingHttpClient http;
    struct Case { long status; bool ok; };
    // A status of 302 given directly counts as a response, because nothing is followed here; 404
    // and 500 become Status failures.
    for (const Case& c : {Case{200, true}, Case{204, true}, Case{302, true}, Case{404, false}, Case{500, false}}) {
        Outcome out;
        HttpRequest r = http.getText("http://cfg.test/a.xml", out.onResponse(), out.onFailure());
        ASSERT_TRUE(http.respond(r.id(), HttpResponse{c.status, "", "text/xml", "<r/>"}));
        EXPECT_FALSE(http.respond(r.id(), HttpResponse{200, "", "", ""}));  // one answer only
        EXPECT_EQ(out.calls, 0);
        http.pump();
        ASSERT_EQ(out.calls, 1) << c.status;
        EXPECT_EQ(static_cast<bool>(out.response), c.ok) << c.status;
        if (out.response) {
            EXPECT_EQ(out.response->body, "<r/>");
            // The answer was built without an address; the client fills in the one requested.
            EXPECT_EQ(out.response->url, "http://cfg.test/a.xml");
        } else {
            EXPECT_EQ(out.failure->kind, HttpFailure::Kind::Status);
            EXPECT_EQ(out.failure->status, c.status);
            EXPECT_EQ(out.failure->url, "http://cfg.test/a.xml");
        }
    }
}

TEST(RecordingHttp, RoutesAnswerWaitingAndLaterRequests) {
    RecordingHttpClient http;
    Outcome early, late, other;
    HttpRequest a = http.getText("http://cfg.test/a", early.onResponse(), early.onFailure());
    HttpRequest b = http.getText("http://cfg.test/b", other.onResponse(), other.onFailure());
    // Set between two requests to the same address: it answers the one already waiting as well as
    // the one made afterwards.
    http.route("http://cfg.test/a", HttpResponse{200, "", "", "A"});
    HttpRequest c = http.getText("http://cfg.test/a", late.onResponse(), late.onFailure());
    http.pump();
    EXPECT_EQ(early.response->body, "A");
    EXPECT_EQ(late.response->body, "A");
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(http.pending(), 1u);
    // Counts the requests made to an address, whether or not they have been answered.
    EXPECT_EQ(http.countTo("http://cfg.test/a"), 2u);
    http.routeFailure("http://cfg.test/b", HttpFailure{HttpFailure::Kind::Timeout, 0, "", "", "slow"});
    http.pump();
    ASSERT_TRUE(other.failure);
    // The description was left out above and is filled in from the kind.
    EXPECT_EQ(other.failure->description, "timeout");
}

TEST(RecordingHttp, CancelledRequestsAreMarkedAndSilent) {
    RecordingHttpClient http;
    Outcome out;
    {
        HttpRequest r = http.getText("http://cfg.test/a", out.onResponse(), out.onFailure());
        http.respond(r.id(), HttpResponse{200, "", "", "x"});
    }  // dropped after the answer, before delivery
    http.pump();
    EXPECT_EQ(out.calls, 0);
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_TRUE(http.requests()[0].cancelled);
    // Being answered means being delivered: respond was called for this request, but it was
    // cancelled before the pump.
    EXPECT_FALSE(http.requests()[0].answered);
}

TEST(RecordingHttp, PicturesDecodeFromTheAnswerBytes) {
    RecordingHttpClient http;
    int good = 0;
    std::optional<HttpFailure> bad;
    HttpRequest r = http.getPicture("http://img.test/x.png", [&](DecodedPicture) { ++good; },
                                    [&](const HttpFailure& f) { bad = f; });
    // The content type claims a PNG, but the decision rests on the bytes.
    http.respond(r.id(), HttpResponse{200, "", "image/png", "<html>not a picture</html>"});
    http.pump();
    EXPECT_EQ(good, 0);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->kind, HttpFailure::Kind::NotAPicture);
}

}  // namespace
