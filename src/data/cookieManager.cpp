/*
 * Loads the unlocked count of each category from a local store into the shared table
 * Repository::UNLOACKED_CATEGORIES, and writes changes back one key at a time. setPlayerCookieData
 * opens the store and must run first: until then saveData changes only the shared table.
 * getPlayerLevel reads that table alone.
 */
#include "data/cookieManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/base/Trace.h"
#include "platform/services/Store.h"
#include "shared/Services.h"

cookieManager::cookieManager() = default;
cookieManager::~cookieManager() = default;

void cookieManager::setPlayerCookieData(std::vector<UnlockedCategory>& table) {
    auto* factory = AppServices::get().stores;
    if (!factory) {
        glimmer::trace("cookieManager: no store service");
        return;
    }
    store_ = factory->open(STORE_NAME);
    // The key comes from `table` but the loaded count goes to the shared row at the same index, so
    // both must list the categories in the same order.
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string& name = table[i].nume;
        if (!store_->has(name)) {
            store_->setInt(name, table[i].unloacked);
            if (!store_->flush()) glimmer::trace("cookieManager: write failed: " + store_->lastError());
        } else if (i < Repository::UNLOACKED_CATEGORIES.size()) {
            // A count out of range (a damaged store) would ask for items that do not exist.
            auto& row = Repository::UNLOACKED_CATEGORIES[i];
            // With maxItems 12, a stored 40 becomes 12 and a stored -3 becomes 0. The inner max
            // keeps the upper bound from falling below 0, which std::clamp does not allow.
            int64_t stored = store_->getInt(name, table[i].unloacked);
            row.unloacked = int(std::clamp<int64_t>(stored, 0, std::max(row.maxItems, 0)));
        }
    }
}

int cookieManager::getPlayerLevel() const {
    int64_t sum = 0;
    for (auto& c : Repository::UNLOACKED_CATEGORIES) sum += c.unloacked;
    return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void cookieManager::saveData(const std::string& name, int value) {
    for (auto& c : Repository::UNLOACKED_CATEGORIES)
        if (c.nume == name) c.unloacked = value;
    if (!store_) return;
    store_->setInt(name, value);
    if (!store_->flush()) glimmer::trace("cookieManager: write failed: " + store_->lastError());
}
