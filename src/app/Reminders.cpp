#include "app/Reminders.h"

#include "platform/base/Trace.h"
#include "platform/services/Notifications.h"
#include "shared/Services.h"
#include "shared/Tracking.h"

void Reminders::renew(int64_t nowMs) {
    auto* n = AppServices::get().notifications;
    if (!n || !n->supported()) {
        glimmer::trace("Local notifications are not supported on this device");
        return;
    }
    n->start([](const std::string& extra) { Tracking::event("Notifications", "Clicked", extra); });
    n->cancelAll();
    Tracking::event("Notifications", "Pushed");
    constexpr int64_t day = 24LL * 60 * 60 * 1000;
    for (auto& r : SERIES)
        n->schedule({r.id, nowMs + r.days * day, TITLE, r.text, ACTION, r.extra});
}
