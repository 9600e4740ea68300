#pragma once
// The module's full-screen promotion: one large picture of another app of the maker in a
// rounded frame over a dimmed box, with a close button. It is prepared from the `interstitial`
// part of the configuration document (`interstitial_portrait` on a box taller than wide), whose
// pictures are fetched one after another, each once; it is shown on demand from a given or a
// random position, skipping the pictures of apps already installed. A tap on the picture asks
// the parental gate to open its link, and closes the interstitial.
//
//   auto ad = glimmer::make<Interstitial>();
//   ad->xml_link = address;
//   ad->preload(1280, 820);                 // the frame at scale min(W/1000, H/600, 1)
//   ad->attachEvent("event_available", ...) // then ad->show(parent, 0) or ad->showR(parent)
//
// Events: "event_available" (the first picture arrived), "event_loaded" (the pass over the
// pictures ended), "event_close" (after every closing, and when there is nothing to show).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "more_games/Z_CoreClip.h"
#include "platform/core/Bitmap.h"

class CrossPromotion;

struct Z_Image_Ad {
    std::string image, link, apk;
    unsigned id = 0;
    glimmer::PicturePtr bitmap;  // none until fetched
};

class Interstitial : public Z_CoreClip {
public:
    static constexpr double BASE_WIDTH = 900, BASE_HEIGHT = 500;
    static constexpr double FRAME_RADIUS = 17.5;
    static constexpr uint32_t BORDER_COLOUR = 0xFFD801;
    // A picture from the network larger than this on a side is a failed fetch: it would only
    // be shown cut to the frame, and its texture could exhaust the device.
    static constexpr int MAX_PICTURE_SIDE = 4096;

    void preload(double width, double height);
    bool isReady() const { return _isReady; }
    bool isActive() const { return _isActive; }
    unsigned length() const { return unsigned(adList.size()); }
    // Shows the first valid picture from that position; false when there is none or not ready.
    bool show(glimmer::Container* parent, unsigned start_image_number = 0);
    bool showR(glimmer::Container* parent);
    void close();
    void destroy() override;

    // The pictures of the document, from the `banner` entries of its section.
    void populateAdList(const pugi::xml_document& doc);
    // The first fetched picture of an app not installed, from `p` on, wrapping once.
    std::optional<unsigned> findValid(unsigned p) const;

    double offsetX = 50, offsetY = 50;
    double baseWidth = BASE_WIDTH, baseHeight = BASE_HEIGHT;
    bool portrait = false;
    double baseScale = 1;
    double gameWidth = 0, gameHeight = 0;
    double baseX = 0, baseY = 0;
    glimmer::ClipPtr container, image_holder, overlay, closeButton;
    std::vector<Z_Image_Ad> adList;
    unsigned lastIndex = 0;
    std::string xml_link;
    CrossPromotion* reference = nullptr;
    // What the picture on show carries: its link, package id and address.
    std::string link, track_name, track_image;

private:
    void loadImage(unsigned i);
    void becomeReady();
    void tapped();
    std::string label() const;
    std::weak_ptr<Interstitial> weakSelf() { return self<Interstitial>(); }

    bool _isReady = false, _isActive = false;
    bool documentUsed_ = false;
};
