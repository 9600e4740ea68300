#pragma once
// The strip at the top of the panel: it shows the document's banners one after another, each
// for 10 seconds, for as long as the process lives, whether the panel is open or not. A banner's
// picture is fetched when its turn first comes (a failed one shows the built-in banner with the
// same link); while offline the fetch is tried again every 3 seconds. Views are reported only
// for banners that come up while the panel is open (`active`).
#include <memory>
#include <string>
#include <vector>

#include "more_games/PromoDocument.h"
#include "platform/core/Display.h"

class MoreGames;

class Z_Banner : public glimmer::Clip {
public:
    static inline const std::string EVENT_READY = "banner_ready";
    static constexpr double SHOW_MS = 10000;
    static constexpr double OFFLINE_RETRY_MS = 3000;

    Z_Banner(double width, double height, std::weak_ptr<MoreGames> moregames);

    void addXML(std::vector<PromoEntry> list);
    bool isReady() const { return _isReady; }
    // Asks the gate; once an adult passes, reports the tap and opens the banner's link.
    void gotoURL();

    std::vector<PromoEntry> xml;
    std::vector<glimmer::DisplayPtr> images;
    std::vector<std::string> urls, apks, image_urls;
    std::size_t bannerIndex = 0;
    std::string currentURL, current_apk, current_banner;
    bool _isReady = false;
    bool _ready = true;
    bool active = false;
    std::weak_ptr<MoreGames> moregames;
    glimmer::ClipPtr holder;
    double $width, $height;

private:
    void rotate();
    void show(std::size_t i);
    void load(std::size_t i);
    void store(std::size_t i, glimmer::DisplayPtr picture);
    bool loading_ = false;
};
