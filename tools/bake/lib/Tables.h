#pragma once
// The tables beside the symbols: fonts.json's families and the sound table, each checked and
// turned into its manifest entries plus the files the pack copies.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bake.h"

namespace glimmer::bake::detail {

// Source file -> its path inside the pack.
using Copies = std::vector<std::pair<fs::path, std::string>>;

// The font families fonts.json names; their manifest entries go to `manifestFonts`.
std::set<std::string> readFonts(const fs::path& assets, Json& manifestFonts, Copies& copies,
                                std::vector<std::string>& problems);
// Sound name -> sounds/<name>.ogg in the pack.
Json readSounds(const Library& lib, const fs::path& assets, Copies& copies, std::vector<std::string>& problems);

}  // namespace glimmer::bake::detail
