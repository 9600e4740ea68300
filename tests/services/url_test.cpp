#include "platform/services/Url.h"

#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;

// The history is shared by the whole process, so a test notes its size first and passes it as
// mark; entries left by earlier tests are then skipped.
std::vector<std::string> urlRecordsSince(size_t mark) {
    std::vector<std::string> out;
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i)
        if (h[i]["kind"] == "url") out.push_back(h[i]["url"]);
    return out;
}

struct UrlCase {
    const char* asked;
    const char* desktop;  // nullptr: refused
};

TEST(Url, StoreLinksBecomeTheStoresWebPagesWithTheirValuesEncodedAfresh) {
    // A search without a c value gains c=apps, while a given one is kept. Values are decoded and
    // encoded again: in "x%zz%4" neither percent sign starts a valid escape, so both are taken
    // literally and become %25. Empty pairs vanish, a bare "flag" becomes "flag=" and the fragment
    // is dropped. A missing or empty id, a missing q, an unknown page or a line break refuses the
    // link.
    const UrlCase cases[] = {
        {"market://search?q=pub:Quillon+media", "https://play.google.com/store/search?q=pub:Quillon+media&c=apps"},
        {"market://details?id=air.com.quillonmedia.wavelark&referrer=utm_source%3DGlimmerdell%26utm_medium%3DIconIntro",
         "https://play.google.com/store/apps/details?id=air.com.quillonmedia.wavelark&referrer=utm_source%3DGlimmerdell%26utm_medium%3DIconIntro"},
        {"market://details?id=com.example.game", "https://play.google.com/store/apps/details?id=com.example.game"},
        {"MARKET://details?id=a", "https://play.google.com/store/apps/details?id=a"},
        {"market://dev?id=Quillon+Media", "https://play.google.com/store/apps/dev?id=Quillon+Media"},
        {"market://search?q=pub:Quillon media&c=games", "https://play.google.com/store/search?q=pub:Quillon+media&c=games"},
        // What comes in is decoded and encoded again: nothing can slip out of its value.
        {"market://details?id=x&ref=a b<script>\"'", "https://play.google.com/store/apps/details?id=x&ref=a+b%3Cscript%3E%22%27"},
        {"market://details?id=x%26evil%3D1", "https://play.google.com/store/apps/details?id=x%26evil%3D1"},
        {"market://details?id=x%zz%4", "https://play.google.com/store/apps/details?id=x%25zz%254"},
        {"market://details?id=%E2%9C%A8&&flag", "https://play.google.com/store/apps/details?id=%E2%9C%A8&flag="},
        {"market://details?id=x#top", "https://play.google.com/store/apps/details?id=x"},
        {"market://details?id=", nullptr},
        {"market://details", nullptr},
        {"market://search?c=apps", nullptr},
        {"market://apps/collection/top", nullptr},
        {"market://details?id=a\nb", nullptr},
    };
    for (auto& c : cases) {
        // Names the link in the failure message, since the cases share the same assertions.
        SCOPED_TRACE(c.asked);
        auto got = desktopUrl(c.asked);
        if (c.desktop) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.desktop);
        } else {
            // The message is built only when the check fails, which is when got holds a value, so
            // reading it there is valid.
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
}

TEST(Url, OnlyWebAndStoreSchemesAreAccepted) {
    // Web links keep their text, including the scheme's case; characters such as spaces, backticks
    // and non-ASCII bytes become percent escapes. A space turns into %20 here, not into the plus
    // sign used for store values. Refused are other schemes, a leading space or dash, a missing
    // host and control characters.
    const UrlCase cases[] = {
        {"https://quillonmedia.example/games", "https://quillonmedia.example/games"},
        {"http://a.example", "http://a.example"},
        {"HTTPS://A.EXAMPLE/x?y=1#z", "HTTPS://A.EXAMPLE/x?y=1#z"},
        {"https://a.example/$(rm -rf ~);`id`|x", "https://a.example/$(rm%20-rf%20~);%60id%60%7Cx"},
        {"https://a.example/caf\xC3\xA9", "https://a.example/caf%C3%A9"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://a.example/x", nullptr},
        {"intent://scan/#Intent;scheme=zxing;end", nullptr},
        {"mailto:a@b.example", nullptr},
        {"", nullptr},
        {"-https://a.example", nullptr},
        {" https://a.example", nullptr},
        {"http:/a.example", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"https://a.example/\r\nX-Header: 1", nullptr},
        {"https://a.example/\x7F", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.asked);
        auto got = desktopUrl(c.asked);
        if (c.desktop) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.desktop);
        } else {
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
    // 9018 plain characters: nothing but the length can refuse this one.
    EXPECT_FALSE(desktopUrl("https://a.example/" + std::string(9000, 'a')).has_value());
}

TEST(Url, TheRecordingOpenerRecordsAcceptedLinksAsAskedAndTracesRefusals) {
    RecordingUrlOpener urls;
    size_t mark = Trace::get().history().size();
    EXPECT_TRUE(urls.open("market://search?q=pub:Quillon+media"));
    EXPECT_FALSE(urls.open("file:///etc/passwd"));
    EXPECT_TRUE(urls.open("https://a.example"));
    // opened() keeps the links as they were asked for, and openedOnDesktop() gives the converted
    // form. The refused link is in neither the list nor the url records.
    EXPECT_EQ(urls.opened(), (std::vector<std::string>{"market://search?q=pub:Quillon+media", "https://a.example"}));
    EXPECT_EQ(urls.openedOnDesktop()[0], "https://play.google.com/store/search?q=pub:Quillon+media&c=apps");
    EXPECT_EQ(urlRecordsSince(mark), urls.opened());
    bool refusalTraced = false;
    // The text field is read only for records of kind "trace", because the && stops at any other
    // kind.
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i)
        refusalTraced |= h[i]["kind"] == "trace" && h[i]["text"].get<std::string>().find("file:///etc/passwd") != std::string::npos;
    EXPECT_TRUE(refusalTraced);
}

// The desktop's opener is replaced by a script that passes its first argument back through a FIFO,
// so the test sees exactly what reached the desktop, as one argument.
class DesktopOpen : public ::testing::Test {
protected:
    // The script prints its argument count and its first argument, so a link split in two would
    // show as a count above 1.
    void SetUp() override {
        fifo_ = dir_ / "opened";
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        const std::string script = dir_ / "xdg-open";
        {
            // The inner scope closes the file, so the script is complete on disk before anything
            // runs it.
            std::ofstream out(script);
            out << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << fifo_ << "'\n";
        }
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        oldPath_ = path ? path : "";
        // The test's folder goes in front, so its xdg-open is found before an installed one, while
        // the script's shell still has the usual PATH.
        setenv("PATH", (dir_.path() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // What the opener received: "<argument count>|<first argument>".
    std::string received() {
        // Without O_NONBLOCK this open would wait for a writer, and would hang if the opener never
        // ran. The script's own open of the FIFO blocks until this reader exists, so the two may
        // arrive in either order.
        int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        pollfd p{fd, POLLIN, 0};
        std::string out;
        // The wait is a guard against a hang when the opener never runs, not a timing.
        while (poll(&p, 1, 20000) > 0) {
            char buf[4096];
            // A read of 0 means the script has closed its end and the message is complete; EAGAIN
            // means only that nothing is there yet, so the loop polls again.
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                out.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        close(fd);
        return out;
    }

    TempDir dir_;
    std::string fifo_;
    std::string oldPath_;
};

TEST_F(DesktopOpen, TheDesktopGetsTheStoresWebPageAsOneArgument) {
    DesktopUrlOpener urls;
    size_t mark = Trace::get().history().size();
    // open() has to return without waiting for the script, which stays blocked on the FIFO until
    // received() is called.
    ASSERT_TRUE(urls.open("market://details?id=air.com.quillonmedia.wavelark&referrer=a%3Bb"));
    EXPECT_EQ(received(), "1|https://play.google.com/store/apps/details?id=air.com.quillonmedia.wavelark&referrer=a%3Bb");
    EXPECT_EQ(urlRecordsSince(mark),
              std::vector<std::string>{"market://details?id=air.com.quillonmedia.wavelark&referrer=a%3Bb"});
}

// Only the space is escaped. The dollar sign, parentheses, semicolon and quote arrive literally
// and in one argument, which shows that no shell interpreted the link on the way.
TEST_F(DesktopOpen, ShellCharactersReachTheDesktopUntouched) {
    DesktopUrlOpener urls;
    ASSERT_TRUE(urls.open("https://a.example/?q=$(touch pwned);x'y"));
    EXPECT_EQ(received(), "1|https://a.example/?q=$(touch%20pwned);x'y");
}

TEST_F(DesktopOpen, ARefusedLinkNeverReachesTheDesktop) {
    DesktopUrlOpener urls;
    size_t mark = Trace::get().history().size();
    EXPECT_FALSE(urls.open("file:///etc/passwd"));
    // A refused link leaves no url record; only accepted ones are logged that way.
    EXPECT_TRUE(urlRecordsSince(mark).empty());
    // The next accepted link is the first thing the desktop sees.
    ASSERT_TRUE(urls.open("https://b.example"));
    EXPECT_EQ(received(), "1|https://b.example");
}

// The second argument lists characters to leave as they are: "a:b" becomes "a%3Ab" with an empty
// list and stays "a:b" when the colon is listed. Spaces become plus signs, so a real plus must
// become %2B to stay distinct.
TEST(Url, OneFormEncoderForAnalyticsAndStoreLinks) {
    struct Case { const char* value; const char* keep; const char* encoded; };
    const Case cases[] = {
        {"AZaz09-_.~", "", "AZaz09-_.~"},
        {"a b", "", "a+b"},
        {"utm_source=G&x", "", "utm_source%3DG%26x"},
        {"a:b", "", "a%3Ab"},          // an analytics value
        {"a:b", ":", "a:b"},           // a store link's value
        {"\xC3\xA9/+%", "", "%C3%A9%2F%2B%25"},
        {"", "", ""},
    };
    for (auto& c : cases) EXPECT_EQ(formEncode(c.value, c.keep), c.encoded) << c.value;
}

}  // namespace
}  // namespace glimmer
