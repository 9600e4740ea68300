#pragma once
// Text in the game's own fonts (families from the library: "letters", "display"), laid out once
// per content and scale; the pixels are made only for the renderer's texture.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Display.h"

namespace glimmer {

class TextField : public Leaf {
public:
    enum class Align { Left, Center, Right };
    struct Style {
        std::string font = "display";
        double size = 32;
        Color color{0, 0, 0, 255};
        Align align = Align::Center;
        double width = 0;  // wrap width in units; 0: one line
        double leading = 0;
        double outline = 0;
        Color outlineColor{255, 255, 255, 255};
    };
    TextField();
    TextField(std::string text, Style s);
    void setText(std::string t);
    const std::string& text() const { return text_; }
    void setStyle(Style s);
    const Style& style() const { return style_; }

    Rect localBounds() const override;
    RasterRef rasterRef(double scale) const override;
    std::shared_ptr<SDL_Surface> rasterize(double scale) const override;
    bool hitLocal(double lx, double ly) const override;

    // Where font families are found (the asset pack sets this).
    static void setFontResolver(std::function<std::string(const std::string& family)> fn);
    // Library text is centred on its origin; code-made text starts at its top-left.
    void setCentred(bool c);

    struct Layout {
        std::string fontFile;
        int px = 0, outline = 0, lineSkip = 0, boxW = 1, boxH = 1;
        double s = 1;
        std::vector<std::string> lines;
        std::vector<int> widths;
        Rect area;
        uint64_t key = 0;
    };

private:
    void changed();
    const Layout* layout(double scale) const;
    std::string text_;
    Style style_;
    mutable std::map<int, Layout> layouts_;  // by scale bucket
    mutable std::optional<Rect> bounds_;
    bool centred_ = false;
};

}  // namespace glimmer
