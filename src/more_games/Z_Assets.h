#pragma once
// The module's art set: every member makes a fresh instance from the symbol library, placed
// with its origin at its top-left corner as the panel's layout expects. The box titles' font
// is the library's family "BoxTitleFont".
//
//   auto ribbon = CrossPromotion::assets->new_ribbon();
#include <memory>
#include <string>

#include "platform/core/Display.h"

namespace glimmer {
class DecodedPicture;
}

class Z_Assets {
public:
    static inline const std::string BOX_TITLE_FONT = "BoxTitleFont";

    // Reads the sizes it lays out with; a missing symbol or font is traced once, here.
    Z_Assets();

    glimmer::ClipPtr precache_button_background() const;
    glimmer::ClipPtr precache_playbutton_background() const;
    glimmer::ClipPtr default_img() const;
    glimmer::ClipPtr default_banner() const;
    glimmer::ClipPtr close_button() const;
    glimmer::ClipPtr new_ribbon() const;

    // The family name text fields use for box titles.
    const std::string boxtitlefont = BOX_TITLE_FONT;
    // Minus half the width of the install button art: centres either button art on its origin.
    double pc_btn_background_x = 0;

    // A fetched picture at its own size, origin top-left.
    static glimmer::DisplayPtr bitmapOf(const std::shared_ptr<glimmer::DecodedPicture>& picture);

private:
    static glimmer::ClipPtr topLeft(const std::string& symbol);
};
