#include "data/PlayerData.h"

#include "app/Services.h"
#include "app/gameConfig.h"
#include "game/minigames/gameRegistry.h"
#include "platform/base/Trace.h"
#include "platform/services/Store.h"

const std::array<std::string, 13> PlayerData::KEYS = {"nextAchiv", "tutorialShow", "matching", "shapes",
                                                      "numbers",   "difference",   "puzzle",   "letters",
                                                      "memory",    "logic",        "achievements", "box",
                                                      "math"};

PlayerData::PlayerData() = default;
PlayerData::~PlayerData() = default;

bool* PlayerData::gameFlag(const std::string& g) {
    if (g == "matching") return &matching;
    if (g == "shapes") return &shapes;
    if (g == "numbers") return &numbers;
    if (g == "difference") return &difference;
    if (g == "puzzle") return &puzzle;
    if (g == "letters") return &letters;
    if (g == "memory") return &memory;
    if (g == "logic") return &logic;
    if (g == "box") return &box;
    if (g == "math") return &math;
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
        else if (bool* f = gameFlag(key)) *f = store_->getBool(key, *f);
    }
    // No game chosen (a damaged store, or one of an older version) would leave an empty round:
    // read it as every game chosen. The store is left as it is until the child toggles a game.
    bool any = false;
    for (const auto& g : gameRegistry::names()) any = any || *gameFlag(g);
    if (!any)
        for (const auto& g : gameRegistry::names()) *gameFlag(g) = true;
}

void PlayerData::saveData(const std::string& name) {
    if (!store_) return;
    if (name == "nextAchiv") store_->setInt(name, nextAchiv);
    else if (name == "achievements") store_->setInt(name, achievements);
    else if (name == "tutorialShow") store_->setBool(name, tutorialShow);
    else if (bool* f = gameFlag(name)) store_->setBool(name, *f);
    else return;
    // A failed write is not the child's concern: the field keeps its value for this run.
    if (!store_->flush()) glimmer::trace("PlayerData: write failed: " + store_->lastError());
}
