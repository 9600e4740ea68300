/*
 * Text is laid out and drawn through SDL_ttf, with layout() as the step the rest depends on: it
 * picks the font size for a scale, wraps and measures the lines, and derives the box and a content
 * key. rasterRef() hands out that box and key without drawing, rasterize() turns the same layout
 * into pixels, and localBounds() reads the box at scale 1. Layouts are kept per scale bucket until
 * a setter goes through changed(). Open fonts are shared by all fields of the process.
 */
#include "platform/core/TextField.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/base/Trace.h"
#include "platform/core/ContentKey.h"
#include "platform/core/Pixels.h"

namespace glimmer {

namespace {
std::function<std::string(const std::string&)> g_fontResolver;

// Open fonts by file, pixel size and outline, closed when the process ends. An outlined face is
// a font of its own: switching a font's outline empties its glyph cache, so every text would
// draw its glyphs from the outlines anew, twice.
struct FontCache {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
    ~FontCache() {
        // A font that failed to open is stored as null, hence the check. Fonts have to be closed
        // before TTF_Quit.
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (TTF_WasInit()) TTF_Quit();
    }
};
FontCache g_fontCache;
auto& g_fonts = g_fontCache.fonts;

// Without a resolver, or when it answers with an empty string, the family name itself is used as
// the file path.
std::string fontFile(const std::string& family) {
    std::string file = g_fontResolver ? g_fontResolver(family) : std::string();
    return file.empty() ? family : file;
}

// A failed open is cached too, so a missing file is traced once per size and outline and not tried
// again. A failed TTF_Init is not cached; the next call tries it again.
TTF_Font* fontFor(const std::string& file, int px, int outline = 0) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_tuple(file, px, outline);
    if (auto it = g_fonts.find(key); it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) trace("text: cannot open font " + file);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    g_fonts[key] = f;
    return f;
}

// Greedy word wrap at `maxW` pixels; explicit newlines always break.
std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int maxW) {
    // With room for "one two" but not "one two three", the text "one two three\n\nfour" gives "one
    // two", "three", "" and "four". Runs of spaces shrink to one when wrapping, while a maxW of 0
    // or less keeps each paragraph as written.
    std::vector<std::string> out;
    std::stringstream paras(text);
    std::string para;
    while (std::getline(paras, para, '\n')) {
        if (maxW <= 0) {
            out.push_back(para);
            continue;
        }
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string tryLine = line.empty() ? word : line + " " + word;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, tryLine.c_str(), &w, &h);
            // A single word wider than maxW is not split; it gets a line of its own and sticks
            // out.
            if (w > maxW && !line.empty()) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
        }
        out.push_back(line);
    }
    // Empty text still yields one empty line, so the box gets a line's height.
    if (out.empty()) out.push_back("");
    return out;
}

uint64_t packed(const Color& c) { return uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a; }
}  // namespace

void TextField::setFontResolver(std::function<std::string(const std::string&)> fn) {
    g_fontResolver = std::move(fn);
}

TextField::TextField() = default;
TextField::TextField(std::string text, Style s) : text_(std::move(text)), style_(std::move(s)) {}

void TextField::changed() {
    layouts_.clear();
    bounds_.reset();
    markDisplayChanged();
}
void TextField::setText(std::string t) {
    // Setting the same text again keeps the layouts, so a caller may do it every frame at little
    // cost.
    if (t == text_) return;
    text_ = std::move(t);
    changed();
}
void TextField::setStyle(Style s) {
    style_ = std::move(s);
    changed();
}
void TextField::setCentred(bool c) {
    centred_ = c;
    changed();
}

const TextField::Layout* TextField::layout(double scale) const {
    int bucket = scaleBucket(scale);
    std::string file = fontFile(style_.font);
    // The resolver can start giving another file for the same family, so a cached layout counts
    // only if its file still matches.
    if (auto it = layouts_.find(bucket); it != layouts_.end() && it->second.fontFile == file) return &it->second;
    Layout L;
    L.fontFile = file;
    // Buckets are quarter steps of scale: bucket 6 gives s = 1.5, and a size of 32 becomes a 48
    // pixel font.
    L.s = bucket / 4.0;
    L.px = std::max(1, int(std::lround(style_.size * L.s)));
    TTF_Font* f = fontFor(file, L.px);
    if (!f) return nullptr;
    L.outline = int(std::lround(style_.outline * L.s));
    // The outline takes room on both sides: width 200 and outline 2 at s = 1.5 leave 300 - 6 = 294
    // pixels for the words. A width of 0 turns wrapping off.
    int wrap = style_.width > 0 ? int(style_.width * L.s) - 2 * L.outline : 0;
    L.lines = wrapLines(f, text_, wrap);
    L.lineSkip = TTF_FontLineSkip(f) + int(std::lround(style_.leading * L.s));
    int maxW = 0;
    for (auto& l : L.lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, l.empty() ? " " : l.c_str(), &w, &h);
        L.widths.push_back(w);
        maxW = std::max(maxW, w);
    }
    // An unbreakable word may be wider than the wrap width, so the box grows to hold it instead of
    // cutting it off.
    int boxW = style_.width > 0 ? std::max(int(style_.width * L.s), maxW + 2 * L.outline) : maxW + 2 * L.outline;
    // Leading lies between lines, so the last line's share is taken off: two lines of skip 60,
    // including leading 10, with outline 3 give 120 - 10 + 6 = 116.
    int boxH = L.lineSkip * int(L.lines.size()) - int(std::lround(style_.leading * L.s)) + 2 * L.outline;
    L.boxW = std::max(boxW, 1);
    L.boxH = std::max(boxH, 1);
    // The area goes back to the field's own units, while boxW and boxH stay in pixels.
    L.area = Rect{0, 0, L.boxW / L.s, L.boxH / L.s};
    if (centred_) L.area.x = -L.area.w / 2, L.area.y = -L.area.h / 2;
    // Whatever changes the pixels must go into this key. Centring is left out because it only
    // moves the area.
    L.key = ContentKey("text")
                .add(text_)
                .add(file)
                .add(L.px)
                .add(packed(style_.color))
                .add(int(style_.align))
                .add(style_.width)
                .add(style_.leading)
                .add(style_.outline)
                .add(packed(style_.outlineColor))
                .add(bucket)
                .value();
    // Map entries stay in place when other buckets are added, so the returned pointer holds until
    // changed() clears the map.
    return &(layouts_[bucket] = std::move(L));
}

RasterRef TextField::rasterRef(double scale) const {
    const Layout* L = layout(scale);
    if (!L) return {};
    RasterRef r;
    r.area = L->area;
    r.key = L->key;
    return r;
}

std::shared_ptr<SDL_Surface> TextField::rasterize(double scale) const {
    const Layout* L = layout(scale);
    if (!L) return nullptr;
    TTF_Font* f = fontFor(L->fontFile, L->px);
    if (!f) return nullptr;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, L->boxW, L->boxH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return nullptr;
    auto shared = std::shared_ptr<SDL_Surface>(canvas, SDL_FreeSurface);
    SDL_FillRect(canvas, nullptr, 0);
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    int outline = L->outline;
    for (size_t i = 0; i < L->lines.size(); ++i) {
        const std::string& line = L->lines[i];
        if (line.empty()) continue;
        // In a 300 pixel box with a 200 pixel line and outline 3, x is 3 for left, 50 for centre
        // and 97 for right.
        int x = outline;
        if (style_.align == Align::Center) x = (L->boxW - L->widths[i]) / 2;
        if (style_.align == Align::Right) x = L->boxW - L->widths[i] - outline;
        int y = int(i) * L->lineSkip + outline;
        // Takes over the surface it is given and frees it, even when the conversion fails and null
        // comes back.
        auto rgba = [](SDL_Surface* g) -> SDL_Surface* {
            if (!g) return nullptr;
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(g);
            return conv;
        };
        auto blit = [&](SDL_Surface* conv, int dx, int dy) {
            if (!conv) return;
            // SDL's blit keeps the destination alpha; compose alpha by hand for a clean edge.
            blendOver(canvas, conv, dx, dy);
            SDL_FreeSurface(conv);
        };
        // Glyphs are drawn opaque; the style's alpha is applied to the whole canvas at the end, so
        // the ring does not show through a half-transparent fill.
        SDL_Color c{style_.color.r, style_.color.g, style_.color.b, 255};
        SDL_Surface* fill = rgba(TTF_RenderUTF8_Blended(f, line.c_str(), c));
        TTF_Font* ringFont = outline > 0 ? fontFor(L->fontFile, L->px, outline) : nullptr;
        if (ringFont) {
            SDL_Color oc{style_.outlineColor.r, style_.outlineColor.g, style_.outlineColor.b, 255};
            SDL_Surface* ring = rgba(TTF_RenderUTF8_Blended(ringFont, line.c_str(), oc));
            if (ring && fill) openCounters(ring, fill, outline);
            // The outlined face is larger by the outline on each side, so the ring starts that
            // much further up and left. It goes down first and the fill covers its middle.
            blit(ring, x - outline, y - outline);
        }
        blit(fill, x, y);
    }
    if (style_.color.a < 255) scaleAlpha(canvas, style_.color.a);
    return shared;
}

Rect TextField::localBounds() const {
    if (!bounds_) {
        // Bounds come from scale 1 whatever scale is drawn, so hit tests don't shift with the
        // screen size.
        const Layout* L = layout(1.0);
        bounds_ = L ? L->area : Rect{};
    }
    return *bounds_;
}

bool TextField::hitLocal(double lx, double ly) const { return localBounds().contains(lx, ly); }

}  // namespace glimmer
