/*
 * Holds the module's one set of platform services and passes links and actions on to the parental
 * gate.
 */
#include "more_games/PromoServices.h"

#include "platform/base/Trace.h"
#include "platform/services/Url.h"

namespace {
PromoServices g_services;
}

PromoServices& PromoServices::get() { return g_services; }
void PromoServices::set(PromoServices s) { g_services = std::move(s); }

void PromoServices::openLink(const std::string& url) {
    if (url.empty()) return;
    // The lock keeps the gate alive during the request; a gate that is gone or was never set
    // leaves only a trace.
    if (auto gate = g_services.gate.lock())
        gate->request(url);
    else
        glimmer::trace("#CrossPromotion# no gate, not opened: " + url);
}

void PromoServices::afterGate(const std::string& what, std::function<void()> action) {
    if (auto gate = g_services.gate.lock())
        gate->requestAction(what, std::move(action));
    else
        glimmer::trace("#CrossPromotion# no gate, not done: " + what);
}
