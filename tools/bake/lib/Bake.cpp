/*
 * Turns JSON symbol and sound tables plus SVG art into a pack of PNGs, copied sounds and fonts,
 * and one manifest. Control starts in bake: it loads and merges the tables, normalises the symbols
 * while collecting one job per different picture request, then resolves and hashes each source.
 * Jobs that have no cached result are drawn on several threads, and their hashes and sizes are
 * then filled into the symbol tree. Most input mistakes are gathered in lists and thrown together
 * as one BakeError. The manifest is written only when no problem is left, and files it no longer
 * needs are removed after that.
 */
#include "Bake.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "Raster.h"

namespace glimmer::bake {

namespace {

// Bumped whenever the baker would draw the same request differently.
constexpr const char* kBakerVersion = "glimmer-bake/1";

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s;
}

// Opens in binary so the bytes reach hashing, comparing and copying exactly as they are on disk.
// Throws if the file cannot be opened.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes to a sibling file with ".tmp" added and then renames it over the target, so a reader
// finds either the old content or the complete new one. The sibling sits in the same folder, which
// keeps the rename within one file system.
void writeFileAtomic(const fs::path& p, const std::string& bytes) {
    auto tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
        out << bytes;
        // Buffered bytes may fail only when they reach the disk, so flush before the second check;
        // otherwise a full disk could pass unnoticed and a cut-off file would be renamed into
        // place.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    // The inner block has ended, so the stream is closed before the rename.
    fs::rename(tmp, p);
}

// 64-bit FNV-1a. Passing an earlier result as h continues that hash, which is how bake joins the
// options and the picture bytes without building one long string. The multiplication wraps modulo
// 2^64, as the algorithm intends.
uint64_t fnv1a(std::string_view data, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char c : data) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Pads to 16 digits, so 0x2a becomes "000000000000002a" and hashes used as file names all have the
// same length. The buffer holds those digits and the terminator.
std::string hex16(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Shortest text that reads back as the same double: keys and hashes must not drift.
std::string num(double v) {
    // Whole numbers below 1e15 fit a long long, so 120.0 becomes "120". Other values get 17
    // significant digits, enough to recover a double exactly.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Stores whole values as JSON integers, so a width of 120.0 is written as 120 in the manifest and
// cache. It uses the same limit as num.
Json numJson(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return Json(static_cast<long long>(v));
    return Json(v);
}

// Judges the text alone and never touches the disk: "art/a.svg" passes, while "/a.svg",
// "art/../a.svg" and any path with a backslash fail. Symbolic links need the separate check in
// resolveSource.
bool isRelativeInside(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(path))
        if (part == ".." || part == ".") return false;
    return true;
}

// A child must have exactly one of these keys. A symbol that carries one directly is treated as
// shorthand for a single child.
const std::set<std::string> kChildKinds = {"picture", "symbol", "text", "rect", "group"};
// Keep this in step with applyPictureKey, which silently ignores a key it has no branch for.
// Normaliser::child also uses the set to decide what to strip from the runtime entry.
const std::set<std::string> kPictureKeys = {"w", "h", "tint", "hue", "trim"};
// In a shorthand symbol these keys stay with the symbol, and the rest go to its one child.
const std::set<std::string> kSymbolKeys = {"frames", "children", "mouseChildren", "loopFrom"};

// The pattern is checked first, so stoul only sees six hex digits and can neither throw nor
// overflow. "#FF8000" gives 0xFF8000.
uint32_t parseColour(const Json& v) {
    static const std::regex re("^#[0-9A-Fa-f]{6}$");
    if (!v.is_string() || !std::regex_match(v.get<std::string>(), re))
        throw std::invalid_argument("tint must be a colour \"#RRGGBB\"");
    return uint32_t(std::stoul(v.get<std::string>().substr(1), nullptr, 16));
}

// Accepts sizes above 0 up to and including 8192. Writing the test as !(x > 0) also turns away
// NaN, which x <= 0 would let through.
double parseSize(const Json& v, const char* name) {
    if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > 8192)
        throw std::invalid_argument(std::string(name) + " must be a number above 0 (stage units)");
    return v.get<double>();
}

void applyPictureKey(PictureRequest& r, const std::string& k, const Json& v) {
    if (k == "w") r.w = parseSize(v, "w");
    else if (k == "h") r.h = parseSize(v, "h");
    else if (k == "tint") r.tint = parseColour(v);
    else if (k == "hue") {
        if (!v.is_number()) throw std::invalid_argument("hue must be a number of degrees");
        r.hue = v.get<double>();
    } else if (k == "trim") {
        if (!v.is_boolean()) throw std::invalid_argument("trim must be true or false");
        r.trim = v.get<bool>();
    }
}

}  // namespace

// The message is built from problems before the list is moved away; this order holds because a
// base class is initialised before the members.
BakeError::BakeError(std::vector<std::string> problems)
    : std::runtime_error(joinLines(problems)), problems_(std::move(problems)) {}

// Text that is equal for requests with equal settings, used to share one job between them. The
// source must stay at the front, because bake cuts it off by its length before hashing. For
// example, "a.svg" with w 120 and hue -90 gives "a.svg|w=120|h=-|hue=270".
std::string PictureRequest::key() const {
    std::string k = src;
    k += "|w=" + (w ? num(*w) : std::string("-"));
    k += "|h=" + (h ? num(*h) : std::string("-"));
    if (tint) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06X", unsigned(*tint));
        k += std::string("|tint=#") + buf;
    }
    // Brings the angle into one turn so equal rotations share a key. fmod keeps the sign of its
    // input, so -90 needs the added 360 to become 270, while 720 becomes 0 and is left out.
    double turn = std::fmod(hue, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn != 0) k += "|hue=" + num(turn);
    if (trim) k += "|trim";
    return k;
}

// Accepts both "picture": "a.svg" and "picture": {"src": "a.svg", ...}. Options beside the picture
// key are applied first and those inside the object second, so the inner value wins when both are
// given. Throws on bad input; the normaliser adds the place and records it.
PictureRequest parsePicture(const Json& child) {
    PictureRequest r;
    const Json& pic = child.at("picture");
    for (const auto& k : kPictureKeys)
        if (child.contains(k)) applyPictureKey(r, k, child[k]);
    if (pic.is_string()) {
        r.src = pic.get<std::string>();
    } else if (pic.is_object()) {
        if (!pic.contains("src") || !pic["src"].is_string())
            throw std::invalid_argument("a picture object needs \"src\"");
        r.src = pic["src"].get<std::string>();
        for (const auto& [k, v] : pic.items()) {
            if (k == "src") continue;
            // Unknown keys are an error only inside the picture object. Beside it they may be
            // ordinary child properties, so parsePicture passes over them.
            if (!kPictureKeys.count(k)) throw std::invalid_argument("unknown picture option \"" + k + "\"");
            applyPictureKey(r, k, v);
        }
    } else {
        throw std::invalid_argument("picture must be a string or an object with \"src\"");
    }
    if (r.src.empty()) throw std::invalid_argument("empty picture reference");
    return r;
}

// Turns a reference into a path to an existing regular file, or throws. A "twemoji:" name is
// looked up in the Twemoji folder; anything else must be an .svg below the assets folder.
fs::path resolveSource(const std::string& src, const Sources& sources) {
    static const std::string kTwemoji = "twemoji:";
    if (src.rfind(kTwemoji, 0) == 0) {
        // Allows hex groups joined by dashes, such as 1f468-200d-1f469. This also keeps slashes
        // and dots out of the file name built from the code.
        static const std::regex cp("^[0-9a-f]{2,6}(-[0-9a-f]{2,6})*$");
        const std::string code = src.substr(kTwemoji.size());
        if (!std::regex_match(code, cp))
            throw std::invalid_argument("\"" + src + "\" is not a Twemoji code point (lower-case hex, e.g. twemoji:1f451)");
        if (!fs::is_directory(sources.twemoji))
            throw std::runtime_error("Twemoji is not installed (" + sources.twemoji.string() +
                                     " is missing): run npm ci --prefix assets");
        fs::path p = sources.twemoji / (code + ".svg");
        if (!fs::is_regular_file(p)) throw std::runtime_error("Twemoji has no picture " + code + ".svg");
        return p;
    }
    if (!isRelativeInside(src) || fs::path(src).extension() != ".svg")
        throw std::invalid_argument("\"" + src + "\" must be an .svg path inside assets/ (e.g. art/items/02-gown.svg) or twemoji:<codepoint>");
    fs::path p = sources.assets / src;
    if (!fs::is_regular_file(p)) throw std::runtime_error("missing file " + src);
    // A link inside art/ must not lead out of the source tree either.
    const fs::path real = fs::canonical(p), top = fs::canonical(sources.assets);
    // Both paths are canonical, so links are already followed. With a top of /p/assets, a real
    // path of /p/other/a.svg becomes ../other/a.svg, and the leading ".." gives it away.
    const auto rel = real.lexically_relative(top);
    if (rel.empty() || *rel.begin() == "..")
        throw std::invalid_argument("\"" + src + "\" leads outside assets/");
    return p;
}

// Replaces each placeholder group with the inner markup of the named Twemoji file and leaves the
// rest as it was. Inserted art is not searched again for placeholders. The result is what gets
// hashed, so a change in the Twemoji art also leads to a new picture.
std::string expandTwemoji(const std::string& svg, const Sources& sources) {
    // Our drawings name the Twemoji pictures they use; the art itself comes from the package
    // at bake time, so none of it is copied into our sources.
    static const std::regex place(R"re(<g\s+data-twemoji="([0-9a-f-]+)"(?:\s+data-recolor="([^"]*)")?\s*/>)re");
    // Captures everything between the opening svg tag and the last closing one. The root and its
    // viewBox are dropped, so position and scale must come from elements around the placeholder.
    static const std::regex root(R"re(<svg\b[^>]*>([\s\S]*)</svg>)re");
    std::string out;
    auto begin = std::sregex_iterator(svg.begin(), svg.end(), place);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        // Copies the text between the previous placeholder and this one; last is the offset just
        // past the previous match.
        out.append(svg, last, size_t(m.position(0)) - last);
        const std::string text = readFile(resolveSource("twemoji:" + m[1].str(), sources));
        std::smatch inner;
        if (!std::regex_search(text, inner, root)) throw std::runtime_error("Twemoji " + m[1].str() + " has no <svg> root");
        std::string art = inner[1].str();
        // data-recolor="#ABC=>#DEF|#123=>#456": text swapped in the Twemoji art, any case.
        std::string swaps = std::regex_replace(m[2].str(), std::regex("&quot;"), "\"");
        std::stringstream pairs(swaps);
        std::string pair;
        // Swaps run in order on the result so far: "#111=>#222|#222=>#333" turns both colours into
        // #333. Pieces without "=>" are skipped.
        while (std::getline(pairs, pair, '|')) {
            auto eq = pair.find("=>");
            if (eq == std::string::npos) continue;
            std::string from = pair.substr(0, eq), to = pair.substr(eq + 2);
            // Escapes punctuation so the searched text is matched literally. Letters and digits
            // stay bare, since a backslash before one could give it a special meaning, as in \d.
            std::string esc;
            for (char c : from) esc += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("\\") + c;
            art = std::regex_replace(art, std::regex(esc, std::regex::icase), to);
        }
        out += "<g>" + art + "</g>";
        last = size_t(m.position(0) + m.length(0));
    }
    // A match is never empty, so last is still 0 only when no placeholder was found.
    if (last == 0) return svg;
    out.append(svg, last, std::string::npos);
    return out;
}

// Combines the tables into one library and notes which file defined each name. Symbols and sounds
// have separate name spaces, so one name may appear in both. A second definition of the same kind
// is a problem, never an override, and any problem makes the whole merge throw.
Library mergeTables(const std::vector<std::pair<std::string, Json>>& tables) {
    Library lib;
    std::vector<std::string> problems;
    for (const auto& [file, table] : tables) {
        if (!table.is_object()) {
            problems.push_back(file + ": must be a JSON object with \"symbols\" and/or \"sounds\"");
            continue;
        }
        for (const auto& [key, value] : table.items()) {
            if (key != "symbols" && key != "sounds") {
                problems.push_back(file + ": unknown key \"" + key + "\" (only \"symbols\" and \"sounds\")");
                continue;
            }
            if (!value.is_object()) {
                problems.push_back(file + ": \"" + key + "\" must be an object of names");
                continue;
            }
            const bool isSymbols = key == "symbols";
            Json& into = isSymbols ? lib.symbols : lib.sounds;
            auto& owners = isSymbols ? lib.symbolFile : lib.soundFile;
            for (const auto& [name, def] : value.items()) {
                if (auto it = owners.find(name); it != owners.end()) {
                    problems.push_back(file + ": " + (isSymbols ? "symbol" : "sound") + " \"" + name +
                                       "\" is already defined in " + it->second);
                    continue;
                }
                // Each merged name gets an owner entry here, which later code relies on when it
                // calls symbolFile.at or soundFile.at to build messages.
                owners[name] = file;
                into[name] = def;
            }
        }
    }
    if (!problems.empty()) throw BakeError(problems);
    return lib;
}

// Reads the .json files directly inside the symbols folder, not in subfolders. Files that fail to
// read or parse are all reported together, before any merging is tried.
Library loadLibrary(const fs::path& assetsDir) {
    const fs::path dir = assetsDir / "symbols";
    if (!fs::is_directory(dir)) throw BakeError({"no symbol tables: " + dir.string() + " is missing"});
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes it repeatable which file counts as the first
    // owner of a duplicate name.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, Json>> tables;
    std::vector<std::string> problems;
    for (const auto& f : files) {
        const std::string label = "symbols/" + f.filename().string();
        try {
            tables.emplace_back(label, Json::parse(readFile(f)));
        } catch (const Json::parse_error& e) {
            problems.push_back(label + ": not valid JSON: " + e.what());
        } catch (const std::exception& e) {
            problems.push_back(label + ": " + e.what());
        }
    }
    if (!problems.empty()) throw BakeError(problems);
    return mergeTables(tables);
}

namespace {

// One picture to bake, shared by all children whose request key is the same.
struct Job {
    PictureRequest req;
    std::string where;  // first user, for messages
    fs::path file;
    // The SVG text after Twemoji expansion, which is both hashed and drawn.
    std::string bytes;
    // Names the output files. Jobs with different sources share a hash when their bytes and
    // options are equal.
    std::string hash;
    // Both stay 0 until the job is drawn, found in the cache or given the size of its twin; bake
    // uses 0 to spot the twins.
    double w = 0, h = 0;  // logical size baked
    bool reuse = false;
    // Written by the worker that draws the job and read after the threads have been joined.
    std::string error;
};

// Walks the symbols into their normalised runtime form: frames always spelled out, every picture
// replaced by {"job": n} until the bake has its files.
class Normaliser {
public:
    // Keeps references only, so the library and the font set must outlive this object.
    Normaliser(const Library& lib, const std::set<std::string>& fonts) : lib_(lib), fonts_(fonts) {}

    // The index of a job is what {"job": n} stores, so entries must not be removed or reordered
    // before fillPictures has run.
    std::vector<Job> jobs;
    std::vector<std::string> problems, warnings;
    std::map<std::string, std::set<std::string>> uses;  // symbol -> symbols it instantiates

    // References are checked last, because uses is complete only after each symbol has been
    // walked.
    Json run() {
        Json out = Json::object();
        for (const auto& [name, def] : lib_.symbols.items()) {
            current_ = name;
            const std::string where = lib_.symbolFile.at(name) + ": symbol \"" + name + "\"";
            out[name] = symbol(def, where);
        }
        checkReferences();
        return out;
    }

private:
    const Library& lib_;
    const std::set<std::string>& fonts_;
    // Request key to index in jobs.
    std::map<std::string, size_t> byKey_;
    // The symbol being walked, so that child can file a reference under it even from deep inside
    // nested groups.
    std::string current_;

    // Brings the three ways of writing a symbol into one form with a "frames" list. After a
    // problem it may return an object without that list; bake throws before anything reads it.
    Json symbol(const Json& def, const std::string& where) {
        Json out = Json::object();
        if (!def.is_object()) {
            problems.push_back(where + ": must be an object");
            return out;
        }
        const bool hasFrames = def.contains("frames"), hasChildren = def.contains("children");
        bool shorthand = false;
        for (const auto& k : kChildKinds) shorthand = shorthand || def.contains(k);
        if (int(hasFrames) + int(hasChildren) + int(shorthand) != 1) {
            problems.push_back(where + ": needs exactly one of \"frames\", \"children\" or a single picture/symbol/text/rect/group");
            return out;
        }
        // Keys of the symbol itself; a shorthand hands every other key to its one child.
        for (const auto& [k, v] : def.items())
            if (k != "frames" && k != "children" && (!shorthand || kSymbolKeys.count(k))) out[k] = v;
        if (def.contains("mouseChildren") && !def["mouseChildren"].is_boolean())
            problems.push_back(where + ": mouseChildren must be true or false");

        Json frames = Json::array();
        if (hasFrames) {
            if (!def["frames"].is_array() || def["frames"].empty()) {
                problems.push_back(where + ": \"frames\" must be a non-empty list");
                return out;
            }
            int n = 0;
            for (const auto& f : def["frames"]) frames.push_back(frame(f, where + ", frame " + std::to_string(++n)));
        } else if (hasChildren) {
            // A bare "children" list becomes the only frame of the symbol.
            Json f = Json::object();
            f["children"] = def["children"];
            frames.push_back(frame(f, where));
        } else {
            // Shorthand: {"picture": "a.svg", "x": 5, "loopFrom": 1} becomes one frame with the
            // child {"picture": "a.svg", "x": 5}, while loopFrom stays on the symbol.
            Json c = Json::object();
            for (const auto& [k, v] : def.items())
                if (!kSymbolKeys.count(k)) c[k] = v;
            Json f = Json::object();
            f["children"] = Json::array({c});
            frames.push_back(frame(f, where));
        }
        // Frame numbers start at 1, so a symbol with three frames accepts 1 to 3. The check comes
        // after the frames are built because it needs their count.
        if (def.contains("loopFrom")) {
            const Json& lf = def["loopFrom"];
            if (!lf.is_number_integer() || lf.get<long long>() < 1 || lf.get<long long>() > (long long)frames.size())
                problems.push_back(where + ": loopFrom must be a frame number from 1 to " + std::to_string(frames.size()));
        }
        out["frames"] = std::move(frames);
        return out;
    }

    // Copies the frame's own keys and normalises its children. A frame without "children" gets an
    // empty list, so later code can count on the key.
    Json frame(const Json& f, const std::string& where) {
        Json out = Json::object();
        if (!f.is_object()) {
            problems.push_back(where + ": a frame must be an object");
            return out;
        }
        for (const auto& [k, v] : f.items())
            if (k != "children") out[k] = v;
        if (f.contains("label") && !f["label"].is_string()) problems.push_back(where + ": label must be a string");
        if (f.contains("stop") && !f["stop"].is_boolean()) problems.push_back(where + ": stop must be true or false");
        out["children"] = children(f.contains("children") ? f["children"] : Json::array(), where);
        return out;
    }

    // Used for frames and, through child, for groups, so nesting may go to any depth. The place
    // text grows on the way down, which lets a message point at the exact child.
    Json children(const Json& list, const std::string& where) {
        Json out = Json::array();
        if (!list.is_array()) {
            problems.push_back(where + ": \"children\" must be a list");
            return out;
        }
        int n = 0;
        for (const auto& c : list) {
            ++n;
            std::string at = where + ", child " + std::to_string(n);
            if (c.is_object() && c.contains("name") && c["name"].is_string())
                at += " \"" + c["name"].get<std::string>() + "\"";
            out.push_back(child(c, at));
        }
        return out;
    }

    Json child(const Json& c, const std::string& where) {
        if (!c.is_object()) {
            problems.push_back(where + ": must be an object");
            return Json::object();
        }
        int kinds = 0;
        for (const auto& k : kChildKinds) kinds += c.contains(k) ? 1 : 0;
        if (kinds != 1) {
            problems.push_back(where + ": needs exactly one of picture, symbol, text, rect, group");
            return c;
        }
        Json out = c;
        if (c.contains("picture")) {
            // These options are consumed by the bake. The logical size comes back later inside the
            // picture object, put there by fillPictures.
            for (const auto& k : kPictureKeys) out.erase(k);
            try {
                PictureRequest req = parsePicture(c);
                const std::string key = req.key();
                // The offered value is the index the next job would get. If the key is already
                // known, emplace changes nothing and returns the earlier index, so the child
                // shares that job.
                auto [it, fresh] = byKey_.emplace(key, jobs.size());
                if (fresh) {
                    Job j;
                    j.req = req;
                    j.where = where;
                    jobs.push_back(std::move(j));
                }
                out["picture"] = Json{{"job", it->second}};
            } catch (const std::exception& e) {
                problems.push_back(where + ": " + e.what());
            }
        } else if (c.contains("group")) {
            out["group"] = children(c["group"], where);
        } else if (c.contains("symbol")) {
            if (!c["symbol"].is_string()) problems.push_back(where + ": symbol must be a symbol name");
            else uses[current_].insert(c["symbol"].get<std::string>());
        } else if (c.contains("text")) {
            const Json& t = c["text"];
            if (!t.is_object() || !t.contains("string")) problems.push_back(where + ": text needs at least \"string\"");
            else if (t.contains("font") && t["font"].is_string() && !fonts_.count(t["font"].get<std::string>()))
                warnings.push_back(where + ": font \"" + t["font"].get<std::string>() + "\" is not in fonts.json");
        } else if (c.contains("rect")) {
            const Json& r = c["rect"];
            if (!r.is_object() || !r.contains("w") || !r.contains("h")) problems.push_back(where + ": rect needs w and h");
        }
        return out;
    }

    // Reports references to undefined symbols as warnings, then searches depth first for symbols
    // that contain themselves, which are problems and stop the bake.
    void checkReferences() {
        for (const auto& [from, targets] : uses)
            for (const auto& t : targets)
                if (!lib_.symbols.contains(t))
                    warnings.push_back(lib_.symbolFile.at(from) + ": symbol \"" + from + "\" uses \"" + t +
                                       "\", which no table defines (it will show nothing)");
        // A symbol that contains itself would never finish building.
        std::map<std::string, int> state;
        // In state, 0 means not visited, which is also what a missing entry reads as, 1 means
        // entered but not finished, and 2 means finished. A finished symbol is not walked again.
        std::function<bool(const std::string&, std::vector<std::string>&)> visit =
            [&](const std::string& s, std::vector<std::string>& path) {
                state[s] = 1;
                path.push_back(s);
                if (auto it = uses.find(s); it != uses.end())
                    for (const auto& t : it->second) {
                        if (!lib_.symbols.contains(t)) continue;
                        if (state[t] == 1) {
                            std::string cycle;
                            // Leaves out the symbols that merely lead to the loop: if the path is
                            // a, b, c and c uses b, the text reads "b -> c -> b".
                            auto from = std::find(path.begin(), path.end(), t);
                            for (auto p = from; p != path.end(); ++p) cycle += *p + " -> ";
                            problems.push_back(lib_.symbolFile.at(t) + ": symbol \"" + t + "\" contains itself: " + cycle + t);
                            return true;
                        }
                        if (state[t] == 0 && visit(t, path)) return true;
                    }
                path.pop_back();
                state[s] = 2;
                return false;
            };
        for (const auto& [name, _] : uses)
            if (state[name] == 0) {
                std::vector<std::string> path;
                visit(name, path);
            }
    }
};

// Replaces each {"job": n} in place with the file names and logical size of that job, going down
// into groups. It must run after hashes and sizes are known, including those of twins.
void fillPictures(Json& children, const std::vector<Job>& jobs) {
    for (auto& c : children) {
        if (c.contains("picture") && c["picture"].is_object() && c["picture"].contains("job")) {
            const Job& j = jobs.at(c["picture"]["job"].get<size_t>());
            c["picture"] = Json{{"png", "img/" + j.hash + ".png"},
                                {"png2x", "img/" + j.hash + "@2x.png"},
                                {"w", numJson(j.w)},
                                {"h", numJson(j.h)}};
        } else if (c.contains("group") && c["group"].is_array()) {
            fillPictures(c["group"], jobs);
        }
    }
}

// Draws one picture at 1x and 2x into the pack.
void renderJob(Job& job, const fs::path& imgDir) {
    Svg svg(job.bytes);
    double dw = 0, dh = 0;
    if (!svg.intrinsicSize(dw, dh)) {
        if (!(job.req.w && job.req.h)) throw std::runtime_error("the SVG has no width/height or viewBox: give both w and h");
        dw = *job.req.w;
        dh = *job.req.h;
    }
    // With one side given, the other follows the drawing's own ratio: a 200 by 100 drawing with w
    // 50 gets h 50 * 100 / 200 = 25. With both given they are used as they stand, and with neither
    // the drawing's own size counts.
    double lw = dw, lh = dh;
    if (job.req.w && job.req.h) {
        lw = *job.req.w;
        lh = *job.req.h;
    } else if (job.req.w) {
        lw = *job.req.w;
        lh = lw * dh / dw;
    } else if (job.req.h) {
        lh = *job.req.h;
        lw = lh * dw / dh;
    }
    Box crop{0, 0, lw, lh};
    if (job.req.trim) {
        // The probe is drawn at 2x, so its pixel bounds are halved below to get logical units. If
        // no bounds are found, the crop stays the full picture.
        Image probe = svg.render(lw, lh, crop, 2.0);
        int x0, y0, x1, y1;
        if (opaqueBounds(probe, x0, y0, x1, y1)) {
            // Whole logical units, so both scales crop the very same part.
            const double cx0 = std::floor(x0 / 2.0), cy0 = std::floor(y0 / 2.0);
            // Rounding outwards keeps the edge pixels: bounds of 5 and 43 give floor(2.5) = 2 and
            // ceil(21.5) = 22, a width of 20. The minimum stops the crop at the picture's size
            // rounded up.
            const double cx1 = std::min(std::ceil(x1 / 2.0), std::ceil(lw));
            const double cy1 = std::min(std::ceil(y1 / 2.0), std::ceil(lh));
            crop = Box{cx0, cy0, cx1 - cx0, cy1 - cy0};
        }
    }
    for (double scale : {1.0, 2.0}) {
        Image img = svg.render(lw, lh, crop, scale);
        // The order matters: the tint is applied to colours whose hue has already been turned.
        if (job.req.hue != 0) rotateHue(img, job.req.hue);
        if (job.req.tint) applyTint(img, *job.req.tint);
        bleed(img);
        writePng(img, imgDir / (job.hash + (scale == 1.0 ? ".png" : "@2x.png")));
    }
    // Set only after both files are written, so a job that failed keeps a size of 0.
    job.w = crop.w;
    job.h = crop.h;
}

// Returns the usable font families, and adds their manifest entries and the files to copy. A
// missing fonts.json simply means no fonts; other faults go to problems so they are reported with
// the rest.
std::set<std::string> readFonts(const fs::path& assets, Json& manifestFonts, std::vector<std::pair<fs::path, std::string>>& copies,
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
    // The family name becomes the file name in the pack, so slashes and dots are not allowed.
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
        // Used as written and not joined to the assets folder, unlike sound paths, so a relative
        // path counts from the working directory.
        const fs::path src = path.get<std::string>();
        const std::string ext = src.extension().string();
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

// Copies only when the content differs, so an unchanged pack keeps its time stamps.
void copyIfChanged(const fs::path& from, const fs::path& to) {
    const std::string bytes = readFile(from);
    if (fs::exists(to)) {
        // An old copy that cannot be read counts as different and is written again.
        try {
            if (readFile(to) == bytes) return;
        } catch (const std::exception&) {
        }
    }
    writeFileAtomic(to, bytes);
}

// Deletes regular files directly in dir whose bare names are not in keep, and returns how many.
// Subfolders are left alone, and a missing folder counts as 0.
size_t removeStale(const fs::path& dir, const std::set<std::string>& keep) {
    size_t n = 0;
    if (!fs::is_directory(dir)) return 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && !keep.count(e.path().filename().string())) {
            fs::remove(e.path());
            ++n;
        }
    return n;
}

}  // namespace

// Runs the whole bake in a fixed order: check all input, draw, copy, write the manifest, then
// write the cache and clean up. Errors in the tables themselves throw from loadLibrary at once;
// most later ones are collected first.
Report bake(const Options& options) {
    Report report;
    std::vector<std::string> problems;
    const Sources& src = options.sources;

    Library lib = loadLibrary(src.assets);

    Json fonts = Json::object();
    std::vector<std::pair<fs::path, std::string>> copies;
    const std::set<std::string> families = readFonts(src.assets, fonts, copies, problems);

    Normaliser norm(lib, families);
    Json symbols = norm.run();
    problems.insert(problems.end(), norm.problems.begin(), norm.problems.end());
    report.warnings = norm.warnings;
    std::vector<Job>& jobs = norm.jobs;

    // Sounds: library name -> sounds/<name>.ogg in the pack.
    Json sounds = Json::object();
    static const std::regex soundName("^[A-Za-z0-9_]+$");
    for (const auto& [name, path] : lib.sounds.items()) {
        const std::string at = lib.soundFile.at(name) + ": sound \"" + name + "\"";
        if (!std::regex_match(name, soundName)) {
            problems.push_back(at + ": a sound name is letters, digits and _");
            continue;
        }
        if (!path.is_string() || !isRelativeInside(path.get<std::string>()) || fs::path(path.get<std::string>()).extension() != ".ogg") {
            problems.push_back(at + ": must be an .ogg path inside assets/ (e.g. sounds/" + name + ".ogg)");
            continue;
        }
        const fs::path file = src.assets / path.get<std::string>();
        if (!fs::is_regular_file(file)) {
            problems.push_back(at + ": missing file " + path.get<std::string>());
            continue;
        }
        const std::string rel = "sounds/" + name + ".ogg";
        // The pack path comes from the library name, not from the source file's name, so two
        // sounds may use the same source.
        sounds[name] = rel;
        copies.emplace_back(file, rel);
    }

    // Sources and content hashes.
    for (auto& job : jobs) {
        try {
            job.file = resolveSource(job.req.src, src);
            job.bytes = expandTwemoji(readFile(job.file), src);
            // The hash covers the baker version, the options and the expanded bytes, but not the
            // source name. Moving a drawing therefore keeps its images, while editing it or
            // raising the version gives new ones.
            std::string key = std::string(kBakerVersion) + "\n" + job.req.key().substr(job.req.src.size()) + "\n";
            job.hash = hex16(fnv1a(job.bytes, fnv1a(key)));
        } catch (const std::exception& e) {
            problems.push_back(job.where + ": " + e.what());
        }
    }
    // Nothing has been written to the output folder up to here, so bad input leaves an existing
    // pack as it was.
    if (!problems.empty()) throw BakeError(problems);

    const fs::path imgDir = options.out / "img";
    fs::create_directories(imgDir);
    fs::create_directories(options.out / "sounds");
    fs::create_directories(options.out / "fonts");

    // What an earlier bake made: hash -> logical size.
    const fs::path cacheFile = options.out / "bake-cache.json";
    Json cache = Json::object();
    // The cache only saves work: if it cannot be read or parsed, it counts as empty and the
    // pictures are drawn again.
    if (fs::exists(cacheFile)) {
        try {
            cache = Json::parse(readFile(cacheFile));
        } catch (const std::exception&) {
            cache = Json::object();
        }
    }
    std::vector<size_t> todo;
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        bool done = false;
        // Only the first job with a given hash may be drawn. Without this, two threads could write
        // the same file at once.
        for (size_t k = 0; k < i && !done; ++k)
            if (jobs[k].hash == j.hash) done = true;  // same bytes and options as an earlier request
        if (done) continue;
        // A cache entry counts only if both images are still on disk; the size must come from the
        // cache because a trimmed picture's size is known only after drawing.
        if (cache.contains(j.hash) && cache[j.hash].is_array() && cache[j.hash].size() == 2 &&
            fs::is_regular_file(imgDir / (j.hash + ".png")) && fs::is_regular_file(imgDir / (j.hash + "@2x.png"))) {
            j.w = cache[j.hash][0].get<double>();
            j.h = cache[j.hash][1].get<double>();
            j.reuse = true;
            continue;
        }
        todo.push_back(i);
    }

    // Zero asks for one thread per hardware thread. hardware_concurrency may itself return 0 when
    // it cannot tell, hence the minimum of 1.
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than pictures: 8 threads for 3 pictures become 3. With nothing to draw, one
    // is left and its loop ends at once.
    threads = std::min<unsigned>(threads, std::max<size_t>(1, todo.size()));
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // fetch_add gives each index to exactly one thread, so no two workers touch the same job.
        // The jobs list must not change size while they run.
        for (size_t t; (t = next.fetch_add(1)) < todo.size();) {
            Job& j = jobs[todo[t]];
            // An exception leaving a thread's function would end the program, so the text is kept
            // in the job and reported after the join.
            try {
                renderJob(j, imgDir);
            } catch (const std::exception& e) {
                j.error = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    for (auto& j : jobs) {
        if (!j.error.empty()) problems.push_back(j.where + ": " + j.req.src + ": " + j.error);
        if (j.w == 0) {  // a twin of an earlier request
            for (const auto& k : jobs)
                if (k.hash == j.hash && k.w > 0) {
                    j.w = k.w;
                    j.h = k.h;
                    break;
                }
        }
    }
    for (const auto& [from, rel] : copies) {
        try {
            copyIfChanged(from, options.out / rel);
        } catch (const std::exception& e) {
            problems.push_back(std::string("copying into the pack: ") + e.what());
        }
    }
    // A failure while drawing or copying stops here, so the previous manifest and cache stay in
    // place.
    if (!problems.empty()) throw BakeError(problems);

    for (auto& [name, sym] : symbols.items())
        for (auto& f : sym["frames"]) fillPictures(f["children"], jobs);

    Json manifest = Json::object();
    manifest["format"] = 1;
    manifest["symbols"] = std::move(symbols);
    manifest["sounds"] = std::move(sounds);
    manifest["fonts"] = std::move(fonts);
    // Written after the images and copies it names are in place, and before the old files are
    // removed.
    writeFileAtomic(options.out / "manifest.json", manifest.dump(1) + "\n");

    Json newCache = Json::object();
    std::set<std::string> keepImg, keepSounds, keepFonts;
    // The new cache lists only the pictures of this bake, matching the images that removeStale
    // keeps. Twins simply set the same entry again.
    for (const auto& j : jobs) {
        newCache[j.hash] = Json::array({numJson(j.w), numJson(j.h)});
        keepImg.insert(j.hash + ".png");
        keepImg.insert(j.hash + "@2x.png");
    }
    for (const auto& [from, rel] : copies) {
        // Sounds and fonts share one copy list, so the folder part tells them apart:
        // "sounds/click.ogg" puts "click.ogg" into keepSounds.
        const fs::path r(rel);
        (r.parent_path() == "sounds" ? keepSounds : keepFonts).insert(r.filename().string());
    }
    writeFileAtomic(cacheFile, newCache.dump(1) + "\n");
    report.removed = removeStale(imgDir, keepImg) + removeStale(options.out / "sounds", keepSounds) +
                     removeStale(options.out / "fonts", keepFonts);

    // Counts images, not requests. Five jobs of which two are twins make 4 pictures; if one was
    // drawn, 3 are reported as reused.
    std::set<std::string> distinct;
    for (const auto& j : jobs) distinct.insert(j.hash);
    report.pictures = distinct.size();
    report.rendered = todo.size();
    report.reused = report.pictures - report.rendered;
    report.symbols = manifest["symbols"].size();
    report.sounds = manifest["sounds"].size();
    return report;
}

}  // namespace glimmer::bake
