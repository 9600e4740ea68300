/*
 * Hands out the module's art from the symbol library, each piece wrapped in a clip that puts its
 * top-left corner at the origin. Construction checks for missing symbols and the title font, then
 * measures the install button once. Without a runtime the clips come back empty and that measure
 * stays 0.
 */
#include "more_games/Z_Assets.h"

#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/services/HttpClient.h"

namespace {
// Used only for the check at construction. A name here has to match the one its member below
// passes to topLeft.
constexpr const char* kSymbols[] = {"precache_button_background", "precache_playbutton_background", "default_img",
                                    "default_banner", "close_button", "new_ribbon"};
}

Z_Assets::Z_Assets() {
    if (!glimmer::Runtime::exists()) return;
    auto& lib = glimmer::Runtime::get().library();
    for (const char* s : kSymbols)
        if (!lib.has(s)) glimmer::trace(std::string("#CrossPromotion# no art for ") + s);
    if (lib.fontPath(BOX_TITLE_FONT).empty()) glimmer::trace("#CrossPromotion# no font " + BOX_TITLE_FONT);
    // Builds one throwaway instance to read its width: art 120 wide gives -60.
    pc_btn_background_x = -precache_button_background()->width() / 2;
}

// Art whose bounds start at (-40, -10) is placed at (40, 10), so its visible corner lands on the
// holder's (0, 0).
glimmer::ClipPtr Z_Assets::topLeft(const std::string& symbol) {
    auto holder = glimmer::make<glimmer::Clip>();
    holder->setName(symbol);
    if (!glimmer::Runtime::exists()) return holder;
    auto art = glimmer::Runtime::get().library().create(symbol);
    const glimmer::Rect b = art->localBounds();
    art->setPosition(-b.x, -b.y);
    holder->addChild(art);
    return holder;
}

glimmer::ClipPtr Z_Assets::precache_button_background() const { return topLeft("precache_button_background"); }
glimmer::ClipPtr Z_Assets::precache_playbutton_background() const { return topLeft("precache_playbutton_background"); }
glimmer::ClipPtr Z_Assets::default_img() const { return topLeft("default_img"); }
glimmer::ClipPtr Z_Assets::default_banner() const { return topLeft("default_banner"); }
glimmer::ClipPtr Z_Assets::close_button() const { return topLeft("close_button"); }
glimmer::ClipPtr Z_Assets::new_ribbon() const { return topLeft("new_ribbon"); }

glimmer::DisplayPtr Z_Assets::bitmapOf(const std::shared_ptr<glimmer::DecodedPicture>& picture) {
    // A missing or undecoded picture gives an empty clip, so callers can add the result without a
    // null check.
    if (!picture || !*picture) return glimmer::make<glimmer::Clip>();
    // The surface stays owned by the decoded picture, which the alias keeps alive.
    std::shared_ptr<SDL_Surface> surface(picture, picture->surface());
    return glimmer::make<glimmer::Bitmap>(std::make_shared<glimmer::Picture>(surface, 1.0), false);
}
