/*
 * Holds touches on the running stage; without a runtime it does nothing.
 */
#include "shared/screenGuard.h"

#include "platform/core/Runtime.h"

namespace screenGuard {

void arm() {
    if (glimmer::Runtime::exists()) glimmer::Runtime::get().stage().holdTouches(kMs);
}

}  // namespace screenGuard
