/*
 * Holds the program's single set of service pointers; set replaces both together.
 */
#include "framework/FrameworkServices.h"

namespace vessa {

namespace {
FrameworkServices g_services;
}

FrameworkServices& FrameworkServices::get() { return g_services; }
void FrameworkServices::set(const FrameworkServices& s) { g_services = s; }

}  // namespace vessa
