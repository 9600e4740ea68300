/*
 * Keeps one set of services; set replaces it whole.
 */
#include "shared/Services.h"

namespace {
AppServices g_services;
}

AppServices& AppServices::get() { return g_services; }
void AppServices::set(const AppServices& s) { g_services = s; }
