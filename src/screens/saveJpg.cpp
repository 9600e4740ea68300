/*
 * Draws display content into a white picture, packs its pixels as PNG and writes the bytes as a
 * new file. Each step can end the call early through one helper, which traces the reason and
 * returns an empty string, so an empty path is the caller's only sign of failure.
 */
#include "screens/saveJpg.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/base/Trace.h"
#include "platform/core/Render.h"
#include "platform/services/Files.h"
#include "shared/Services.h"

using namespace glimmer;

std::string saveJpg::createJPG(int /*quality*/, int width, int height, const DisplayObject& content,
                               const std::string& name) {
    auto fail = [](const std::string& why) {
        trace("Failed: " + why);
        return std::string();
    };
    const AppServices& services = AppServices::get();
    if (!services.files) return fail("no documents folder on this device");

    auto picture = capture(content, width, height, Color::rgb(0xFFFFFF));
    if (!picture) return fail("the picture could not be drawn: " + std::string(SDL_GetError()));
    std::vector<uint8_t> png;
    if (SDL_MUSTLOCK(picture.get())) SDL_LockSurface(picture.get());
    std::string err = encodePng(static_cast<const uint8_t*>(picture->pixels), picture->w, picture->h,
                                picture->pitch, /*opaque=*/true, png);
    // Unlocked before the error is looked at, so that a failed encoding does not return with the
    // surface still locked.
    if (SDL_MUSTLOCK(picture.get())) SDL_UnlockSurface(picture.get());
    if (!err.empty()) return fail(err);

    // Without a clock the number is 0, giving "name-0".
    int64_t ms = services.wallClockMs ? services.wallClockMs() : 0;
    FileResult r = services.files->writeNew(FOLDER, name + "-" + std::to_string(ms), ".png", png);
    if (!r.ok()) return fail(r.error);
    return r.path;
}
