#include "more_games/PromoServices.h"

namespace {
PromoServices g_services;
}

PromoServices& PromoServices::get() { return g_services; }
void PromoServices::set(PromoServices s) { g_services = std::move(s); }
