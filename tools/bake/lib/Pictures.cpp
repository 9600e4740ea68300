/*
 * Takes a picture from its JSON description to finished WebP files. parsePicture checks the
 * options and fills a request, whose key() text tells equal requests from different ones.
 * loadPicture then finds the source, expands the Twemoji placeholders and hashes the bytes with
 * the options; renderPicture needs those bytes and that hash, so it must run afterwards. Errors
 * are thrown with plain messages, which the normaliser and the bake turn into entries of their
 * problem lists.
 */
#include "Pictures.h"

#include <cmath>
#include <regex>
#include <sstream>

#include "Files.h"
#include "Raster.h"

namespace glimmer::bake {

namespace detail {

// Bumped whenever the baker would draw the same request differently.
constexpr const char* kBakerVersion = "glimmer-bake/1";

const std::set<std::string> kPictureKeys = {"w", "h", "tint", "hue", "trim", "solid"};

// Text for keys: 40.0 gives "40", while fractions go through %.17g, enough digits for two
// different doubles never to read alike. The 1e15 bound keeps the cast within long long.
std::string num(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

Json numJson(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return Json(static_cast<long long>(v));
    return Json(v);
}

namespace {

// The second argument carries a hash on: hashing b from the result of a equals hashing a followed
// by b.
uint64_t fnv1a(std::string_view data, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char c : data) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex16(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

uint32_t parseColour(const Json& v) {
    static const std::regex re("^#[0-9A-Fa-f]{6}$");
    if (!v.is_string() || !std::regex_match(v.get<std::string>(), re))
        throw std::invalid_argument("tint must be a colour \"#RRGGBB\"");
    return uint32_t(std::stoul(v.get<std::string>().substr(1), nullptr, 16));
}

double parseSize(const Json& v, const char* name) {
    // The range is above 0 up to and including 8192. The negated comparison also refuses NaN.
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
    } else if (k == "solid") {
        if (!v.is_boolean()) throw std::invalid_argument("solid must be true or false");
        r.solid = v.get<bool>();
    }
}

}  // namespace

void loadPicture(PictureJob& job, const Sources& sources) {
    job.file = resolveSource(job.req.src, sources);
    job.bytes = expandTwemoji(readFile(job.file), sources);
    // key() begins with the source name, and cutting it off leaves the options, so the same
    // drawing under two names gets one hash. Since the bytes are taken after expansion, a changed
    // Twemoji picture changes the hash as well.
    std::string key = std::string(kBakerVersion) + "\n" + job.req.key().substr(job.req.src.size()) + "\n";
    job.hash = hex16(fnv1a(job.bytes, fnv1a(key)));
}

// The bake runs this on several threads, each call for a different hash, so it must write only to
// its own job and its own two files.
void renderPicture(PictureJob& job, const fs::path& imgDir) {
    Svg svg(job.bytes);
    double dw = 0, dh = 0;
    if (!svg.intrinsicSize(dw, dh)) {
        if (!(job.req.w && job.req.h)) throw std::runtime_error("the SVG has no width/height or viewBox: give both w and h");
        dw = *job.req.w;
        dh = *job.req.h;
    }
    // A missing side follows the drawing's proportions: 200 by 100 with w 50 gives h = 50 * 100 /
    // 200 = 25. With both given the proportions are not consulted.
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
        // The probe is drawn at scale 2, so its pixel bounds halve into logical units, rounded
        // outwards: x from 5 to 13 becomes 2 to 7, a crop 5 wide. When no opaque bounds are found
        // the full box stays.
        Image probe = svg.render(lw, lh, crop, 2.0);
        int x0, y0, x1, y1;
        if (opaqueBounds(probe, x0, y0, x1, y1)) {
            // Whole logical units, so both scales crop the very same part.
            const double cx0 = std::floor(x0 / 2.0), cy0 = std::floor(y0 / 2.0);
            const double cx1 = std::min(std::ceil(x1 / 2.0), std::ceil(lw));
            const double cy1 = std::min(std::ceil(y1 / 2.0), std::ceil(lh));
            crop = Box{cx0, cy0, cx1 - cx0, cy1 - cy0};
        }
    }
    for (double scale : {1.0, 2.0}) {
        Image img = svg.render(lw, lh, crop, scale);
        if (job.req.hue != 0) rotateHue(img, job.req.hue);
        if (job.req.tint) applyTint(img, *job.req.tint);
        if (job.req.solid) fillHoles(img);
        bleed(img);
        writeWebp(img, imgDir / (job.hash + (scale == 1.0 ? ".webp" : "@2x.webp")));
    }
    // With trim this is the cropped size, not the requested one. It is set last, so a picture that
    // fails gets no size, and the bake reads a width of 0 as not sized yet.
    job.w = crop.w;
    job.h = crop.h;
}

}  // namespace detail

using detail::kPictureKeys;

std::string PictureRequest::key() const {
    using detail::num;
    std::string k = src;
    k += "|w=" + (w ? num(*w) : std::string("-"));
    k += "|h=" + (h ? num(*h) : std::string("-"));
    if (tint) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06X", unsigned(*tint));
        k += std::string("|tint=#") + buf;
    }
    // fmod keeps the sign, hence the correction: -90 becomes 270. 360 becomes 0 and is left out,
    // so a full turn and no hue share a key.
    double turn = std::fmod(hue, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn != 0) k += "|hue=" + num(turn);
    if (trim) k += "|trim";
    if (solid) k += "|solid";
    return k;
}

PictureRequest parsePicture(const Json& child) {
    PictureRequest r;
    const Json& pic = child.at("picture");
    // Keys beside the picture go in first, so those of the object form, applied later, overwrite
    // them. Both are checked, even a value that is then overwritten.
    for (const auto& k : kPictureKeys)
        if (child.contains(k)) detail::applyPictureKey(r, k, child[k]);
    if (pic.is_string()) {
        r.src = pic.get<std::string>();
    } else if (pic.is_object()) {
        if (!pic.contains("src") || !pic["src"].is_string())
            throw std::invalid_argument("a picture object needs \"src\"");
        r.src = pic["src"].get<std::string>();
        for (const auto& [k, v] : pic.items()) {
            if (k == "src") continue;
            // Inside the object an unknown option is an error; beside it, other keys belong to the
            // child and are ignored here.
            if (!kPictureKeys.count(k)) throw std::invalid_argument("unknown picture option \"" + k + "\"");
            detail::applyPictureKey(r, k, v);
        }
    } else {
        throw std::invalid_argument("picture must be a string or an object with \"src\"");
    }
    if (r.src.empty()) throw std::invalid_argument("empty picture reference");
    return r;
}

fs::path resolveSource(const std::string& src, const Sources& sources) {
    static const std::string kTwemoji = "twemoji:";
    if (src.rfind(kTwemoji, 0) == 0) {
        // Only lower-case hex and dashes pass, so the code cannot carry a slash or dots into the
        // file name built from it.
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
    if (!detail::isRelativeInside(src) || fs::path(src).extension() != ".svg")
        throw std::invalid_argument("\"" + src + "\" must be an .svg path inside assets/ (e.g. art/items/02-gown.svg) or twemoji:<codepoint>");
    fs::path p = sources.assets / src;
    if (!fs::is_regular_file(p)) throw std::runtime_error("missing file " + src);
    // A link inside art/ must not lead out of the source tree either.
    const fs::path real = fs::canonical(p), top = fs::canonical(sources.assets);
    const auto rel = real.lexically_relative(top);
    if (rel.empty() || *rel.begin() == "..")
        throw std::invalid_argument("\"" + src + "\" leads outside assets/");
    return p;
}

std::string expandTwemoji(const std::string& svg, const Sources& sources) {
    // Our drawings name the Twemoji pictures they use; the art itself comes from the package
    // at bake time, so none of it is copied into our sources.
    static const std::regex place(R"re(<g\s+data-twemoji="([0-9a-f-]+)"(?:\s+data-recolor="([^"]*)")?\s*/>)re");
    static const std::regex root(R"re(<svg\b[^>]*>([\s\S]*)</svg>)re");
    std::string out;
    auto begin = std::sregex_iterator(svg.begin(), svg.end(), place);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        out.append(svg, last, size_t(m.position(0)) - last);
        const std::string text = detail::readFile(resolveSource("twemoji:" + m[1].str(), sources));
        std::smatch inner;
        if (!std::regex_search(text, inner, root)) throw std::runtime_error("Twemoji " + m[1].str() + " has no <svg> root");
        std::string art = inner[1].str();
        // data-recolor="#ABC=>#DEF|#123=>#456": text swapped in the Twemoji art, any case.
        std::string swaps = std::regex_replace(m[2].str(), std::regex("&quot;"), "\"");
        std::stringstream pairs(swaps);
        std::string pair;
        // Swaps run one after another over the same text, so "#a=>#b|#b=>#c" turns #a into #c too.
        // A piece without => is skipped, and no data-recolor means no pieces.
        while (std::getline(pairs, pair, '|')) {
            auto eq = pair.find("=>");
            if (eq == std::string::npos) continue;
            std::string from = pair.substr(0, eq), to = pair.substr(eq + 2);
            std::string esc;
            // Escaping punctuation makes the text match literally rather than as a pattern.
            for (char c : from) esc += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("\\") + c;
            art = std::regex_replace(art, std::regex(esc, std::regex::icase), to);
        }
        out += "<g>" + art + "</g>";
        last = size_t(m.position(0) + m.length(0));
    }
    // last stays 0 only when nothing matched, as a match is never empty.
    if (last == 0) return svg;
    out.append(svg, last, std::string::npos);
    return out;
}

}  // namespace glimmer::bake
