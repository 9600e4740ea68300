#pragma once
// The maker's cross-promotion module as the app sees it. The facade links the module to the
// network at once and, when asked to preload, fetches the configuration document for the
// more-games panel and for the interstitial, each its own fetch, retried until it arrives.
// Until the panel can be shown, moreGames->isReady() is false and every caller takes its
// fallback (the quit question on BACK, the store search on the pre-game button).
//
//   CrossPromotion promo(stage, gameConfig::gameId, CrossPromotion::configAddress(settings));
//   promo.preloadInterstitial(wr, hr);
//   promo.preloadMoreGames(wr, hr);
//
// The endpoints' hosts are the settings "promo.configHost" and "promo.brandHost" (none set:
// the endpoint is empty); "promo.configUrl", when set, replaces the address the app uses.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "more_games/PromoDocument.h"
#include "platform/core/Display.h"

namespace glimmer {
class Settings;
}
namespace vessa {
class Structure;
}
class MoreGames;
class TrackManager;
class APKManager;
class Z_Assets;
class Interstitial;
class FakeLoader;

class CrossPromotion {
public:
    static inline const std::string EVENT_LOADED = "event_loaded";
    static inline const std::string EVENT_CLOSE = "event_close";
    static inline const std::string EVENT_AVAILABLE = "event_available";

    static inline const std::string CONFIG_HOST_SETTING = "promo.configHost";
    static inline const std::string BRAND_HOST_SETTING = "promo.brandHost";
    static inline const std::string CONFIG_URL_SETTING = "promo.configUrl";

    static std::string xml_google();
    static std::string xml_amazon();
    static std::string xml_test();
    static std::string xml_brindle();
    static std::string xml_brindle2();
    static std::string xml_fennick();
    // What this app fetches: "promo.configUrl" when set, else xml_brindle2.
    static std::string configAddress(const glimmer::Settings& settings);

    // "-15" for ".../castle-1.5.png"; "" when the file name has no "-".
    static std::string getVersion(const std::string& url);

    static std::unique_ptr<TrackManager> tracker;
    // The installed apps as the facade found them when it was made (one facade per process).
    static std::unique_ptr<APKManager> apk;
    static std::unique_ptr<Z_Assets> assets;

    CrossPromotion(glimmer::Stage* stage, std::string currentGameName = "", std::string xml_path = "");
    virtual ~CrossPromotion();
    CrossPromotion(const CrossPromotion&) = delete;
    CrossPromotion& operator=(const CrossPromotion&) = delete;

    // At the next moment the network is reachable, the panel starts at that size and fetches
    // its document; with `show`, it opens in `parent` the first time it is ready. Once per
    // facade: a document that arrived is never fetched again.
    void preloadMoreGames(double width, double height, bool show = false, glimmer::Container* parent = nullptr);
    // True when the panel opened (it is ready).
    bool showMoreGames(glimmer::Container* parent);
    void closeMoreGames();
    void destroyMoreGames();
    // The panel's document as read, once it has arrived and is usable.
    const std::optional<PromoDocument>& moreGamesDocument() const;

    // At the next moment the network is reachable, the interstitial prepares itself for that
    // box; with `show`, it opens in `parent` at picture `index` when its pass over the pictures
    // ends (its first "event_loaded"), if `parent` is still there.
    void preloadInterstitial(double width, double height, bool show = false, glimmer::Container* parent = nullptr,
                             unsigned index = 0);
    bool showInterstitial(glimmer::Container* parent, unsigned index = 0);
    void closeInterstitial();
    void destoryInterstitial();
    // Once per facade: the loading screen for `time` seconds, then a random interstitial in
    // `parent` if one is ready, with `endFunction` at its closing; else, and on every later
    // call, `endFunction` at once.
    void fakeLoaderInterstitial(glimmer::Container* parent, std::function<void()> endFunction, double time = 4);

    std::shared_ptr<Interstitial> interstitial;
    std::shared_ptr<vessa::Structure> structure;
    std::unique_ptr<FakeLoader> fake_loader;

    // Panels and interstitial move left by this many units so they cover the visible area.
    void setShift(double dx);
    double shift() const { return shift_; }

    std::shared_ptr<MoreGames> moreGames;

    std::string currentGameName;
    std::string xml_link;
    bool has_faked = false;

protected:
    double shift_ = 0;

private:
    bool moreGamesAsked_ = false, interstitialAsked_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
