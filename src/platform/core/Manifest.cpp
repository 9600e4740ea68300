/*
 * Vets an asset manifest before symbols are built from it. Text is bounded and parsed, then the
 * top-level parts are checked, and each symbol goes through a fresh `SymbolCheck`, which tests its
 * fields and gathers its own object count and the names it refers to. Those results feed `Sizes`,
 * which needs them all in place first because it follows names from symbol to symbol to find
 * cycles and oversized totals. Both stages write to one `refused` map, whose names are finally
 * erased from the symbols and reported as skipped.
 */
#include "platform/core/Manifest.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/base/BoundedJson.h"

namespace glimmer {

namespace {

using Json = nlohmann::json;

// Children of a frame or symbol sit at depth 0, so 32 groups may nest and the 33rd is refused.
constexpr int kMaxGroupDepth = 32;
constexpr int kMaxSymbolChain = 64;
constexpr double kMaxFrames = 10000;
constexpr double kMaxPosition = 100000;
constexpr double kMaxScale = 100;
constexpr double kMaxSize = 16384;  // a picture's, a rectangle's or a text's width, in stage units

// Both ends are allowed values.
struct Range {
    const char* key;
    double lo, hi;
};

// Why a symbol is refused, or "" while it is fine; the first fault wins.
class SymbolCheck {
public:
    std::string why;
    size_t objects = 1;  // the clip and every child, not counting what named symbols build

    // Returns false so that a check can write `return fail(...)`. Callers pass the false upwards,
    // and the first reason is the one kept.
    bool fail(std::string reason) {
        if (why.empty()) why = std::move(reason);
        return false;
    }

    // A missing key passes, but a key present with JSON null fails, since null is neither a text
    // nor a boolean. `is` is a pointer to one of the json type tests.
    bool optionalType(const Json& o, const char* key, bool (Json::*is)() const noexcept, const char* what) {
        auto it = o.find(key);
        if (it == o.end() || ((*it).*is)()) return true;
        return fail(std::string(key) + " is not " + what);
    }
    bool text(const Json& o, const char* key) { return optionalType(o, key, &Json::is_string, "a text"); }
    bool flag(const Json& o, const char* key) { return optionalType(o, key, &Json::is_boolean, "true or false"); }

    bool numbers(const Json& o, std::initializer_list<Range> ranges) {
        for (const Range& r : ranges) {
            auto it = o.find(r.key);
            if (it == o.end()) continue;
            if (!it->is_number()) return fail(std::string(r.key) + " is not a number");
            double v = it->get<double>();
            // Written as a negated "inside" test so that NaN, for which both comparisons are
            // false, is refused too. An alpha of 1 passes, while 1.5 gives "alpha 1.5 is outside
            // 0.0 to 1.0".
            if (!(v >= r.lo && v <= r.hi))
                return fail(std::string(r.key) + " " + it->dump() + " is outside " + Json(r.lo).dump() + " to " +
                            Json(r.hi).dump());
        }
        return true;
    }

    bool colour(const Json& o, const char* key) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        uint8_t rgba[4];
        // Only the verdict matters here, so the parsed bytes are dropped.
        if (it->is_string() && parseHexColor(it->get_ref<const std::string&>(), rgba)) return true;
        return fail(std::string(key) + " " + it->dump() + " is not a colour");
    }

    // One child of a frame or a group; `refs` collects the symbols it names.
    bool child(const Json& c, int depth, std::vector<std::string>& refs) {
        if (!c.is_object()) return fail("a child is not an object");
        // Counted before the kind is known, so a group counts as one object besides its members,
        // and a child naming a symbol counts as one besides what that symbol builds.
        ++objects;
        if (!text(c, "name") || !flag(c, "visible") || !flag(c, "mouseEnabled") || !flag(c, "mouseChildren"))
            return false;
        if (!numbers(c, {{"x", -kMaxPosition, kMaxPosition},
                         {"y", -kMaxPosition, kMaxPosition},
                         {"scale", -kMaxScale, kMaxScale},
                         {"scaleX", -kMaxScale, kMaxScale},
                         {"scaleY", -kMaxScale, kMaxScale},
                         {"rotation", -kMaxPosition, kMaxPosition},
                         {"alpha", 0, 1}}))
            return false;
        // The first key present, in the order picture, symbol, text, rect, group, decides how the
        // child is checked. A child with none of them passes on its common fields alone.
        if (auto it = c.find("picture"); it != c.end()) return picture(*it);
        if (auto it = c.find("symbol"); it != c.end()) {
            if (!it->is_string()) return fail("symbol is not a name");
            // The name is not looked up here, because the other symbols may not have been checked
            // yet. A repeated name is pushed again so that its objects are counted for each use.
            refs.push_back(it->get<std::string>());
            return true;
        }
        if (auto it = c.find("text"); it != c.end()) {
            const Json& t = *it;
            if (!t.is_object()) return fail("text is not an object");
            return text(t, "font") && text(t, "align") && text(t, "string") && colour(t, "color") &&
                   colour(t, "outlineColor") &&
                   numbers(t, {{"size", 1, 1000}, {"width", 0, kMaxSize}, {"leading", -1000, 1000}, {"outline", 0, 100}});
        }
        if (auto it = c.find("rect"); it != c.end()) {
            const Json& r = *it;
            if (!r.is_object()) return fail("rect is not an object");
            return colour(r, "fill") && colour(r, "lineColor") &&
                   numbers(r, {{"w", 0, kMaxSize},
                               {"h", 0, kMaxSize},
                               {"line", 0, 256},
                               {"fillAlpha", 0, 1},
                               {"radius", 0, kMaxSize}});
        }
        if (auto it = c.find("group"); it != c.end()) {
            if (!it->is_array()) return fail("group is not a list");
            if (depth >= kMaxGroupDepth) return fail("groups nested deeper than " + std::to_string(kMaxGroupDepth));
            for (const Json& g : *it)
                if (!child(g, depth + 1, refs)) return false;
        }
        return true;
    }

    bool picture(const Json& p) {
        if (!p.is_object()) return fail("picture is not an object");
        auto png = p.find("png");
        if (png == p.end() || !png->is_string() || png->get_ref<const std::string&>().empty())
            return fail("picture without a png file");
        return text(p, "png2x") && numbers(p, {{"w", 0, kMaxSize}, {"h", 0, kMaxSize}});
    }

    bool children(const Json& holder, std::vector<std::string>& refs) {
        auto it = holder.find("children");
        if (it == holder.end()) return true;
        if (!it->is_array()) return fail("children is not a list");
        for (const Json& c : *it)
            if (!child(c, 0, refs)) return false;
        return true;
    }

    // The children of all frames add up in `objects`, together with those directly under the
    // symbol; it is a sum, not the size of the largest frame.
    bool symbol(const Json& s, std::vector<std::string>& refs) {
        if (!s.is_object()) return fail("not an object");
        if (!flag(s, "mouseChildren") || !numbers(s, {{"loopFrom", 1, kMaxFrames}})) return false;
        if (auto it = s.find("frames"); it != s.end()) {
            if (!it->is_array()) return fail("frames is not a list");
            if (double(it->size()) > kMaxFrames) return fail("more than " + Json(kMaxFrames).dump() + " frames");
            for (const Json& f : *it) {
                if (!f.is_object()) return fail("a frame is not an object");
                if (!text(f, "label") || !flag(f, "stop") || !children(f, refs)) return false;
            }
        }
        if (!children(s, refs)) return false;
        // Shorthand: the symbol is itself its one child, a picture.
        if (s.contains("picture")) {
            // Works on a copy because `s` is const and still needed by the caller. Going through
            // `child` checks position, scale and alpha as well as the picture, and adds one: a
            // shorthand symbol without other children counts 2 objects, the clip and its picture.
            Json alone = s;
            alone.erase("mouseChildren");
            alone.erase("loopFrom");
            alone.erase("frames");
            alone.erase("children");
            if (!child(alone, 0, refs)) return false;
        }
        return true;
    }
};

// Objects each symbol builds, following the symbols it names: a chain that comes back to itself
// or builds too much is refused.
struct Built {
    std::vector<std::string> refs;  // symbols named by its children, once per child
    size_t objects = 1;
};

// A depth-first walk over the names with remembered results, so a symbol shared by many others is
// measured once. It holds references to both maps, which must outlive it, and adds to `refused` as
// it goes.
class Sizes {
public:
    Sizes(const std::map<std::string, Built>& refs, std::map<std::string, std::string>& refused)
        : refs_(refs), refused_(refused) {}

    // Gives the object count of `name` with everything it names, or `kCycle` when `name` is
    // already on the path being walked. If A has 3 objects of its own and names B twice, and B
    // builds 4, A comes to 3 + 4 + 4 = 11.
    size_t of(const std::string& name, int chain) {
        auto r = refs_.find(name);
        if (r == refs_.end() || refused_.count(name)) return 1;  // an empty clip stands in
        if (auto m = done_.find(name); m != done_.end()) return m->second;
        // The caller that receives this is the one refused. With A naming B and B naming A, the
        // walk from A refuses B; A then counts B as 1 and stays, which is enough to break the
        // loop.
        if (visiting_.count(name)) return kCycle;
        // Also bounds the recursion. The symbol reached at step 65 is refused, not the one the
        // walk started from.
        if (chain > kMaxSymbolChain) {
            refused_[name] = "symbols nested deeper than " + std::to_string(kMaxSymbolChain);
            return 1;
        }
        visiting_[name] = true;
        // Capping at one above the limit still shows "too many" but keeps repeated sums from
        // overflowing, and from ever reaching the `kCycle` value.
        size_t total = std::min(r->second.objects, kMaxSymbolObjects + 1);
        for (const std::string& k : r->second.refs) {
            size_t n = of(k, chain + 1);
            if (n == kCycle) {
                refused_[name] = "refers back to itself through " + k;
                break;
            }
            total = std::min(total + n, kMaxSymbolObjects + 1);
        }
        // `visiting_` holds just the current path, so the name must leave it before returning.
        visiting_.erase(name);
        if (!refused_.count(name) && total > kMaxSymbolObjects)
            refused_[name] = "builds more than " + std::to_string(kMaxSymbolObjects) + " objects";
        // A refused symbol counts as the single empty clip that replaces it, so those naming it
        // are not refused for its size.
        size_t result = refused_.count(name) ? 1 : total;
        done_[name] = result;
        return result;
    }

private:
    static constexpr size_t kCycle = SIZE_MAX;
    const std::map<std::string, Built>& refs_;
    std::map<std::string, std::string>& refused_;
    std::map<std::string, size_t> done_;
    std::map<std::string, bool> visiting_;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// `rgba` is written only on success. "#FF8000" gives 255, 128, 0 and the default alpha 255.
bool parseHexColor(std::string_view s, uint8_t rgba[4]) {
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    // Allowing just 6 or 8 digits also keeps `s[i + 1]` inside the text below.
    if (s.size() != 6 && s.size() != 8) return false;
    uint8_t out[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i / 2] = uint8_t(hi * 16 + lo);
    }
    std::copy(out, out + 4, rgba);
    return true;
}

ManifestCheck checkManifest(Json m) {
    ManifestCheck out;
    if (!m.is_object()) {
        out.error = "the manifest is not a JSON object";
        return out;
    }
    for (const char* part : {"symbols", "sounds", "fonts", "tables"}) {
        // `contains` comes first because `operator[]` on a non-const json would insert a null for
        // a missing key. A missing part is accepted.
        if (m.contains(part) && !m[part].is_object()) {
            out.error = std::string("\"") + part + "\" is not an object";
            return out;
        }
    }
    // Moved out to avoid copying a large tree, and put back below. The result therefore has a
    // "symbols" object even when the input had none.
    Json symbols = m.contains("symbols") ? std::move(m["symbols"]) : Json::object();
    std::map<std::string, Built> refs;
    std::map<std::string, std::string> refused;
    for (auto& [name, s] : symbols.items()) {
        SymbolCheck check;
        Built b;
        if (check.symbol(s, b.refs)) {
            b.objects = check.objects;
            refs[name] = std::move(b);
        } else {
            // Recorded before `Sizes` runs, so that symbols naming this one count it as an empty
            // clip.
            refused[name] = check.why;
        }
    }
    Sizes sizes(refs, refused);
    // Starts from each symbol at chain 0. This adds to `refused` but never to `refs`, so the
    // iteration stays valid.
    for (auto& [name, r] : refs) sizes.of(name, 0);
    for (auto& [name, why] : refused) {
        out.skipped.push_back(name + ": " + why);
        symbols.erase(name);
    }
    m["symbols"] = std::move(symbols);
    out.manifest = std::move(m);
    return out;
}

ManifestCheck readManifest(std::string_view text) {
    ManifestCheck out;
    // Tested before parsing, so an oversized text costs no parse. On either error the returned
    // manifest stays an empty object.
    if (text.size() > kMaxManifestBytes) {
        out.error = "larger than " + std::to_string(kMaxManifestBytes) + " bytes";
        return out;
    }
    std::string why;
    auto doc = parseBoundedJson(text, kMaxManifestDepth, &why);
    if (!doc) {
        out.error = why;
        return out;
    }
    return checkManifest(std::move(*doc));
}

}  // namespace glimmer
