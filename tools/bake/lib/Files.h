#pragma once
// The baker's file work: whole-file reads, writes that never leave half a file, and the pack's
// upkeep (copies that keep time stamps, stale files taken out).
#include <filesystem>
#include <set>
#include <string>

namespace glimmer::bake::detail {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p);
// Written to a temporary file and renamed into place.
void writeFileAtomic(const fs::path& p, const std::string& bytes);
// Copies only when the content differs, so an unchanged pack keeps its time stamps.
void copyIfChanged(const fs::path& from, const fs::path& to);
// Removes every file of `dir` not named in `keep`; returns how many went.
size_t removeStale(const fs::path& dir, const std::set<std::string>& keep);

// A relative path that stays inside the folder it is read against: no "..", ".", "\" or root.
bool isRelativeInside(const std::string& path);

}  // namespace glimmer::bake::detail
