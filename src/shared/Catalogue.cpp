/*
 * Reads an item's texts from the library's "catalogue" table, where rows are keyed by the number
 * as text, so 7 becomes "7".
 */
#include "shared/Catalogue.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

namespace {

std::string field(int item, const char* name) {
    return glimmer::Runtime::get().library().tableText("catalogue", std::to_string(item), name);
}

}  // namespace

std::string Catalogue::sound(int item) { return field(item, "sound"); }

std::string Catalogue::praise(int item) { return field(item, "praise"); }
