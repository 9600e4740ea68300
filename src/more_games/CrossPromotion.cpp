#include "more_games/CrossPromotion.h"

#include "framework/Timekeeper.h"
#include "more_games/APKManager.h"
#include "more_games/PromoServices.h"
#include "more_games/TrackManager.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "more_games/Z_Animator.h"
#include "platform/base/Trace.h"
#include "platform/services/Settings.h"

std::unique_ptr<TrackManager> CrossPromotion::tracker;
std::unique_ptr<APKManager> CrossPromotion::apk;

namespace {
std::string endpoint(const std::string& hostSetting, const char* path) {
    auto* settings = PromoServices::get().settings;
    std::string host = settings ? settings->getText(hostSetting, "") : "";
    if (host.empty()) return "";
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + path;
}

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

std::string CrossPromotion::configAddress(const glimmer::Settings& settings) {
    std::string over = settings.getText(CONFIG_URL_SETTING, "");
    return over.empty() ? xml_brindle2() : over;
}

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
    Z_Animator::summon();
    Z_NetworkController::linkToNet();
    apk = std::make_unique<APKManager>();
    tracker = std::make_unique<TrackManager>();
    auto* settings = PromoServices::get().settings;
    tracker->start(stage, settings ? TrackManager::moduleTrackingId(*settings) : "");
    vessa::Timekeeper::summon();
}

CrossPromotion::~CrossPromotion() {
    Z_AdvancedNetworkController::forget(&moreGamesKey_);
    Z_AdvancedNetworkController::forget(&interstitialKey_);
}

void CrossPromotion::showMoreGames(glimmer::Container*, std::function<void()> onClose) {
    if (!ready_) return;
    onClose_ = std::move(onClose);
}

void CrossPromotion::closeMoreGames() {
    auto cb = std::move(onClose_);
    onClose_ = nullptr;
    if (cb) cb();
}

void CrossPromotion::preloadMoreGames(double, double) {
    if (moreGamesAsked_) return;
    moreGamesAsked_ = true;
    std::weak_ptr<int> life = life_;
    Z_AdvancedNetworkController::forceLoadXML(&moreGamesKey_, xml_link,
                                              [this, life](const std::shared_ptr<pugi::xml_document>& doc, const vessa::Params&) {
                                                  if (life.lock()) loaded(moreGamesDoc_, "more games", true, doc);
                                              });
}

void CrossPromotion::preloadInterstitial(double, double) {
    if (interstitialAsked_) return;
    interstitialAsked_ = true;
    std::weak_ptr<int> life = life_;
    Z_AdvancedNetworkController::forceLoadXML(&interstitialKey_, xml_link,
                                              [this, life](const std::shared_ptr<pugi::xml_document>& doc, const vessa::Params&) {
                                                  if (life.lock()) loaded(interstitialDoc_, "interstitial", false, doc);
                                              });
}

void CrossPromotion::loaded(std::optional<PromoDocument>& into, const char* part, bool forPanel,
                            const std::shared_ptr<pugi::xml_document>& doc) {
    if (into || !doc) return;
    PromoDocument read = PromoDocument::read(*doc);
    // The same address would give the same document: it stays unused, and nothing retries.
    if (std::string why = forPanel ? read.panelProblem() : ""; !why.empty()) {
        glimmer::trace(std::string("#CrossPromotion# ") + part + " not ready: " + why);
        return;
    }
    into = std::move(read);
}
