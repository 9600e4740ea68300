#pragma once
// Saving the dress-up scene as a picture in the documents folder.
#include <string>

#include "platform/core/Display.h"

struct saveJpg {
    static inline const std::string FOLDER = "Pictures/Glimmerdell";

    // Draws `content` in its own units, one pixel per unit from its origin, into an opaque
    // white `width` x `height` picture and writes it as a new PNG
    // "Pictures/Glimmerdell/<name>-<ms since 1970>.png" under the documents folder. `quality`
    // is not used (PNG is lossless). Returns the path written, or "" after tracing
    // "Failed:" and the platform's message.
    static std::string createJPG(int quality, int width, int height, const glimmer::DisplayObject& content,
                                 const std::string& name);
};
