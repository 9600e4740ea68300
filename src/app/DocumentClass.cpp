#include "app/DocumentClass.h"

#include <cmath>

#include "app/Reminders.h"
#include "app/codeIgniter.h"
#include "data/PlayerData.h"
#include "data/soundSwitch.h"
#include "screens/parentalGate.h"
#include "data/cookieManager.h"
#include "more_games/CrossPromotion.h"
#include "more_games/PromoServices.h"
#include "more_games/Z_AdvancedNetworkController.h"
#include "platform/base/Trace.h"
#include "platform/core/Stage.h"
#include "platform/services/Analytics.h"
#include "platform/services/Settings.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/Services.h"
#include "shared/gameConfig.h"

DocumentClass::DocumentClass() {
    // The runtime adds the root to the stage; start-up runs then, once.
    on(glimmer::ev::AddedToStage, [this](glimmer::Event& e) {
        if (e.targetObject() == this) startUp();
    });
}
DocumentClass::~DocumentClass() = default;

void DocumentClass::startUp() {
    if (started_) return;
    started_ = true;
    glimmer::Stage* stage = this->stage();
    auto& services = AppServices::get();

    myCookieDecoration = std::make_shared<cookieManager>();
    myCookieDecoration->setPlayerCookieData(Repository::UNLOACKED_CATEGORIES);

    if (!myCookie) myCookie = std::make_shared<PlayerData>();
    myCookie->setPlayerCookieData();

    const double volume = !services.startMuted && soundSwitch::load() ? 1 : 0;
    Repository::FX_VOLUME = volume;
    Repository::MUSIC_VOLUME = volume;

    Repository::STAGE_REF = stage;

    std::string promoAddress;
    if (services.settings) promoAddress = CrossPromotion::configAddress(*services.settings);
    myQuillon = std::make_shared<CrossPromotion>(stage, gameConfig::gameId, promoAddress);
    // Every link out, the module's own included, passes the parental gate.
    linkGate = std::make_shared<parentalGate>();
    PromoServices::get().gate = linkGate;
    PromoServices::get().urls = services.urls;

    int w = stage ? stage->deviceWidth() : 1280, h = stage ? stage->deviceHeight() : 820;
    Repository::ration = std::min(w / Repository::STAGE_WITH, h / Repository::STAGE_HEIGHT);
    wr = w / Repository::ration;
    hr = h / Repository::ration;

    if (services.analytics) {
        services.analytics->start(services.trackingId);
        services.analytics->setAdvertisingIdCollection(true);
    }
    Reminders::renew(services.wallClockMs ? services.wallClockMs() : 0);

    myQuillon->preloadInterstitial(wr, hr);
    myQuillon->preloadMoreGames(wr, hr);
    myQuillon->setShift(std::fabs(1280 - wr) / 2);

    controller_ = std::make_shared<codeIgniter>();
    addChild(controller_);
}

// The connection monitor outlives every facade; it goes with the app's services.
void DocumentClass::shutdown() {
    AppData::reset();
    Z_AdvancedNetworkController::reset();
    Z_NetworkController::unlink();
}

void DocumentClass::resetSharedState() {
    Repository::reset();
    PromoServices::get().gate.reset();
    PromoServices::get().urls = nullptr;
    gameConfig::reset();
    FxSound::player().reset();
    MusicSound::player().reset();
    AppData::reset();
    Z_AdvancedNetworkController::reset();
    Z_NetworkController::unlink();
    glimmer::Trace::get().clearHistory();
}
