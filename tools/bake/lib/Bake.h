#pragma once
// glimmer_bake: symbol tables + SVG sources in, PNG pictures + one runtime manifest out.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace glimmer::bake {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Every problem found in one bake, each line naming its file; the bake writes nothing then.
class BakeError : public std::runtime_error {
public:
    explicit BakeError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// One picture as a symbol asks for it: source plus options. Equal requests bake once.
struct PictureRequest {
    std::string src;              // "art/....svg" or "twemoji:<codepoint>"
    std::optional<double> w, h;   // logical size; a missing one follows the aspect ratio
    std::optional<uint32_t> tint; // 0xRRGGBB
    double hue = 0;               // degrees
    bool trim = false;
    bool solid = false;           // holes and bays filled: a hit shape (fillHoles)

    // Canonical text of the request, the key under which it is baked once.
    std::string key() const;
};

// Reads a child's picture: the `picture` string with w/h/tint/hue/trim/solid beside it, or the object
// form `{ "src": …, … }` whose keys win. Throws std::invalid_argument with a plain message.
PictureRequest parsePicture(const Json& child);

// Where sources come from.
struct Sources {
    fs::path assets;   // the assets/ folder
    fs::path twemoji;  // folder of <codepoint>.svg files (default assets/node_modules/@twemoji/svg)
};

// The file a picture source names. Throws std::invalid_argument for references that could leave
// the source tree and std::runtime_error for files that are not there.
fs::path resolveSource(const std::string& src, const Sources& sources);

// Every `<g data-twemoji="1f451"/>` of our SVG replaced by that Twemoji picture's content, with
// the text of an optional data-recolor="#from=>#to|…" swapped (quotes written as &quot;).
std::string expandTwemoji(const std::string& svg, const Sources& sources);

// The merged symbol tables: every symbols/*.json, in file-name order. `tables` are named tables
// of text the game reads as they are (row -> field -> text), such as the catalogue's spoken names.
struct Library {
    Json symbols = Json::object();
    Json sounds = Json::object();
    Json tables = Json::object();
    // Which file defined each name, for messages.
    std::map<std::string, std::string> symbolFile, soundFile, tableFile;
};

// Merges the given tables (file label -> parsed contents). A name defined twice, a table that is
// not an object, a key other than `symbols`/`sounds`/`tables` or a text table that is not rows
// of text fields is an error naming the files.
Library mergeTables(const std::vector<std::pair<std::string, Json>>& tables);
// Reads and merges every assets/symbols/*.json.
Library loadLibrary(const fs::path& assetsDir);

struct Options {
    Sources sources;
    fs::path out;          // the pack folder, <build>/assets
    unsigned threads = 0;  // 0: one per core
};

struct Report {
    size_t pictures = 0;   // distinct pictures in the manifest
    size_t rendered = 0;   // baked this time
    size_t reused = 0;     // already in the pack with the same content hash
    size_t symbols = 0;
    size_t sounds = 0;
    size_t removed = 0;    // stale files taken out of the pack
    std::vector<std::string> warnings;
};

// The whole bake. Throws BakeError listing every problem; on success the pack holds exactly
// what the manifest names.
Report bake(const Options& options);

}  // namespace glimmer::bake
