/*
 * Prepares the panel in stages, each begun by the end of the one before, then opens and closes it.
 * start builds the backdrop and requests the document, loadBanner feeds the banner, and the
 * banner's ready event leads to the button and the game list. Once each game has a box, with its
 * own picture or the built-in one, onReady stacks the parts and collapses the panel for its first
 * opening. Opening and closing share tweens_, so that one movement replaces the other. destroy
 * sets gone_, which keeps late callbacks from building further.
 */
#include "more_games/MoreGames.h"

#include <algorithm>

#include "more_games/CrossPromotion.h"
#include "more_games/GameBox.h"
#include "more_games/PromoServices.h"
#include "more_games/TrackManager.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_Assets.h"
#include "more_games/Z_Banner.h"
#include "more_games/Z_SlideList.h"
#include "platform/base/Trace.h"
#include "platform/services/Url.h"

namespace {
// Margins above and below the panel, the white panel's top inset included.
constexpr double kExtraY = 2 * MoreGames::offsetY + MoreGames::topYCompensation;
// Shared by the white fill and the golden line, so that their corners coincide.
constexpr double kWhiteRadius = 18;
}  // namespace

MoreGames::MoreGames() {
    setName("moreGames");
    // Made here rather than in start, because close and destroy use the container without a check.
    container = glimmer::make<glimmer::Clip>();
    container->setName("container");
}

MoreGames::~MoreGames() { Z_AdvancedNetworkController::forget(this); }

void MoreGames::report(const std::string& category, const std::string& action) const {
    if (!CrossPromotion::tracker) return;
    CrossPromotion::tracker->trackGameAccess(category, action, "From:" + (reference ? reference->currentGameName : ""));
}

void MoreGames::once(const std::string& type, std::weak_ptr<void> owner, std::function<void()> fn) {
    // The listener has to know its own id to remove itself, but the id exists only after
    // registration; the shared cell carries it in.
    auto id = std::make_shared<glimmer::ListenerId>(0);
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    *id = addEventListener(type, [w, id, type, owner = std::move(owner), fn = std::move(fn)](glimmer::Event&) {
        auto p = std::static_pointer_cast<MoreGames>(w.lock());
        if (!p || !*id) return;
        // Removed before fn runs, so an event fired from within fn does not run it again. If the
        // owner has expired, the listener still goes but fn is skipped.
        p->removeEventListener(type, *id);
        *id = 0;
        if (!owner.expired() && fn) fn();
    });
}

// Asks no gate itself. A missing opener or a refused link ends in a trace, and the caller is not
// told.
void MoreGames::handToDevice(const std::string& url) {
    auto* urls = PromoServices::get().urls;
    if (!urls) {
        glimmer::trace("#CrossPromotion# no way to open " + url);
        return;
    }
    if (!urls->open(url)) glimmer::trace("#CrossPromotion# could not open " + url);
}

void MoreGames::start(double W, double H) {
    // A second start, or one after destroy, has no effect.
    if (started_ || gone_) return;
    started_ = true;
    gameWidth = W;
    gameHeight = H;
    // The tighter side decides, and unlike a capped scale this one may exceed 1. For 983 by 800
    // the candidates are 983/983 = 1 and 800/631, about 1.27, so r is 1.
    const double r = std::min(W / (baseWidth + 2 * offsetX), H / (miniumHeight + kExtraY));
    container->setScale(r);
    baseScale = r;
    glimmer::trace("#CrossPromotion# Game sizes-> width:" + vessa::num(W) + " x height:" + vessa::num(H) +
                   " >> ratio to scale MG:" + vessa::num(r));
    // Height left over by the scale goes to the panel: 800/1 - 98 = 702, where the minimum is 533.
    baseHeight = H / r - kExtraY;

    overlay = glimmer::make<glimmer::Shape>();
    overlay->setName("overlay");
    overlay->beginFill(glimmer::Color::rgb(0x000000)).drawRect(-W / 2, -H / 2, W, H).endFill();
    overlay->setPosition(W / 2, H / 2);
    addChildAt(overlay, 0);
    addChild(container);

    Z_NetworkController::linkToNet();
    // shared_from_this needs an object already held by a shared pointer, which is why this cannot
    // move into the constructor.
    banner = glimmer::make<Z_Banner>(baseWidth, bannerHeight, std::static_pointer_cast<MoreGames>(shared_from_this()));
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    auto self = [w] { return std::static_pointer_cast<MoreGames>(w.lock()); };
    listenTo(banner, glimmer::ev::TouchDown, [w](glimmer::Event&) {
        if (auto p = std::static_pointer_cast<MoreGames>(w.lock()); p && p->banner) p->banner->gotoURL();
    });

    Z_AdvancedNetworkController::forceLoadXML(this, xml_link,
                                              [self](const std::shared_ptr<pugi::xml_document>& doc, const vessa::Params&) {
                                                  auto p = self();
                                                  if (p && doc) p->loadBanner(PromoDocument::read(*doc));
                                              });
}

void MoreGames::loadBanner(const PromoDocument& doc) {
    // Only the first usable document is taken; a rejected one leaves doc_ empty.
    if (gone_ || doc_) return;
    // The same address would give the same document: it stays unused, and nothing retries.
    if (std::string why = doc.panelProblem(); !why.empty()) {
        glimmer::trace("#CrossPromotion# more games not ready: " + why);
        return;
    }
    doc_ = doc;
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    auto once = std::make_shared<glimmer::ListenerId>(0);
    *once = listenTo(banner, Z_Banner::EVENT_READY, [w, once](glimmer::Event&) {
        auto p = std::static_pointer_cast<MoreGames>(w.lock());
        if (!p || !*once) return;
        p->banner->off(*once);
        // The record kept in eventList goes together with the listener, so a later cleanup does
        // not meet an id that is already off.
        std::erase_if(p->eventList, [&](const Z_EventBase& e) { return e.listener == *once; });
        *once = 0;
        p->setBanner();
        p->populateSlideList();
    });
    // Comes after the listener is in place, so that a ready event fired during this call is not
    // missed.
    banner->addXML(doc_->banners);
}

void MoreGames::setBanner() {
    banner->setPosition(0, 0);
    container->addChild(banner);
    closeButton = glimmer::make<glimmer::Clip>();
    closeButton->setName("closeButton");
    closeButton->setMouseChildren(false);
    if (CrossPromotion::assets) closeButton->addChild(CrossPromotion::assets->close_button());
    closeButton->setScale(0.9);
    const double cw = closeButton->width();
    // With a button 60 wide, x is 903 - 42 = 861 and y is 18 - 18 = 0. The button is only placed
    // here; onReady adds it to the container on top of the other parts.
    closeButton->setPosition(baseWidth - 0.7 * cw, topYCompensation - 0.3 * cw);
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    listenTo(closeButton, glimmer::ev::TouchDown, [w](glimmer::Event&) {
        if (auto p = std::static_pointer_cast<MoreGames>(w.lock())) p->close();
    });
    // A first value that addToSlideList replaces once the list is laid out: a baseHeight of 702
    // gives 702 - 36 = 666.
    whiteHeight = int(baseHeight - 2 * topYCompensation);
}

void MoreGames::populateSlideList() {
    slideList = glimmer::make<Z_SlideList>();
    const auto& games = doc_->games;
    // Both counters are set before the loop, because addToSlideList can run inside it and compares
    // them.
    list_full = games.size();
    list_full_counter = 0;
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    auto self = [w] { return std::static_pointer_cast<MoreGames>(w.lock()); };
    for (std::size_t i = 0; i < games.size(); ++i) {
        auto builtIn = [] { return CrossPromotion::assets ? CrossPromotion::assets->default_img() : glimmer::make<glimmer::Clip>(); };
        const bool asked = Z_NetworkController::loadImage(
            games[i].image,
            [self, i](const std::shared_ptr<glimmer::DecodedPicture>& picture, const vessa::Params&) {
                if (auto p = self()) p->addToSlideList(i, Z_Assets::bitmapOf(picture));
            },
            [self, i, builtIn](const vessa::Params&) {
                if (auto p = self()) p->addToSlideList(i, builtIn());
            });
        // A request that was not taken up is answered here with the built-in picture. Each game
        // must be counted exactly once, or the last step would never come or come too early.
        if (!asked) addToSlideList(i, builtIn());
    }
}

void MoreGames::addToSlideList(std::size_t i, glimmer::DisplayPtr picture) {
    if (gone_ || !doc_ || i >= doc_->games.size()) return;
    const PromoGame& g = doc_->games[i];
    auto box = glimmer::make<GameBox>(std::move(picture), g.name, g.link,
                                      std::static_pointer_cast<MoreGames>(shared_from_this()), g.apk);
    if (g.new_tag) box->new_ribbon->setVisible(true);
    box->index = int(i);
    // Pictures may arrive in any order; the index puts each box in its document position.
    slideList->put(i, box);
    box->trackView();
    // All but the last arrival stop here. What follows overwrites whiteHeight, so it must run only
    // once.
    if (++list_full_counter < list_full) return;

    // The list gets the height below the banner, for example 666 - 192 = 474, and returns a height
    // of its own. If that were 474 too, whiteHeight would become 474 + 192 - 40 = 626.
    whiteHeight = int(slideList->init(baseWidth, whiteHeight - bannerHeight) + bannerHeight - 40);
    slideList->setPosition(0, bannerHeight);
    container->addChild(slideList);
    onReady();
}

void MoreGames::onReady() {
    $height = int(whiteHeight + 2 * topYCompensation);
    white_ = glimmer::make<glimmer::Shape>();
    white_->beginFill(glimmer::Color::rgb(0xFFFFFF)).drawRoundRect(2, topYCompensation, 899, $height, kWhiteRadius).endFill();
    const double r = baseScale;
    // Centres the scaled panel: with r = 1, a 983 by 800 box and $height 662, x is 40 and y is 69.
    container->setPosition((gameWidth - baseWidth * r) / 2, (gameHeight - $height * r) / 2);

    lineOverlay = glimmer::make<glimmer::Clip>();
    lineOverlay->setName("lineOverlay");
    // The line covers the panel's whole area and is decoration only, so it takes no touches.
    lineOverlay->setMouseEnabled(false);
    auto line = glimmer::make<glimmer::Shape>();
    line->lineStyle(4, glimmer::Color::rgb(0xFFD801)).drawRoundRect(2, topYCompensation, 899, $height, kWhiteRadius);
    lineOverlay->addChild(line);

    // The banner and the list were added earlier, before the white panel existed. Adding the parts
    // again from back to front puts the white beneath them and the button on top.
    container->removeChildren();
    for (const glimmer::DisplayPtr& part : std::initializer_list<glimmer::DisplayPtr>{white_, lineOverlay, banner, slideList, closeButton})
        if (part) container->addChild(part);

    // Saved before the collapse below, because showMoreGames animates back to these values.
    baseX = container->x();
    baseY = container->y();
    container->setScale(0);
    container->setPosition(gameWidth / 2, gameHeight);
    overlay->setAlpha(0);
    if (_isReady) return;
    _isReady = true;
    fireEvent(CrossPromotion::EVENT_LOADED);
}

// Called before new movements are added; otherwise an old and a new one would both write the same
// scale, position or alpha.
void MoreGames::stopTweens() {
    for (auto& t : tweens_) t->kill();
    tweens_.clear();
}

bool MoreGames::showMoreGames(glimmer::Container* parent) {
    if (!_isReady || gone_ || !parent) {
        glimmer::trace("#CrossPromotion# More games not ready");
        return false;
    }
    banner->active = true;
    parent->addChild(shared_from_this());
    glimmer::trace("#CrossPromotion# Opening MoreGames :>");
    _isActive = true;
    // A closing movement still under way would take the panel off its parent at its end, so it is
    // stopped before the opening starts.
    stopTweens();
    auto* z = Z_Animator::main();
    tweens_.push_back(z->add(overlay, OPEN_MS, {{"alpha", 0.8}}));
    tweens_.push_back(z->add(container, OPEN_MS, {{"scaleX", baseScale}, {"scaleY", baseScale}, {"x", baseX}, {"y", baseY}}));
    return true;
}

void MoreGames::close() {
    if (banner) banner->active = false;
    stopTweens();
    auto* z = Z_Animator::main();
    // The fade takes 150 ms against 200 for the zoom, so the dimming is gone before the panel is
    // removed. The check allows for a close before start.
    if (overlay) tweens_.push_back(z->add(overlay, FADE_OUT_MS, {{"alpha", 0}}));
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    tweens_.push_back(z->add(container, CLOSE_MS, {{"scaleX", 0}, {"scaleY", 0}, {"x", gameWidth / 2}, {"y", gameHeight / 2}},
                             {{"endFunction", [w] {
                                   auto p = std::static_pointer_cast<MoreGames>(w.lock());
                                   if (!p) return;
                                   p->removeFromParent();
                                   // Cleared only at the end of the movement, before the close
                                   // event, so a listener already finds the panel inactive.
                                   p->_isActive = false;
                                   glimmer::trace("#CrossPromotion# More Games Closed <:");
                                   p->fireEvent(CrossPromotion::EVENT_CLOSE);
                               }}}));
}

void MoreGames::destroy() {
    // Leaving the parent may drop the last outside reference; this one keeps the object alive to
    // the end of the method.
    auto keep = shared_from_this();
    gone_ = true;
    stopTweens();
    Z_AdvancedNetworkController::forget(this);
    setVisible(false);
    removeAllEventListeners();
    removeFromParent();
    if (slideList) slideList->removeAllEventListeners();
    clearChildrenEvents();
    removeChildren();
    container->removeChildren();
}
