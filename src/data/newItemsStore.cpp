/*
 * Decides which unlocked items still count as new by keeping one key per chosen item in a store of
 * its own. The constructor marks what is already unlocked, isNew compares a number with the shared
 * table and the keys, and chosen adds a key.
 */
#include "data/newItemsStore.h"

#include "platform/base/Trace.h"
#include "platform/services/Store.h"
#include "shared/Repository.h"
#include "shared/Services.h"

namespace {
// written once with the items unlocked when the store was made
const char* const kBaseline = "baseline";

int unlockedOf(const std::string& category) {
    for (auto& c : Repository::UNLOACKED_CATEGORIES)
        if (c.nume == category) return c.unloacked;
    return 0;
}

void write(glimmer::Store& s) {
    if (!s.flush()) glimmer::trace("newItemsStore: write failed: " + s.lastError());
}
}  // namespace

// The counts must be loaded into the shared table before this runs, since the first run takes its
// baseline from them.
newItemsStore::newItemsStore() {
    auto* factory = AppServices::get().stores;
    if (!factory) return;
    store_ = factory->open(STORE_NAME);
    if (store_->has(kBaseline)) return;
    for (auto& c : Repository::UNLOACKED_CATEGORIES)
        // (a hand-edited count runs no further than any category's items could)
        for (int n = 1; n <= c.unloacked && n <= 99; ++n) store_->setBool(c.nume + std::to_string(n), true);
    // Set even when nothing is unlocked, so that later launches skip the loop and prizes won
    // afterwards keep their mark.
    store_->setBool(kBaseline, true);
    write(*store_);
}

newItemsStore::~newItemsStore() = default;

// With a count of 3, item 3 is new while its key is missing; item 4 is not, being still locked.
bool newItemsStore::isNew(const std::string& category, int number) const {
    return store_ && number >= 1 && number <= unlockedOf(category) && !store_->has(category + std::to_string(number));
}

void newItemsStore::chosen(const std::string& item) {
    if (!store_ || store_->getBool(item, false)) return;
    store_->setBool(item, true);
    write(*store_);
}
