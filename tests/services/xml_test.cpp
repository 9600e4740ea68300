/*
 * Pins down what parseXml accepts, drops and refuses, and how its result is read. A parse result
 * converts to true on success and then offers root(); on failure root() is a null node and error
 * says why. The tests go through whitespace, character references, the lookup helpers, entities,
 * broken input, encodings and depth, and end with the lifetime of the parsed text.
 */
#include <gtest/gtest.h>

#include "platform/services/Xml.h"

using namespace glimmer;

namespace {

TEST(Xml, WhitespaceOnlyTextIsDropped) {
    // The newlines and tabs between elements would be text nodes if kept, and so would the single
    // space inside game B.
    XmlParse p = parseXml("<cfg>\n  <more_games>\n    <game name=\"A\"/>\n\t<game name=\"B\"> </game>\n  </more_games>\n</cfg>\n");
    ASSERT_TRUE(p) << p.error;
    pugi::xml_node games = p.root().child("more_games");
    // Only the two elements: no text nodes between them, none inside the second game.
    int nodes = 0;
    for (pugi::xml_node n : games.children()) {
        ++nodes;
        EXPECT_EQ(n.type(), pugi::node_element);
    }
    EXPECT_EQ(nodes, 2);
    // last_child() is game B, so this checks the space inside it.
    EXPECT_FALSE(games.last_child().first_child());
}

// References such as &#32; and &#10; count as the whitespace they stand for. In the third element
// the x makes the text meaningful, and then the spaces around it stay.
TEST(Xml, WhitespaceOnlyTextWrittenAsReferencesIsDroppedToo) {
    XmlParse p = parseXml("<r><a>&#32;&#10;</a><b>&#x20;\t&#9;&#13;</b><c>&#32;x&#32;</c></r>");
    ASSERT_TRUE(p) << p.error;
    EXPECT_FALSE(p.root().child("a").first_child());
    EXPECT_FALSE(p.root().child("b").first_child());
    EXPECT_STREQ(p.root().child("c").text().get(), " x ");
}

// Text is read here as C strings, so a NUL would hide what follows it: "a&#0;b" would read as just
// "a". Decimal and hex forms are refused however many zeros they have, in attributes as well as in
// text.
TEST(Xml, ACharacterReferenceToNulIsRefused) {
    const char* refused[] = {
        "<r>a&#0;b</r>", "<r a=\"x&#0;y\"/>", "<r>&#x0;</r>", "<r>&#00000;</r>", "<r><g n=\"&#x000;\"/></r>",
    };
    for (const char* doc : refused) {
        XmlParse p = parseXml(doc);
        EXPECT_FALSE(p) << doc;
        EXPECT_NE(p.error.find("NUL"), std::string::npos) << doc << ": " << p.error;
    }
    // Where nothing is a reference, the same characters are only text.
    const char* kept[] = {"<r><![CDATA[&#0;]]></r>", "<r><!-- &#0; --></r>", "<r>&#10;1&#48;</r>", "<r>&amp;#0;</r>"};
    for (const char* doc : kept) EXPECT_TRUE(parseXml(doc)) << doc;
    // References are decoded once: &amp; becomes an ampersand, and the "&#0;" this produces is not
    // decoded again.
    EXPECT_STREQ(parseXml("<r>&amp;#0;</r>").root().text().get(), "&#0;");
    // &#48; is the digit 0, so a zero character is kept where a NUL is not.
    EXPECT_STREQ(parseXml("<r>1&#48;</r>").root().text().get(), "10");
}

TEST(Xml, MeaningfulTextAndEscapesSurvive) {
    XmlParse p = parseXml("<r><t> two words </t><a v=\"x &amp; y &lt;3\"/></r>");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p.root().child("t").text().get(), " two words ");
    EXPECT_EQ(xmlAttr(p.root().child("a"), "v"), "x & y <3");
}

TEST(Xml, RootNameIsNotJudged) {
    for (const char* doc : {"<moregames><x/></moregames>", "<anything/>", "<?xml version=\"1.0\"?><z:q xmlns:z=\"u\"/>"}) {
        XmlParse p = parseXml(doc);
        EXPECT_TRUE(p) << doc << ": " << p.error;
    }
}

TEST(Xml, AbsentAttributeReadsEmptyAndChildrenKeepOrder) {
    XmlParse p = parseXml(
        "<r><banner_config><banner image=\"1\"/><note/><banner image=\"2\" apk=\"\"/></banner_config>"
        "<banner_config><banner image=\"3\"/></banner_config></r>");
    ASSERT_TRUE(p);
    std::vector<std::string> images;
    // The note element between the banners is skipped by name, and the results follow document
    // order across both banner_config elements.
    for (pugi::xml_node cfg : xmlChildren(p.root(), "banner_config"))
        for (pugi::xml_node b : xmlChildren(cfg, "banner")) images.push_back(xmlAttr(b, "image"));
    EXPECT_EQ(images, (std::vector<std::string>{"1", "2", "3"}));
    pugi::xml_node first = p.root().child("banner_config").child("banner");
    // An attribute that is empty, one that is absent and one on a null node all read as "", so
    // callers cannot tell them apart through xmlAttr.
    EXPECT_EQ(xmlAttr(first, "apk"), "");
    EXPECT_EQ(xmlAttr(first, "link"), "");
    EXPECT_EQ(xmlAttr(pugi::xml_node(), "image"), "");
    EXPECT_TRUE(xmlChildren(pugi::xml_node(), "banner").empty());
}

// A reference to a declared entity stays in the text as "&x;", in attributes and in content. The
// nested case would grow tenfold per level if expanded: 10 characters, then 100, then 1000.
TEST(Xml, DeclaredEntitiesAreNeverExpanded) {
    struct Case { const char* name; const char* doc; };
    const Case cases[] = {
        {"external file", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r a=\"&x;\">&x;</r>"},
        {"external web", "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r a=\"&x;\">&x;</r>"},
        {"internal", "<!DOCTYPE r [<!ENTITY x \"boom\">]><r a=\"&x;\">&x;</r>"},
        {"laughs", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY x \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r a=\"&x;\">&x;</r>"},
    };
    for (const Case& c : cases) {
        XmlParse p = parseXml(c.doc);
        ASSERT_TRUE(p) << c.name << ": " << p.error;
        EXPECT_EQ(xmlAttr(p.root(), "a"), "&x;") << c.name;
        EXPECT_STREQ(p.root().text().get(), "&x;") << c.name;
    }
}

TEST(Xml, BrokenDocumentsFailWithAReason) {
    // The document is a std::string because the binary sample holds NUL bytes; its explicit length
    // of 16 keeps the part after the first one.
    struct Case { const char* name; std::string doc; };
    const Case cases[] = {
        {"empty", ""},
        {"whitespace", "  \n\t "},
        {"plain text", "Service Unavailable"},
        {"comment only", "<!-- nothing -->"},
        {"unclosed", "<root><banner_config><banner image=\"a.png\"></banner_config>"},
        {"html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>x<br></body></html>"},
        {"bad attribute", "<r a=b/>"},
        {"truncated", "<r><game name=\"A"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const Case& c : cases) {
        XmlParse p = parseXml(c.doc);
        EXPECT_FALSE(p) << c.name;
        // A failed parse gives no partial tree, so callers that go on to look up children find
        // nothing.
        EXPECT_FALSE(p.root()) << c.name;
        EXPECT_FALSE(p.error.empty()) << c.name;
    }
    // Offsets count from 0: "<r><a>" fills 0 to 5 and "</" takes 6 and 7, so 8 is the b that does
    // not match.
    EXPECT_NE(parseXml("<r><a></b></r>").error.find("offset 8"), std::string::npos) << parseXml("<r><a></b></r>").error;
}

TEST(Xml, EncodingsAreDetected) {
    // UTF-8 with a byte order mark, and UTF-16LE.
    XmlParse a = parseXml("\xEF\xBB\xBF<r n=\"caf\xC3\xA9\"/>");
    ASSERT_TRUE(a) << a.error;
    EXPECT_EQ(xmlAttr(a.root(), "n"), "caf\xC3\xA9");
    // FF FE is the byte order mark of UTF-16LE. Each ASCII character then takes two bytes, its own
    // code and a zero, so "<" becomes 3C 00. The values read back are UTF-8 in both cases.
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string("<r n=\"ok\"/>")) utf16 += std::string{ch, '\0'};
    XmlParse b = parseXml(utf16);
    ASSERT_TRUE(b) << b.error;
    EXPECT_EQ(xmlAttr(b.root(), "n"), "ok");
}

// 200000 open tags and as many closing ones make 1.4 million characters. A parser that called
// itself once per level could run out of stack here.
TEST(Xml, DeepNestingParsesWithoutRecursion) {
    constexpr int depth = 200000;
    std::string doc;
    for (int i = 0; i < depth; ++i) doc += "<d>";
    for (int i = 0; i < depth; ++i) doc += "</d>";
    XmlParse p = parseXml(doc);
    ASSERT_TRUE(p) << p.error;
    EXPECT_STREQ(p.root().name(), "d");
}

TEST(Xml, ParsedDocumentOutlivesItsText) {
    XmlParse p;
    {
        std::string text = "<r><game name=\"Pony\"/></r>";
        p = parseXml(text);
        // Overwriting the text before it is destroyed makes a parse result that still points into
        // it show up as a wrong name, without relying on what freed memory holds.
        text.assign(text.size(), 'x');
    }
    EXPECT_EQ(xmlAttr(p.root().child("game"), "name"), "Pony");
}

}  // namespace
