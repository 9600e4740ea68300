/*
 * Builds a framed promotion over a dimmed backdrop, fetches its pictures in a chain and shows one
 * on demand. preload has to come first, since it creates the clips and requests the document that
 * fills adList. The first usable picture parks the frame collapsed at the bottom edge and makes
 * the object ready, while the remaining pictures go on loading. show then grows the frame to the
 * saved place, and close shrinks it and fires the close event when the movement ends. Callbacks
 * hold a weak reference, so a late one does nothing once the object is gone.
 */
#include "more_games/Interstitial.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "more_games/APKManager.h"
#include "more_games/CrossPromotion.h"
#include "more_games/PromoDocument.h"
#include "more_games/PromoServices.h"
#include "more_games/TrackManager.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_Animator.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/core/Shape.h"

using glimmer::Color;

namespace {

// Pixels outside the frame's rounded rectangle (w by h from the picture's top-left corner,
// corner radius r) become transparent, with one pixel of soft edge.
void roundCorners(SDL_Surface& s, double w, double h, double r) {
    // A failed lock leaves the picture as it came, with square corners. The pixel pointer may be
    // used only between lock and unlock.
    if (SDL_MUSTLOCK(&s) && SDL_LockSurface(&s) != 0) return;
    auto* rows = static_cast<uint8_t*>(s.pixels);
    for (int y = 0; y < s.h; ++y) {
        // Rows are stepped in bytes by the pitch, which may include padding beyond the visible
        // width. The cast requires pixels of four bytes.
        auto* px = reinterpret_cast<uint32_t*>(rows + std::ptrdiff_t(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            double keep = cx <= w && cy <= h ? 1.0 : 0.0;
            // dx and dy tell how far the pixel's centre lies inside a corner zone; with only one
            // of them positive it is at a straight edge and stays whole. For r = 17.5, pixel (5,
            // 4) has its centre at (5.5, 4.5), so dx = 12, dy = 13 and the distance is about
            // 17.69. That keeps 18 - 17.69, about 0.31 of its alpha.
            const double dx = cx < r ? r - cx : (cx > w - r ? cx - (w - r) : 0);
            const double dy = cy < r ? r - cy : (cy > h - r ? cy - (h - r) : 0);
            if (keep > 0 && dx > 0 && dy > 0) keep = std::clamp(r + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
            if (keep >= 1.0) continue;
            uint8_t r8, g8, b8, a8;
            SDL_GetRGBA(px[x], s.format, &r8, &g8, &b8, &a8);
            px[x] = SDL_MapRGBA(s.format, r8, g8, b8, uint8_t(std::lround(a8 * keep)));
        }
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
}

// The fetched picture as the display draws it, in the frame's rounded corners; the decoder's
// surface stays the loader's.
glimmer::PicturePtr pictureOf(const glimmer::DecodedPicture& decoded, double frameW, double frameH) {
    // The size is tested before the copy is made, so an oversized picture costs no second surface.
    // A null result leaves the entry without a bitmap, and findValid passes over it.
    if (!decoded || decoded.width() > Interstitial::MAX_PICTURE_SIDE || decoded.height() > Interstitial::MAX_PICTURE_SIDE)
        return nullptr;
    std::shared_ptr<SDL_Surface> copy(SDL_DuplicateSurface(decoded.surface()), SDL_FreeSurface);
    if (!copy) return nullptr;
    roundCorners(*copy, frameW, frameH, Interstitial::FRAME_RADIUS);
    return std::make_shared<glimmer::Picture>(copy);
}

// Stream formatting drops trailing zeros: 1280.0 gives "1280", where std::to_string would give
// "1280.000000".
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

void Interstitial::preload(double W, double H) {
    gameWidth = W;
    gameHeight = H;
    portrait = W < H;
    // The frame's sides swap on a tall box; a square box counts as landscape.
    baseWidth = portrait ? BASE_HEIGHT : BASE_WIDTH;
    baseHeight = portrait ? BASE_WIDTH : BASE_HEIGHT;
    // The margins are part of the fit, and the cap of 1 prevents enlargement. A 540 by 960 box is
    // portrait, so the candidates are 540/600 = 0.9, 960/1000 = 0.96 and 1, and the scale is 0.9.
    baseScale = std::min({W / (baseWidth + 2 * offsetX), H / (baseHeight + 2 * offsetY), 1.0});
    glimmer::trace("#CrossPromotion# Game sizes-> width:" + number(W) + " x height:" + number(H) +
                   " >> ratio to scale MG:" + number(baseScale) + " ...... Is portrait:" + (portrait ? "true" : "false"));

    overlay = glimmer::make<glimmer::Clip>();
    overlay->setName("overlay");
    auto dim = glimmer::make<glimmer::Shape>();
    dim->beginFill(Color::rgb(0x000000)).drawRect(-W / 2, -H / 2, W, H).endFill();
    overlay->addChild(dim);
    overlay->setPosition(W / 2, H / 2);
    addChildAt(overlay, 0);

    container = glimmer::make<glimmer::Clip>();
    container->setName("container");
    image_holder = glimmer::make<glimmer::Clip>();
    image_holder->setName("image_holder");
    auto frameMask = glimmer::make<glimmer::Shape>();
    frameMask->beginFill(Color::rgb(0xFFFFFF)).drawRoundRect(0, 0, baseWidth, baseHeight, FRAME_RADIUS).endFill();
    container->addChild(image_holder);
    // Held by the holder alone, in the container's space: the display clips to its rectangle,
    // and the picture's own corners are rounded when it arrives.
    image_holder->setMask(frameMask);
    auto border = glimmer::make<glimmer::Shape>();
    border->lineStyle(3, Color::rgb(BORDER_COLOUR)).drawRoundRect(0, 0, baseWidth, baseHeight, FRAME_RADIUS);
    // Added after the picture holder, so the line is drawn over the picture's edge.
    container->addChild(border);
    container->setScale(baseScale);
    container->setPosition((W - baseWidth * baseScale) / 2, (H - baseHeight * baseScale) / 2);
    addChild(container);

    // The art is centred on its origin; the button's own origin is the art's top-left corner.
    closeButton = glimmer::make<glimmer::Clip>();
    closeButton->setName("closeButton");
    closeButton->setMouseChildren(false);
    // Without a runtime there is no art, and the button stays an empty clip at the container's
    // origin.
    if (glimmer::Runtime::exists()) {
        auto art = glimmer::Runtime::get().library().create("close_button");
        art->setScale(0.9);
        const double cw = art->width(), ch = art->height();
        art->setPosition(cw / 2, ch / 2);
        closeButton->addChild(art);
        // The button overhangs the frame's top-right corner by 0.3 of its width. With a base width
        // of 900 and art 60 wide, x is 858 and y is -18, both in the container's unscaled units.
        closeButton->setPosition(baseWidth - 0.7 * cw, -0.3 * cw);
    }
    container->addChild(closeButton);

    std::weak_ptr<Interstitial> w = weakSelf();
    listenTo(closeButton, glimmer::ev::TouchDown, [w](glimmer::Event&) {
        if (auto self = w.lock()) self->close();
    });
    listenTo(image_holder, glimmer::ev::TouchDown, [w](glimmer::Event&) {
        if (auto self = w.lock()) self->tapped();
    });

    // The object passes itself as the owner of the request, the same pointer that destroy gives to
    // forget.
    Z_AdvancedNetworkController::forceLoadXML(this, xml_link,
                                              [w](const std::shared_ptr<pugi::xml_document>& doc, const vessa::Params&) {
                                                  auto self = w.lock();
                                                  if (self && doc) self->populateAdList(*doc);
                                              });
}

void Interstitial::populateAdList(const pugi::xml_document& doc) {
    // Only the first document counts, even if its section was empty. A second one would replace
    // adList while fetches still refer to its entries by index.
    if (documentUsed_) return;
    documentUsed_ = true;
    const PromoDocument read = PromoDocument::read(doc);
    const auto& section = portrait ? read.interstitial_portrait : read.interstitial;
    adList.clear();
    // The id equals the entry's index. findValid returns it and show uses it to index adList, so
    // the list must not be reordered.
    for (unsigned i = 0; i < section.size(); ++i) adList.push_back({section[i].image, section[i].link, section[i].apk, i, nullptr});
    loadImage(0);
}

// Each call handles one entry and its outcome starts the next, whether the fetch worked or not.
// Three entries run as 0, 1, 2, and the call with 3 ends the pass.
void Interstitial::loadImage(unsigned i) {
    if (adList.empty()) {
        glimmer::trace("#CrossPromotion# There is no interstitial avaiable");
        close();
        return;
    }
    if (i >= adList.size()) {
        fireEvent(CrossPromotion::EVENT_LOADED);
        // Reached without one usable picture: the loaded event has already gone out, and the close
        // event follows.
        if (!_isReady) close();
        return;
    }
    if (adList[i].bitmap) {
        glimmer::trace("~Ad exists");
        loadImage(i + 1);
        return;
    }
    std::weak_ptr<Interstitial> w = weakSelf();
    Z_AdvancedNetworkController::loadImageAtConnection(
        this, adList[i].image,
        [w, i](const std::shared_ptr<glimmer::DecodedPicture>& picture, const vessa::Params&) {
            auto self = w.lock();
            // destroy may have emptied the list while the picture was on its way, so the index is
            // checked again.
            if (!self || i >= self->adList.size()) return;
            if (picture) self->adList[i].bitmap = pictureOf(*picture, self->baseWidth, self->baseHeight);
            // Only the first usable picture gets here; later ones just fill their entries.
            if (self->adList[i].bitmap && !self->_isReady) self->becomeReady();
            self->loadImage(i + 1);
        },
        [w, i](const vessa::Params&) {
            if (auto self = w.lock()) self->loadImage(i + 1);
        });
}

void Interstitial::becomeReady() {
    // The resting place is saved before the frame is collapsed. A second run would save the
    // collapsed position instead, and show would animate to it.
    baseX = container->x();
    baseY = container->y();
    container->setScale(0);
    container->setPosition(gameWidth / 2, gameHeight);
    overlay->setAlpha(0);
    // Set before the event, so that a listener can call show at once.
    _isReady = true;
    fireEvent(CrossPromotion::EVENT_AVAILABLE);
}

std::optional<unsigned> Interstitial::findValid(unsigned p) const {
    const unsigned n = length();
    if (n == 0) return std::nullopt;
    // A start beyond the end falls back to 0. With four entries, p = 2 tries 2, 3, 0, 1, while p =
    // 7 tries 0, 1, 2, 3.
    if (p >= n) p = 0;
    for (unsigned k = 0; k < n; ++k) {
        const Z_Image_Ad& ad = adList[(p + k) % n];
        const bool installed = CrossPromotion::apk && CrossPromotion::apk->hasApp(ad.apk);
        if (ad.bitmap && !installed) return ad.id;
    }
    return std::nullopt;
}

bool Interstitial::show(glimmer::Container* parent, unsigned start_image_number) {
    if (!_isReady) {
        glimmer::trace("#CrossPromotion# Interstitials not ready");
        return false;
    }
    const auto found = findValid(start_image_number);
    if (!found) {
        glimmer::trace("#CrossPromotion# No valid interstitial");
        // Nothing can be shown, but the caller still gets the close event, once the closing
        // movement ends.
        close();
        return false;
    }
    _isActive = true;
    glimmer::trace("#CrossPromotion# Openning interstitial:>" + std::to_string(*found));
    if (parent) parent->addChild(self());

    const Z_Image_Ad& ad = adList[*found];
    image_holder->removeChildren();
    image_holder->addChild(glimmer::make<glimmer::Bitmap>(ad.bitmap, /*centred=*/false));
    // Copied from the entry because a tap comes later and reads these members for its link and
    // click report.
    link = ad.link;
    track_name = ad.apk;
    track_image = ad.image;
    lastIndex = *found;
    if (CrossPromotion::tracker)
        CrossPromotion::tracker->trackGameAccess("interstitial", ad.apk + "/view/interstitial" + CrossPromotion::getVersion(ad.image),
                                                 label());

    auto* engine = Z_Animator::main();
    engine->add(overlay, 500, {{"alpha", 0.8}});
    // The movement starts from wherever the frame is: bottom centre at the first opening, the
    // middle of the box after a close.
    engine->add(container, 500, {{"scaleX", baseScale}, {"scaleY", baseScale}, {"x", baseX}, {"y", baseY}});
    return true;
}

bool Interstitial::showR(glimmer::Container* parent) {
    const double draw = glimmer::Runtime::exists() ? glimmer::Runtime::get().effects().next() : 0.0;
    // The factor 0.99 keeps the index below the length even for a draw of 1: five pictures give
    // 4.95, hence 4. An empty list gives 0, and show deals with that.
    return show(parent, unsigned(std::floor(0.99 * draw * length())));
}

void Interstitial::close() {
    // Before preload there is nothing to animate, so the event is fired directly.
    if (!overlay || !container) {
        fireEvent(CrossPromotion::EVENT_CLOSE);
        return;
    }
    auto* engine = Z_Animator::main();
    engine->add(overlay, 200, {{"alpha", 0.0}});
    std::weak_ptr<Interstitial> w = weakSelf();
    engine->add(container, 250, {{"scaleX", 0.0}, {"scaleY", 0.0}, {"x", gameWidth / 2}, {"y", gameHeight / 2}},
                {{"endFunction", [w] {
                      auto self = w.lock();
                      if (!self) return;
                      self->removeFromParent();
                      glimmer::trace("#CrossPromotion# Closing interstitial <:");
                      // The interstitial counts as active until the shrinking has finished, not
                      // just until close is called.
                      self->_isActive = false;
                      self->fireEvent(CrossPromotion::EVENT_CLOSE);
                  }}});
}

// An empty link opens nothing and an empty package id sends no click report, but the interstitial
// closes in each case.
void Interstitial::tapped() {
    if (!link.empty()) PromoServices::openLink(link);
    if (!track_name.empty() && CrossPromotion::tracker)
        CrossPromotion::tracker->trackGameAccess(
            "interstitial", track_name + "/click/interstitial" + CrossPromotion::getVersion(track_image), label());
    close();
}

std::string Interstitial::label() const { return "From:" + (reference ? reference->currentGameName : std::string()); }

void Interstitial::destroy() {
    setVisible(false);
    removeAllEventListeners();
    Z_AdvancedNetworkController::forget(this);
    removeFromParent();
    clearChildren();
    adList.clear();
    // show refuses from here on. documentUsed_ stays as it is, so a document that was already used
    // cannot be followed by another.
    _isReady = _isActive = false;
}
