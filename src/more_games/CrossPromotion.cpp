/*
 * Wires the promotion module together and passes the app's calls on to its panel and its
 * interstitial. The constructor builds the services, both displays and the loading screen. A
 * preload then registers with Z_AdvancedNetworkController, and the display starts its work when a
 * connection is reported. Loading and closing come back as events, on which listeners open a
 * display or run the caller's end function. These callbacks hold the displays weakly, so waiting
 * for the network does not keep them alive. The tracker, apk and assets are static: a new facade
 * replaces them, and the destructor leaves them standing.
 */
#include "more_games/CrossPromotion.h"

#include "framework/Timekeeper.h"
#include "framework/Structure.h"
#include "more_games/APKManager.h"
#include "more_games/FakeLoader.h"
#include "more_games/Interstitial.h"
#include "more_games/MoreGames.h"
#include "more_games/PromoServices.h"
#include "more_games/TrackManager.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_Animator.h"
#include "more_games/Z_Assets.h"
#include "platform/base/Trace.h"
#include "platform/services/Settings.h"

std::unique_ptr<TrackManager> CrossPromotion::tracker;
std::unique_ptr<APKManager> CrossPromotion::apk;
std::unique_ptr<Z_Assets> CrossPromotion::assets;

namespace {
std::string endpoint(const std::string& hostSetting, const char* path) {
    auto* settings = PromoServices::get().settings;
    std::string host = settings ? settings->getText(hostSetting, "") : "";
    // Without a host the result is empty rather than a bare path. Trailing slashes are cut because
    // path brings its own: "host//" and "/a.xml" give "host/a.xml".
    if (host.empty()) return "";
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + path;
}

// Keeps empty pieces and returns at least one: "a--b" cut at '-' gives "a", "" and "b", and an
// empty text gives one empty piece. getVersion relies on this when it takes back() unchecked.
std::vector<std::string> split(const std::string& s, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t i; (i = s.find(at, from)) != std::string::npos; from = i + 1) parts.push_back(s.substr(from, i - from));
    parts.push_back(s.substr(from));
    return parts;
}
}  // namespace

std::string CrossPromotion::xml_google() { return endpoint(CONFIG_HOST_SETTING, "/moregames/moregames_config.xml"); }
std::string CrossPromotion::xml_amazon() { return endpoint(CONFIG_HOST_SETTING, "/moregames/moregames_config_amazon.xml"); }
std::string CrossPromotion::xml_test() { return endpoint(CONFIG_HOST_SETTING, "/moregames/moregames_config_test.xml"); }
std::string CrossPromotion::xml_brindle() { return endpoint(BRAND_HOST_SETTING, "/moregames/moregames_config.xml"); }
std::string CrossPromotion::xml_brindle2() { return endpoint(BRAND_HOST_SETTING, "/moregames/moregames_config_v2.xml"); }
std::string CrossPromotion::xml_fennick() { return endpoint(BRAND_HOST_SETTING, "/moregames/moregames_fennickmedia.xml"); }

// The override is used whole: no path is added and no slash is trimmed, unlike the addresses built
// from a host.
std::string CrossPromotion::configAddress(const glimmer::Settings& settings) {
    std::string over = settings.getText(CONFIG_URL_SETTING, "");
    return over.empty() ? xml_brindle2() : over;
}

// Takes what follows the last '-' of the file name, drops the part after the last dot and joins
// the rest. "castle-1.5.png" splits into "castle" and "1.5.png", then "1", "5" and "png", giving
// "-15". The piece need not be a number: "my-game.png" gives "-game". With no dot after the '-',
// as in "castle-2", the result is empty.
std::string CrossPromotion::getVersion(const std::string& url) {
    const std::size_t slash = url.rfind('/');
    const std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
    const auto pieces = split(file, '-');
    if (pieces.size() == 1) return "";
    const auto dotted = split(pieces.back(), '.');
    std::string joined;
    for (std::size_t i = 0; i + 1 < dotted.size(); ++i) joined += dotted[i];
    return joined.empty() ? "" : "-" + joined;
}

CrossPromotion::CrossPromotion(glimmer::Stage* stage, std::string gameName, std::string xml_path)
    : currentGameName(std::move(gameName)), xml_link(std::move(xml_path)) {
    glimmer::trace("### Quillon CrossPromotion v1.5 ###");
    assets = std::make_unique<Z_Assets>();
    Z_Animator::summon();
    Z_NetworkController::linkToNet();
    apk = std::make_unique<APKManager>();
    interstitial = glimmer::make<Interstitial>();
    interstitial->xml_link = xml_link;
    // A plain pointer back to this facade; the displays are shared and can outlive it, so the
    // destructor has to clear it.
    interstitial->reference = this;
    moreGames = glimmer::make<MoreGames>();
    moreGames->xml_link = xml_link;
    moreGames->reference = this;
    tracker = std::make_unique<TrackManager>();
    auto* settings = PromoServices::get().settings;
    tracker->start(stage, settings ? TrackManager::moduleTrackingId(*settings) : "");
    structure = glimmer::make<vessa::Structure>(800, 600);
    // Needs the structure first, as it takes its pillar and screen manager.
    fake_loader = std::make_unique<FakeLoader>(this, structure->pillar, structure->screenManager.get());
    if (stage) stage->addChild(structure);
    vessa::Timekeeper::summon();
}

CrossPromotion::~CrossPromotion() {
    if (moreGames) {
        moreGames->reference = nullptr;
        Z_AdvancedNetworkController::forget(moreGames.get());
    }
    // Dropping the loader also drops a pending end function, which is then not called.
    fake_loader.reset();
    if (interstitial) {
        interstitial->reference = nullptr;
        interstitial->destroy();
    }
    if (structure) structure->removeFromParent();
}

void CrossPromotion::preloadMoreGames(double width, double height, bool show, glimmer::Container* parent) {
    if (moreGamesAsked_ || !moreGames) return;
    // Set at the first request, not at success, so a later call changes nothing: after a preload
    // without show, a second one with show does not open the panel.
    moreGamesAsked_ = true;
    std::weak_ptr<glimmer::DisplayObject> panel = moreGames->weak();
    if (show && parent) {
        std::weak_ptr<glimmer::DisplayObject> into = parent->weak();
        // Registered before the connection request below, so the panel cannot finish loading
        // before anyone listens.
        moreGames->once(EVENT_LOADED, into, [panel, into] {
            auto p = std::static_pointer_cast<MoreGames>(panel.lock());
            if (auto c = std::dynamic_pointer_cast<glimmer::Container>(into.lock()); p && c) p->showMoreGames(c.get());
        });
    }
    Z_AdvancedNetworkController::atConnection(moreGames.get(), [panel, width, height](const vessa::Params&) {
        if (auto p = std::static_pointer_cast<MoreGames>(panel.lock())) p->start(width, height);
    });
}

bool CrossPromotion::showMoreGames(glimmer::Container* parent) { return moreGames && moreGames->showMoreGames(parent); }

void CrossPromotion::closeMoreGames() {
    if (moreGames) moreGames->close();
}

void CrossPromotion::destroyMoreGames() {
    if (moreGames) moreGames->destroy();
}

const std::optional<PromoDocument>& CrossPromotion::moreGamesDocument() const {
    // Static, so the returned reference stays valid when there is no panel to own a document.
    static const std::optional<PromoDocument> none;
    return moreGames ? moreGames->document() : none;
}

// Sets an absolute place and does not add up: 40 puts both displays at x = -40, and a following 10
// puts them at -10.
void CrossPromotion::setShift(double dx) {
    shift_ = dx;
    if (moreGames) moreGames->setX(-dx);
    if (interstitial) interstitial->setX(-dx);
}

void CrossPromotion::preloadInterstitial(double width, double height, bool show, glimmer::Container* parent,
                                         unsigned index) {
    // The same once-only rule as for the panel, with a flag of its own, so the two preloads do not
    // block each other.
    if (interstitialAsked_ || !interstitial) return;
    interstitialAsked_ = true;
    std::weak_ptr<Interstitial> ad = interstitial;
    if (show) {
        std::weak_ptr<glimmer::DisplayObject> into = parent ? parent->weak() : std::weak_ptr<glimmer::DisplayObject>();
        // The handler needs its own id to remove itself, but attachEvent returns the id only once
        // the handler exists. Both share this holder, which is filled in afterwards.
        auto id = std::make_shared<glimmer::ListenerId>(0);
        *id = interstitial->attachEvent(EVENT_LOADED, [ad, into, index, id](glimmer::Event&) {
            auto self = ad.lock();
            if (!self) return;
            // Removed at the first load even if the parent is gone, so a later load does not open
            // the interstitial unexpectedly.
            self->removeEvent(EVENT_LOADED, *id);
            if (auto p = std::dynamic_pointer_cast<glimmer::Container>(into.lock())) self->show(p.get(), index);
        });
    }
    Z_AdvancedNetworkController::atConnection(interstitial.get(), [ad, width, height](const vessa::Params&) {
        if (auto self = ad.lock()) self->preload(width, height);
    });
}

bool CrossPromotion::showInterstitial(glimmer::Container* parent, unsigned index) {
    return interstitial && interstitial->show(parent, index);
}

void CrossPromotion::closeInterstitial() {
    if (interstitial) interstitial->close();
}

void CrossPromotion::destoryInterstitial() {
    if (interstitial) interstitial->destroy();
}

void CrossPromotion::fakeLoaderInterstitial(glimmer::Container* parent, std::function<void()> endFunction, double time) {
    // The end function still runs when there is nothing to show, so a caller may put its next step
    // there. A null one is allowed.
    if (has_faked || !fake_loader || !interstitial) {
        if (endFunction) endFunction();
        return;
    }
    // Set before the loading screen starts, so a second call during the wait goes straight to its
    // own end function and leaves the first screen alone.
    has_faked = true;
    std::weak_ptr<Interstitial> ad = interstitial;
    std::weak_ptr<glimmer::DisplayObject> into = parent ? parent->weak() : std::weak_ptr<glimmer::DisplayObject>();
    fake_loader->start(
        [ad, into, end = std::move(endFunction)]() mutable {
            auto self = ad.lock();
            auto p = std::dynamic_pointer_cast<glimmer::Container>(into.lock());
            // Readiness is checked when the time is up, not when the screen starts: with the
            // default of 4 seconds, an interstitial that becomes ready after 3 is still shown.
            if (!self || !self->isReady()) {
                if (end) end();
                return;
            }
            auto id = std::make_shared<glimmer::ListenerId>(0);
            *id = self->attachEvent(EVENT_CLOSE, [ad, id, end = std::move(end)](glimmer::Event&) {
                auto me = ad.lock();
                if (me) me->removeEvent(EVENT_CLOSE, *id);
                if (end) end();
            });
            self->showR(p.get());
        },
        time);
}
