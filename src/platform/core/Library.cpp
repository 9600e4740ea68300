/*
 * Turns a pack's JSON manifest into display objects, and looks up its sounds, fonts and texts.
 * Both ways of loading check the manifest and end in useManifest, which replaces the stored data
 * and hands the font files to the text fields. After that, build makes a clip and its frames for a
 * symbol, and makeChild makes each child, going back to build for nested symbols. Symbol data is
 * shared and not modified once loaded, which lets later frames be built when they are first shown.
 */
#include "platform/core/Library.h"

#include <fstream>

#include "platform/base/Trace.h"
#include "platform/core/Manifest.h"

namespace glimmer {

namespace {
Color parseColor(const nlohmann::json& j, Color fallback) {
    uint8_t c[4];
    if (!j.is_string() || !parseHexColor(j.get_ref<const std::string&>(), c)) return fallback;
    return {c[0], c[1], c[2], c[3]};
}
// A value of the wrong type gives the default just as a missing one does.
double num(const nlohmann::json& c, const char* k, double d) {
    auto it = c.find(k);
    return it != c.end() && it->is_number() ? it->get<double>() : d;
}
}  // namespace

bool Library::load(const std::string& packDir) {
    error_.clear();
    std::ifstream in(packDir + "/manifest.json", std::ios::binary);
    if (!in) {
        error_ = "no manifest in " + packDir;
        trace("library: " + error_);
        return false;
    }
    std::string text;
    char buf[65536];
    // The last read usually comes up short and fails, yet has delivered bytes; the count check
    // keeps that tail.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Reading stops once the limit is passed, so an oversized file costs at most one extra
        // buffer of text.
        if (text.size() > kMaxManifestBytes) break;
    }
    ManifestCheck m = readManifest(text);
    if (!m.error.empty()) {
        // This return leaves the previously loaded contents in place, unlike loadManifest, which
        // goes on with an empty manifest.
        error_ = "the manifest in " + packDir + " does not check: " + m.error;
        trace("library: " + error_);
        return false;
    }
    return useManifest(m, packDir);
}

bool Library::loadManifest(const Json& m, const std::string& baseDir) {
    error_.clear();
    ManifestCheck checked = checkManifest(m);
    if (!checked.error.empty()) {
        error_ = "the manifest does not check: " + checked.error;
        trace("library: " + error_);
        // The library is emptied rather than left with old data; the caller learns of the failure
        // through error_ and the false result.
        checked.manifest = Json::object();
    }
    useManifest(checked, baseDir);
    return error_.empty();
}

bool Library::useManifest(const ManifestCheck& checked, const std::string& baseDir) {
    for (auto& s : checked.skipped) trace("library: symbol " + s + "; left out");
    const Json& m = checked.manifest;
    base_ = baseDir;
    // A new object replaces the old one instead of changing it, because deferred frames of
    // existing clips may still point into the old data.
    symbols_ = std::make_shared<const Json>(m.value("symbols", Json::object()));
    sounds_.clear();
    fonts_.clear();
    // Cached pictures are keyed by relative path, which may mean another file under the new base.
    pictures_.clear();
    // The named copy has to outlive the loop, since items() only refers to it.
    const Json sounds = m.value("sounds", Json::object());
    for (auto& [k, v] : sounds.items())
        if (v.is_string()) sounds_[k] = v.get<std::string>();
    tables_ = m.value("tables", Json::object());
    const Json fonts = m.value("fonts", Json::object());
    for (auto& [k, v] : fonts.items())
        if (v.is_string()) fonts_[k] = v.get<std::string>();
    // The resolver keeps its own copy: text may outlive this library.
    std::map<std::string, std::string> files;
    for (auto& [family, rel] : fonts_) files[family] = file(rel);
    TextField::setFontResolver([files](const std::string& family) {
        auto it = files.find(family);
        return it == files.end() ? std::string() : it->second;
    });
    return true;
}

std::string Library::file(const std::string& rel) const {
    // Absolute paths pass unchanged, and so does everything when no base is set. Base "pack" and
    // "a.png" give "pack/a.png".
    if (rel.empty() || rel[0] == '/' || base_.empty()) return rel;
    return base_ + "/" + rel;
}

bool Library::has(const std::string& name) const { return symbols_->contains(name); }

std::vector<std::string> Library::symbolNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : symbols_->items()) out.push_back(k);
    return out;
}

std::optional<std::string> Library::soundPath(const std::string& name) const {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return std::nullopt;
    return file(it->second);
}

std::map<std::string, std::string> Library::sounds() const {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : sounds_) out[k] = file(v);
    return out;
}

std::string Library::fontPath(const std::string& family) const {
    auto it = fonts_.find(family);
    return it == fonts_.end() ? std::string() : file(it->second);
}

// A miss at any of the three levels, or a value that is not a string, is traced and gives an empty
// string.
std::string Library::tableText(const std::string& table, const std::string& row, const std::string& field) const {
    auto t = tables_.find(table);
    if (t != tables_.end() && t->is_object()) {
        auto r = t->find(row);
        if (r != t->end() && r->is_object()) {
            auto f = r->find(field);
            if (f != r->end() && f->is_string()) return f->get<std::string>();
        }
    }
    trace("library: no text " + table + "." + row + "." + field);
    return {};
}

PicturePtr Library::picture(const Json& ref) {
    if (!ref.is_object() || !ref.contains("png")) return nullptr;
    std::string png = ref.value("png", "");
    std::string png2 = ref.value("png2x", "");
    double w = num(ref, "w", 0), h = num(ref, "h", 0);
    // The size is part of the key because a picture carries its own: one file used at two sizes
    // makes two pictures.
    std::string key = png + "|" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
    auto p = std::make_shared<Picture>(file(png), png2.empty() ? std::string() : file(png2), w, h);
    pictures_[key] = p;
    return p;
}

// Does not return null: an unknown name yields an empty clip carrying that name, so callers can go
// on.
ClipPtr Library::create(const std::string& name) {
    ClipPtr c = build(name, 0);
    if (!c) {
        trace("library: no symbol named " + name);
        c = std::make_shared<Clip>();
        c->setSymbolName(name);
    }
    return c;
}

ClipPtr Library::build(const std::string& name, int depth) {
    auto it = symbols_->find(name);
    // The depth limit ends symbols that contain themselves, directly or through others. Depth
    // rises by one with each level of children.
    if (it == symbols_->end() || depth > 16) return nullptr;
    const Json& s = *it;
    auto clip = std::make_shared<Clip>();
    clip->setSymbolName(name);
    std::vector<Clip::Frame> frames;
    std::weak_ptr<Library> self = weak_from_this();
    auto makeFrame = [&](const Json& f, bool lazy) {
        Clip::Frame fr;
        fr.label = f.value("label", "");
        fr.stop = f.value("stop", false);
        const Json* kids = f.contains("children") ? &f["children"] : nullptr;
        if (!kids) return fr;
        if (lazy) {
            // Children of later frames are made when the frame is first shown.
            auto keepJson = symbols_;
            // kids is a bare pointer into the symbol data, so the closure also holds that data,
            // which survives a later load. The library is held weakly: once it is gone, the frame
            // comes up empty.
            fr.make = [self, keepJson, kids, depth] {
                std::vector<DisplayPtr> out;
                if (auto lib = self.lock())
                    for (auto& ch : *kids)
                        if (auto d = lib->makeChild(ch, depth + 1)) out.push_back(d);
                return out;
            };
        } else {
            for (auto& ch : *kids)
                if (auto d = makeChild(ch, depth + 1)) fr.children.push_back(d);
        }
        return fr;
    };
    // Deferring needs a library owned by a shared_ptr. Without one the weak pointer is empty from
    // the start, so all frames are built now.
    bool canDefer = !self.expired();
    if (s.contains("frames")) {
        bool first = true;
        for (auto& f : s["frames"]) {
            frames.push_back(makeFrame(f, canDefer && !first));
            first = false;
        }
    } else if (s.contains("children")) {
        // The symbol itself serves as its single frame, so label and stop are read from it too.
        frames.push_back(makeFrame(s, false));
    } else if (s.contains("picture")) {
        // Shorthand: one picture centred on the origin.
        Json child = s;
        // The child is a copy, which leaves the shared data untouched. This setting belongs to the
        // clip, which gets it below.
        child.erase("mouseChildren");
        Json f = {{"children", Json::array({child})}};
        // This frame must not be deferred: its JSON is local and gone after this block.
        frames.push_back(makeFrame(f, false));
    }
    // The clip gets at least one frame, even for a symbol with no content.
    if (frames.empty()) frames.emplace_back();
    clip->setFrames(std::move(frames));
    clip->setMouseChildren(s.value("mouseChildren", true));
    clip->setLoopFrom(int(num(s, "loopFrom", 1)));
    return clip;
}

void Library::applyCommon(DisplayObject& o, const Json& c) {
    if (c.contains("name") && c["name"].is_string()) o.setName(c["name"].get<std::string>());
    o.setX(num(c, "x", 0));
    o.setY(num(c, "y", 0));
    // The common scale is the default for each axis, so scale 2 with scaleY 1 gives 2 by 1.
    double sc = num(c, "scale", 1);
    o.setScaleX(num(c, "scaleX", sc));
    o.setScaleY(num(c, "scaleY", sc));
    o.setRotation(num(c, "rotation", 0));
    o.setAlpha(num(c, "alpha", 1));
    if (c.contains("visible")) o.setVisible(c.value("visible", true));
    if (c.contains("mouseEnabled")) o.setMouseEnabled(c.value("mouseEnabled", true));
    if (auto* k = dynamic_cast<Container*>(&o); k && c.contains("mouseChildren"))
        k->setMouseChildren(c.value("mouseChildren", true));
}

// The first matching key decides the kind, in the order picture, symbol, text, rect, group. Null
// means nothing usable, and the callers leave such children out.
DisplayPtr Library::makeChild(const Json& c, int depth) {
    if (!c.is_object()) return nullptr;
    DisplayPtr out;
    if (c.contains("picture")) {
        auto pic = picture(c["picture"]);
        if (!pic) {
            trace("library: a picture without a baked file");
            return nullptr;
        }
        out = std::make_shared<Bitmap>(pic, true);
    } else if (c.contains("symbol")) {
        std::string n = c["symbol"].get<std::string>();
        // The caller has already raised the depth, so it is passed on unchanged.
        ClipPtr k = build(n, depth);
        if (!k) {
            trace("library: no symbol named " + n);
            k = std::make_shared<Clip>();
            k->setSymbolName(n);
        }
        out = k;
    } else if (c.contains("text")) {
        const Json& t = c["text"];
        TextField::Style st;
        st.font = t.value("font", "display");
        st.size = num(t, "size", 32);
        st.color = parseColor(t.value("color", Json()), st.color);
        std::string al = t.value("align", "center");
        st.align = al == "left" ? TextField::Align::Left : al == "right" ? TextField::Align::Right : TextField::Align::Center;
        st.width = num(t, "width", 0);
        st.leading = num(t, "leading", 0);
        st.outline = num(t, "outline", 0);
        st.outlineColor = parseColor(t.value("outlineColor", Json()), st.outlineColor);
        auto tf = std::make_shared<TextField>(t.value("string", ""), st);
        // The origin is the middle of the text box whatever the alignment, which only moves lines
        // inside it.
        tf->setCentred(true);
        out = tf;
    } else if (c.contains("rect")) {
        const Json& r = c["rect"];
        auto sh = std::make_shared<Shape>();
        double w = num(r, "w", 0), h = num(r, "h", 0);
        double line = num(r, "line", 0);
        if (line > 0) sh->lineStyle(line, parseColor(r.value("lineColor", Json()), Color{0, 0, 0, 255}));
        Color fill = parseColor(r.value("fill", Json()), Color{255, 255, 255, 255});
        // fillAlpha is a fraction that replaces the colour's own alpha: 0.5 gives 128. When it is
        // missing, the colour's alpha goes through the division and back unchanged.
        fill.a = uint8_t(std::lround(num(r, "fillAlpha", fill.a / 255.0) * 255));
        sh->beginFill(fill);
        sh->drawRoundRect(-w / 2, -h / 2, w, h, num(r, "radius", 0));
        sh->endFill();
        out = sh;
    } else if (c.contains("group")) {
        auto g = std::make_shared<Clip>();
        Clip::Frame f;
        for (auto& ch : c["group"])
            if (auto d = makeChild(ch, depth + 1)) f.children.push_back(d);
        g->setFrames({std::move(f)});
        out = g;
    } else {
        return nullptr;
    }
    applyCommon(*out, c);
    return out;
}

}  // namespace glimmer
