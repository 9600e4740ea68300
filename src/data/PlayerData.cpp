#include "data/PlayerData.h"

#include "platform/base/Trace.h"
#include "platform/services/Store.h"
#include "shared/Services.h"
#include "shared/gameConfig.h"

namespace {
std::vector<std::string> storeKeys() {
    std::vector<std::string> keys = {"nextAchiv", "tutorialShow", "achievements"};
    for (const auto& g : gameTable::all()) keys.emplace_back(g.key);
    return keys;
}
}  // namespace

const std::vector<std::string> PlayerData::KEYS = storeKeys();

PlayerData::PlayerData() { selected_.fill(true); }
PlayerData::~PlayerData() = default;

bool* PlayerData::gameFlag(const std::string& game) {
    for (size_t i = 0; i < selected_.size(); ++i)
        if (gameTable::GAMES[i].name == game) return &selected_[i];
    return nullptr;
}

bool* PlayerData::flagOfKey(const std::string& key) {
    for (size_t i = 0; i < selected_.size(); ++i)
        if (gameTable::GAMES[i].key == key) return &selected_[i];
    return nullptr;
}

void PlayerData::setPlayerCookieData(const std::string& name) {
    std::string storeName = "myDataWavelark" + gameConfig::gameId;
    if (name != "defaultPlayer") storeName += name;
    auto* factory = AppServices::get().stores;
    if (!factory) {
        glimmer::trace("PlayerData: no store service");
        return;
    }
    store_ = factory->open(storeName);
    readPlayerData();
}

void PlayerData::readPlayerData() {
    if (!store_) return;
    for (const auto& key : KEYS) {
        if (!store_->has(key)) {
            saveData(key);  // the default, written key by key
            continue;
        }
        if (key == "nextAchiv") nextAchiv = int(store_->getInt(key, nextAchiv));
        else if (key == "achievements") achievements = int(store_->getInt(key, achievements));
        else if (key == "tutorialShow") tutorialShow = store_->getBool(key, tutorialShow);
        else if (bool* f = flagOfKey(key)) *f = store_->getBool(key, *f);
    }
    // No game chosen (a damaged store, or one of an older version) would leave an empty round:
    // read it as every game chosen. The store is left as it is until the child toggles a game.
    bool any = false;
    for (bool on : selected_) any = any || on;
    if (!any) selected_.fill(true);
}

void PlayerData::saveData(const std::string& name) {
    if (!store_) return;
    if (name == "nextAchiv") store_->setInt(name, nextAchiv);
    else if (name == "achievements") store_->setInt(name, achievements);
    else if (name == "tutorialShow") store_->setBool(name, tutorialShow);
    else if (bool* f = flagOfKey(name)) store_->setBool(name, *f);
    else return;
    // A failed write is not the child's concern: the field keeps its value for this run.
    if (!store_->flush()) glimmer::trace("PlayerData: write failed: " + store_->lastError());
}
