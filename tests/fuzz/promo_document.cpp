// The cross-promotion document as the module meets it: fetched text parsed as the loader
// parses it, then read as the panel and the interstitial read it. Whatever arrives, the reader
// returns, the panel's verdict agrees with what was read, and each list holds exactly the
// entries of its section, every value an attribute's text.
#include <cstring>
#include <string>
#include <string_view>

#include "Check.h"
#include "more_games/PromoDocument.h"
#include "platform/services/Xml.h"

namespace {

std::size_t bannersUnder(pugi::xml_node root, const char* section) {
    std::size_t n = 0;
    for (pugi::xml_node s = root.child(section); s; s = s.next_sibling(section))
        for (pugi::xml_node b = s.child("banner"); b; b = b.next_sibling("banner")) ++n;
    return n;
}

void sameEntry(const PromoEntry& e, pugi::xml_node n) {
    FUZZ_CHECK(e.image == n.attribute("image").value());
    FUZZ_CHECK(e.link == n.attribute("link").value());
    FUZZ_CHECK(e.apk == n.attribute("apk").value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    XmlParse p = parseXml(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!p) return 0;  // the loader traces it and the panel stays not ready
    const PromoDocument d = PromoDocument::read(*p.doc);
    const pugi::xml_node root = p.doc->document_element();

    FUZZ_CHECK(d.banners.size() == bannersUnder(root, "banner_config"));
    FUZZ_CHECK(d.interstitial.size() == bannersUnder(root, "interstitial"));
    FUZZ_CHECK(d.interstitial_portrait.size() == bannersUnder(root, "interstitial_portrait"));
    std::size_t i = 0;
    for (pugi::xml_node s = root.child("banner_config"); s; s = s.next_sibling("banner_config"))
        for (pugi::xml_node b = s.child("banner"); b; b = b.next_sibling("banner")) sameEntry(d.banners[i++], b);

    // Only the first more_games counts.
    const pugi::xml_node more = root.child("more_games");
    std::size_t g = 0;
    for (pugi::xml_node n = more.child("game"); n; n = n.next_sibling("game"), ++g) {
        FUZZ_CHECK(g < d.games.size());
        const PromoGame& game = d.games[g];
        FUZZ_CHECK(game.name == n.attribute("name").value());
        FUZZ_CHECK(game.image == n.attribute("image").value());
        FUZZ_CHECK(game.new_tag == (std::strcmp(n.attribute("new_tag").value(), "true") == 0));
    }
    FUZZ_CHECK(g == d.games.size());

    const std::string why = d.panelProblem();
    FUZZ_CHECK(why.empty() == (!d.banners.empty() && !d.games.empty()));
    if (d.banners.empty()) FUZZ_CHECK(why == "no banner entry");
    return 0;
}
