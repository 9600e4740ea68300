#include "data/soundSwitch.h"

#include "shared/Services.h"
#include "platform/base/Trace.h"
#include "platform/services/Store.h"

namespace soundSwitch {

bool load() {
    auto* factory = AppServices::get().stores;
    if (!factory) return true;
    auto store = factory->open(STORE_NAME);
    return !store || store->getBool(KEY, true);
}

void save(bool on) {
    auto* factory = AppServices::get().stores;
    if (!factory) return;
    auto store = factory->open(STORE_NAME);
    if (!store) return;
    store->setBool(KEY, on);
    // Not the child's concern: the switch still holds for this run.
    if (!store->flush()) glimmer::trace("soundSwitch: write failed: " + store->lastError());
}

}  // namespace soundSwitch
