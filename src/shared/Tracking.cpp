/*
 * Passes screen views and events to the analytics service, or drops them silently when there is
 * none; only screen views get the prefix.
 */
#include "shared/Tracking.h"

#include "platform/base/Trace.h"
#include "platform/services/Analytics.h"
#include "shared/Services.h"

void Tracking::screenView(const std::string& suffix) {
    if (auto* a = AppServices::get().analytics) a->screenView(PREFIX + suffix);
}

void Tracking::event(const std::string& category, const std::string& action, const std::optional<std::string>& label) {
    if (auto* a = AppServices::get().analytics) a->event(category, action, label);
}
