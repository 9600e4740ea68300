#pragma once
// The maker's cross-promotion module as the app sees it. The facade links the module to the
// network at once and, when asked to preload, fetches the configuration document for the
// more-games panel and for the interstitial, each its own fetch, retried until it arrives.
// Until the panel can be shown, isReady() is false and every caller takes its fallback (the
// quit question on BACK, the store search on the pre-game button).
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
class TrackManager;
class APKManager;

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

    CrossPromotion(glimmer::Stage* stage, std::string currentGameName = "", std::string xml_path = "");
    virtual ~CrossPromotion();
    CrossPromotion(const CrossPromotion&) = delete;
    CrossPromotion& operator=(const CrossPromotion&) = delete;

    // Whether the more-games panel can be shown now.
    virtual bool isReady() const { return ready_; }
    // Shows the panel inside `container`; `onClose` runs once when it closes ("event_close").
    virtual void showMoreGames(glimmer::Container* container, std::function<void()> onClose);
    virtual void closeMoreGames();

    // At the next moment the network is reachable, fetch the document for that part. Once per
    // facade: a document that arrived is never fetched again.
    void preloadMoreGames(double width, double height);
    void preloadInterstitial(double width, double height);
    // The documents as read, once they have arrived and are usable.
    const std::optional<PromoDocument>& moreGamesDocument() const { return moreGamesDoc_; }
    const std::optional<PromoDocument>& interstitialDocument() const { return interstitialDoc_; }

    // Panels and interstitial move left by this many units so they cover the visible area.
    void setShift(double dx) { shift_ = dx; }
    double shift() const { return shift_; }

    std::string currentGameName;
    std::string xml_link;
    bool has_faked = false;

protected:
    bool ready_ = false;
    std::function<void()> onClose_;
    double shift_ = 0;

private:
    void loaded(std::optional<PromoDocument>& into, const char* part, bool forPanel, const std::shared_ptr<pugi::xml_document>& doc);

    // Owner keys of the two fetches; their addresses are what counts.
    char moreGamesKey_ = 0, interstitialKey_ = 0;
    bool moreGamesAsked_ = false, interstitialAsked_ = false;
    std::optional<PromoDocument> moreGamesDoc_, interstitialDoc_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
