#pragma once
// The more-games panel: a dimmed screen, a white rounded panel with a golden border, the
// rotating banner strip on top, the grid of the maker's games below and a close button over
// the top-right corner. It is prepared in the background once the configuration document
// arrives and emits "event_loaded" once, when it can first be shown; it opens and closes with
// a short zoom and emits "event_close" after every closing.
//
//   panel->start(wr, hr);                  // the facade does this once the network is there
//   if (panel->isReady()) panel->showMoreGames(container);
//   panel->close();
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "more_games/PromoDocument.h"
#include "more_games/Z_Animator.h"
#include "more_games/Z_CoreClip.h"

class CrossPromotion;
class Z_Banner;
class Z_SlideList;

class MoreGames : public Z_CoreClip {
public:
    static constexpr double baseWidth = 903;
    static constexpr double miniumHeight = 533;
    static constexpr double topYCompensation = 18;
    static constexpr double offsetX = 40, offsetY = 40;
    static constexpr double bannerHeight = 192;
    static constexpr int64_t OPEN_MS = 500, CLOSE_MS = 200, FADE_OUT_MS = 150;

    MoreGames();
    ~MoreGames() override;

    void start(double width, double height);
    bool isReady() const { return _isReady; }
    bool isActive() const { return _isActive; }
    bool showMoreGames(glimmer::Container* parent);
    void close();
    void destroy() override;

    // The document as read, once it has arrived and can build the panel.
    const std::optional<PromoDocument>& document() const { return doc_; }

    // `fn` runs at the next event of that type ("event_close"), once, while `owner` lives.
    void once(const std::string& type, std::weak_ptr<void> owner, std::function<void()> fn);

    // A report of the panel's table, labelled with the hosting app's id.
    void report(const std::string& category, const std::string& action) const;
    // A link handed to the device; only ever called once the gate has passed.
    static void handToDevice(const std::string& url);

    bool _isReady = false, _isActive = false;
    glimmer::ClipPtr container;
    double baseHeight = 0;
    int whiteHeight = 0;
    int $height = 0;
    double gameWidth = 0, gameHeight = 0;
    double baseScale = 1;
    double baseX = 0, baseY = 0;
    std::shared_ptr<glimmer::Shape> overlay;
    std::shared_ptr<Z_Banner> banner;
    std::shared_ptr<Z_SlideList> slideList;
    glimmer::ClipPtr closeButton;
    glimmer::ClipPtr lineOverlay;
    std::string xml_link;
    CrossPromotion* reference = nullptr;
    std::size_t list_full = 0, list_full_counter = 0;

private:
    void loadBanner(const PromoDocument& doc);
    void setBanner();
    void populateSlideList();
    void addToSlideList(std::size_t i, glimmer::DisplayPtr picture);
    void onReady();
    void stopTweens();

    std::optional<PromoDocument> doc_;
    std::shared_ptr<glimmer::Shape> white_;
    std::vector<std::shared_ptr<Z_AnimationObject>> tweens_;
    bool started_ = false, gone_ = false;
};
