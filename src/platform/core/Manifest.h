#pragma once
// The asset manifest checked whole before the library builds anything from it, so that building
// a symbol never meets a value of the wrong type or a size no device could draw.
//
//   ManifestCheck m = readManifest(bytes);
//   if (!m.error.empty()) { fail("the manifest does not check: " + m.error); }
//   for (auto& s : m.skipped) trace("library: " + s);
//   library.loadManifest(m.manifest, packDir);
//
// The manifest as a whole does not check when it is not a JSON object, or its "symbols",
// "sounds", "fonts" or "tables" are not objects: nothing can be built from it. A symbol with a bad field
// (a wrong type, a number out of its range, a colour that is not one, a group nested too deep,
// a chain of symbols that refers back to itself or would build too many objects) is left out,
// and creating it gives the library's empty clip.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace glimmer {

struct ManifestCheck {
    nlohmann::json manifest = nlohmann::json::object();  // what passed
    std::string error;                                   // "" when the manifest checks
    std::vector<std::string> skipped;                    // "NAME: why" for each symbol left out
};

inline constexpr size_t kMaxManifestBytes = 64u << 20;
inline constexpr int kMaxManifestDepth = 64;
// The largest symbol of the game builds about 26,000 objects.
inline constexpr size_t kMaxSymbolObjects = 250000;

ManifestCheck checkManifest(nlohmann::json manifest);
// The file's text, bounded in size and nesting, then checked.
ManifestCheck readManifest(std::string_view text);

// "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out) as 8-bit red, green, blue and alpha.
bool parseHexColor(std::string_view text, uint8_t rgba[4]);

}  // namespace glimmer
