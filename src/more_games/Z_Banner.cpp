/*
 * Runs the banner strip as a loop: rotate picks the current entry, load fetches its picture if
 * none is held, store keeps it and calls rotate again, and show displays it and sets the timer for
 * the next turn. Two flags gate rotate: `_ready` is off while a banner has its time on show, and
 * `loading_` is on while a fetch or its offline wait is pending. Timers and callbacks hold the
 * strip weakly, so they do nothing once it is gone.
 */
#include "more_games/Z_Banner.h"

#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "more_games/PromoServices.h"
#include "more_games/Z_Assets.h"
#include "more_games/Z_NetworkController.h"
#include "platform/base/Trace.h"

Z_Banner::Z_Banner(double width, double height, std::weak_ptr<MoreGames> panel)
    : moregames(std::move(panel)), $width(width), $height(height) {
    setName("banner");
    // A finger on any part of the picture lands on the strip.
    setMouseChildren(false);
    holder = glimmer::make<glimmer::Clip>();
    addChild(holder);
}

// The four lists run parallel to `xml` and share its index. A null picture marks an entry not
// fetched yet. If a banner is on show, the new list waits for its timer.
void Z_Banner::addXML(std::vector<PromoEntry> list) {
    xml = std::move(list);
    images.assign(xml.size(), nullptr);
    urls.assign(xml.size(), "");
    apks.assign(xml.size(), "");
    image_urls.assign(xml.size(), "");
    rotate();
}

void Z_Banner::rotate() {
    if (!_ready || loading_) return;
    if (xml.empty()) {
        glimmer::trace("#CrossPromotion#!!!!! XML IS NOT VALID. PLEASE CHECK IT ASAP! Error is at banner tag");
        return;
    }
    // The index already points to the next banner, so after the last of three it is 3 and wraps to
    // 0 here.
    if (bannerIndex >= xml.size()) bannerIndex = 0;
    if (!images[bannerIndex]) {
        load(bannerIndex);
        return;
    }
    show(bannerIndex);
    ++bannerIndex;
}

void Z_Banner::show(std::size_t i) {
    // Fired once, when the first picture is about to go up, not when the list arrives.
    if (!_isReady) {
        _isReady = true;
        glimmer::Event e(EVENT_READY);
        dispatchHere(e);
    }
    holder->removeChildren();
    holder->addChild(images[i]);
    currentURL = urls[i];
    current_apk = apks[i];
    current_banner = image_urls[i];
    if (active) {
        if (auto panel = moregames.lock())
            panel->report("panel-more-games-banner",
                          current_apk + "/view/banner" + CrossPromotion::getVersion(current_banner));
        glimmer::trace("TRACK BANNER CHANGE");
    }
    _ready = false;
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    after(SHOW_MS, [w] {
        auto b = std::static_pointer_cast<Z_Banner>(w.lock());
        if (!b) return;
        b->_ready = true;
        b->rotate();
    });
}

// The flag is cleared first because rotate refuses to run while it is set. The range check covers
// a shorter list set during the fetch.
void Z_Banner::store(std::size_t i, glimmer::DisplayPtr picture) {
    loading_ = false;
    if (i >= xml.size()) return;
    images[i] = std::move(picture);
    urls[i] = xml[i].link;
    apks[i] = xml[i].apk;
    image_urls[i] = xml[i].image;
    rotate();
}

void Z_Banner::load(std::size_t i) {
    loading_ = true;
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    auto banner = [w] { return std::static_pointer_cast<Z_Banner>(w.lock()); };
    const bool asked = Z_NetworkController::loadImage(
        xml[i].image,
        [banner, i](const std::shared_ptr<glimmer::DecodedPicture>& picture, const vessa::Params&) {
            if (auto b = banner()) b->store(i, Z_Assets::bitmapOf(picture));
        },
        [banner, i](const vessa::Params&) {
            auto b = banner();
            if (!b) return;
            // The built-in banner is stored like a fetched one, so later rounds show it again
            // without another request.
            b->store(i, CrossPromotion::assets ? CrossPromotion::assets->default_banner() : glimmer::make<glimmer::Clip>());
        });
    // `loading_` stays set through the wait below, so rotate cannot start a second fetch. The
    // retry calls load directly, past that gate.
    if (asked) return;
    // Offline: nothing was requested; the same picture is tried again in a while.
    after(OFFLINE_RETRY_MS, [banner, i] {
        if (auto b = banner()) b->load(i);
    });
}

void Z_Banner::gotoURL() {
    // The banner on show when the finger went down, even if the strip moves on meanwhile.
    std::weak_ptr<MoreGames> panel = moregames;
    PromoServices::afterGate(currentURL, [panel, url = currentURL, apk = current_apk, picture = current_banner] {
        // Only the report needs the panel; the link is opened even if the panel has gone
        // meanwhile.
        if (auto p = panel.lock()) p->report("panel-more-games-banner", apk + "/click/banner" + CrossPromotion::getVersion(picture));
        MoreGames::handToDevice(url);
    });
}
