/*
 * Reads the JSON tables of an asset directory, checks them and gathers what they define.
 * loadLibrary parses the files under symbols/ and mergeTables joins them into one Library that
 * remembers which file defined each name. readSounds later uses that record to say where a bad
 * sound comes from, while readFonts works from fonts.json alone. The first two collect their
 * problems and throw them together as a BakeError; the other two append to the caller's list and
 * skip the bad entry, so the caller must look at that list.
 */
#include "Tables.h"

#include <algorithm>
#include <regex>

#include "Files.h"

namespace glimmer::bake {

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s;
}

}  // namespace

// The base class is initialised before the member, so the message is joined before the list is
// moved away.
BakeError::BakeError(std::vector<std::string> problems)
    : std::runtime_error(joinLines(problems)), problems_(std::move(problems)) {}

namespace {

// A text table: rows of fields, every field a string.
bool isTextTable(const Json& t) {
    // An empty table or an empty row passes, as the loops find nothing to reject; a number or a
    // nested object as a field fails.
    if (!t.is_object()) return false;
    for (const auto& [row, fields] : t.items()) {
        if (!fields.is_object()) return false;
        for (const auto& [field, text] : fields.items())
            if (!text.is_string()) return false;
    }
    return true;
}

}  // namespace

// Keeps going after a problem so that one run reports them all. The order of `tables` matters: the
// first file to define a name owns it, and a later one is reported as the duplicate.
Library mergeTables(const std::vector<std::pair<std::string, Json>>& tables) {
    Library lib;
    std::vector<std::string> problems;
    for (const auto& [file, table] : tables) {
        if (!table.is_object()) {
            problems.push_back(file + ": must be a JSON object with \"symbols\", \"sounds\" and/or \"tables\"");
            continue;
        }
        for (const auto& [key, value] : table.items()) {
            if (key != "symbols" && key != "sounds" && key != "tables") {
                problems.push_back(file + ": unknown key \"" + key + "\" (only \"symbols\", \"sounds\" and \"tables\")");
                continue;
            }
            if (!value.is_object()) {
                problems.push_back(file + ": \"" + key + "\" must be an object of names");
                continue;
            }
            const char* kind = key == "symbols" ? "symbol" : key == "sounds" ? "sound" : "table";
            // The key is one of the three known ones by now, so the last branch of each choice can
            // only mean "tables". The kind, the target and the owner map must be chosen alike.
            Json& into = key == "symbols" ? lib.symbols : key == "sounds" ? lib.sounds : lib.tables;
            auto& owners = key == "symbols" ? lib.symbolFile : key == "sounds" ? lib.soundFile : lib.tableFile;
            for (const auto& [name, def] : value.items()) {
                if (auto it = owners.find(name); it != owners.end()) {
                    problems.push_back(file + ": " + kind + " \"" + name + "\" is already defined in " + it->second);
                    continue;
                }
                if (key == "tables" && !isTextTable(def)) {
                    problems.push_back(file + ": table \"" + name + "\" must map rows to objects of text fields");
                    continue;
                }
                // Recorded only after the checks, so a rejected table does not claim its name.
                // Owner and definition are stored together, which lets readSounds look up the file
                // of every merged sound.
                owners[name] = file;
                into[name] = def;
            }
        }
    }
    if (!problems.empty()) throw BakeError(problems);
    return lib;
}

// Looks at the directory itself, not at subdirectories, and matches the extension exactly.
Library loadLibrary(const fs::path& assetsDir) {
    const fs::path dir = assetsDir / "symbols";
    if (!fs::is_directory(dir)) throw BakeError({"no symbol tables: " + dir.string() + " is missing"});
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the merge, and the file named in a
    // duplicate message, the same on every run.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, Json>> tables;
    std::vector<std::string> problems;
    for (const auto& f : files) {
        const std::string label = "symbols/" + f.filename().string();
        try {
            tables.emplace_back(label, Json::parse(detail::readFile(f)));
        } catch (const Json::parse_error& e) {
            problems.push_back(label + ": not valid JSON: " + e.what());
        } catch (const std::exception& e) {
            problems.push_back(label + ": " + e.what());
        }
    }
    // Files that cannot be read or parsed stop the load before merging, so duplicates and unknown
    // keys are reported only once every file parses.
    if (!problems.empty()) throw BakeError(problems);
    return mergeTables(tables);
}

namespace detail {

// A missing fonts.json is no error and gives an empty set. A family enters the set, the manifest
// and the copy list together, after all its checks.
std::set<std::string> readFonts(const fs::path& assets, Json& manifestFonts, Copies& copies,
                                std::vector<std::string>& problems) {
    std::set<std::string> families;
    const fs::path file = assets / "fonts.json";
    if (!fs::exists(file)) return families;
    Json fonts;
    try {
        fonts = Json::parse(readFile(file));
    } catch (const std::exception& e) {
        problems.push_back(std::string("fonts.json: not valid JSON: ") + e.what());
        return families;
    }
    if (!fonts.is_object()) {
        problems.push_back("fonts.json: must map family names to font files");
        return families;
    }
    // The family name becomes a file name in the pack, so characters such as a slash or a dot are
    // refused.
    static const std::regex family("^[A-Za-z0-9_-]+$");
    for (const auto& [name, path] : fonts.items()) {
        if (!std::regex_match(name, family)) {
            problems.push_back("fonts.json: family \"" + name + "\" must be letters, digits, - or _");
            continue;
        }
        if (!path.is_string()) {
            problems.push_back("fonts.json: \"" + name + "\" must name a font file");
            continue;
        }
        // Used as written, not joined to `assets`: a relative path counts from the working
        // directory.
        const fs::path src = path.get<std::string>();
        const std::string ext = src.extension().string();
        // The comparison is case-sensitive, so .TTF is refused.
        if (ext != ".ttf" && ext != ".otf") {
            problems.push_back("fonts.json: \"" + name + "\": " + src.string() + " is not a .ttf or .otf file");
            continue;
        }
        if (!fs::is_regular_file(src)) {
            problems.push_back("fonts.json: \"" + name + "\": missing file " + src.string() + " (install its font package)");
            continue;
        }
        families.insert(name);
        const std::string rel = "fonts/" + name + ext;
        manifestFonts[name] = rel;
        copies.emplace_back(src, rel);
    }
    return families;
}

// Expects a library from mergeTables: the owner lookup throws for a sound without a recorded file.
Json readSounds(const Library& lib, const fs::path& assets, Copies& copies, std::vector<std::string>& problems) {
    Json sounds = Json::object();
    static const std::regex soundName("^[A-Za-z0-9_]+$");
    for (const auto& [name, path] : lib.sounds.items()) {
        const std::string at = lib.soundFile.at(name) + ": sound \"" + name + "\"";
        if (!std::regex_match(name, soundName)) {
            problems.push_back(at + ": a sound name is letters, digits and _");
            continue;
        }
        // The string test has to come first, because get<std::string> throws on any other JSON
        // type.
        if (!path.is_string() || !isRelativeInside(path.get<std::string>()) || fs::path(path.get<std::string>()).extension() != ".ogg") {
            problems.push_back(at + ": must be an .ogg path inside assets/ (e.g. sounds/" + name + ".ogg)");
            continue;
        }
        const fs::path file = assets / path.get<std::string>();
        if (!fs::is_regular_file(file)) {
            problems.push_back(at + ": missing file " + path.get<std::string>());
            continue;
        }
        // Named after the sound, not its source: "pop" from sounds/ui/click.ogg is packed as
        // sounds/pop.ogg. Two sounds may share a source, and each gets its own copy.
        const std::string rel = "sounds/" + name + ".ogg";
        sounds[name] = rel;
        copies.emplace_back(file, rel);
    }
    return sounds;
}

}  // namespace detail

}  // namespace glimmer::bake
