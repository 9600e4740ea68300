/*
 * Turns the parsed configuration into plain lists of text entries and tells whether they suffice
 * for the panel. Nothing is rejected while reading: absent sections leave their lists empty, and
 * panelProblem is asked afterwards.
 */
#include "more_games/PromoDocument.h"

#include "platform/services/Xml.h"

namespace {
PromoEntry entry(pugi::xml_node n) {
    return {glimmer::xmlAttr(n, "image"), glimmer::xmlAttr(n, "link"), glimmer::xmlAttr(n, "apk")};
}

void readBanners(pugi::xml_node root, const char* section, std::vector<PromoEntry>& out) {
    // Sections of the same name are joined into one list, in document order.
    for (auto s : glimmer::xmlChildren(root, section))
        for (auto b : glimmer::xmlChildren(s, "banner")) out.push_back(entry(b));
}
}  // namespace

PromoDocument PromoDocument::read(const pugi::xml_document& doc) {
    PromoDocument d;
    const pugi::xml_node root = doc.document_element();
    readBanners(root, "banner_config", d.banners);
    readBanners(root, "interstitial", d.interstitial);
    readBanners(root, "interstitial_portrait", d.interstitial_portrait);
    // A missing element gives a null node, which tests false, so games stays empty.
    if (pugi::xml_node more = root.child("more_games")) {
        for (auto g : glimmer::xmlChildren(more, "game"))
            d.games.push_back({glimmer::xmlAttr(g, "name"), glimmer::xmlAttr(g, "image"), glimmer::xmlAttr(g, "link"),
                               glimmer::xmlAttr(g, "apk"), glimmer::xmlAttr(g, "new_tag") == "true"});
    }
    return d;
}

// Only the panel's two lists are examined; the interstitial lists may be empty without a
// complaint.
std::string PromoDocument::panelProblem() const {
    if (banners.empty()) return "no banner entry";
    if (games.empty()) return "no game entry";
    return "";
}
