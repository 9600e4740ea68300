#include "more_games/CrossPromotion.h"

#include "platform/base/Trace.h"

CrossPromotion::CrossPromotion(glimmer::Stage*, std::string gameId, std::string configAddress)
    : gameId_(std::move(gameId)), address_(std::move(configAddress)) {
    if (address_.empty()) glimmer::trace("#CrossPromotion# no configuration address; the panel stays unavailable");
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
