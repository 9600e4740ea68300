#pragma once
// JSON text from outside the game (stores, settings, the asset manifest) parsed with a bound on
// its nesting, so that no later step (a dump for a checksum, a walk over its keys) ever recurses
// deeper than the bound. The parser itself does not recurse; deeper parts are dropped as they
// come, so a hostile file costs no more than its size.
//
//   std::string why;
//   auto doc = parseBoundedJson(bytes, 8, &why);
//   if (!doc) trace("settings: " + why);
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glimmer {

// Levels of containers around the deepest value: 0 for a scalar or an empty container, 1 for
// {"a": 1}, 2 for {"a": {"b": 1}}.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, int maxDepth, std::string* why = nullptr,
                                               bool allowComments = false);

}  // namespace glimmer
