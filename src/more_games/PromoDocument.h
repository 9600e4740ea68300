#pragma once
// What the module reads of a configuration document. The root's name is not examined; every
// value is an attribute read as text, an absent one as the empty text. The document comes from
// the network: its texts are only ever drawn or handed to the URL service, never interpreted.
#include <string>
#include <vector>

#include <pugixml.hpp>

struct PromoEntry {
    std::string image, link, apk;
};

struct PromoGame {
    std::string name, image, link, apk;
    bool new_tag = false;  // exactly "true"
};

struct PromoDocument {
    // The `banner` children of every `banner_config`, in document order.
    std::vector<PromoEntry> banners;
    // The `game` children of the first `more_games`.
    std::vector<PromoGame> games;
    std::vector<PromoEntry> interstitial;
    std::vector<PromoEntry> interstitial_portrait;

    static PromoDocument read(const pugi::xml_document& doc);
    // Why the panel cannot be built from it, or "" when it can.
    std::string panelProblem() const;
};
