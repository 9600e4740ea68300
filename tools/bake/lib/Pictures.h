#pragma once
// One picture from request to pack: its sources read and hashed, then drawn at 1x and 2x.
#include <set>
#include <string>

#include "Bake.h"

namespace glimmer::bake::detail {

// The options a picture request may carry beside its source.
extern const std::set<std::string> kPictureKeys;

// Shortest text that reads back as the same double: keys and hashes must not drift.
std::string num(double v);
// Whole numbers stay integers in the manifest and the cache.
Json numJson(double v);

// One distinct picture request of a bake.
struct PictureJob {
    PictureRequest req;
    std::string where;  // first user, for messages
    fs::path file;
    std::string bytes;
    std::string hash;
    double w = 0, h = 0;  // logical size baked
    bool reuse = false;
    std::string error;
};

// Reads the job's source with its Twemoji expanded and names it by content and options.
void loadPicture(PictureJob& job, const Sources& sources);
// Draws the picture at 1x and 2x into `imgDir` and records the logical size baked.
void renderPicture(PictureJob& job, const fs::path& imgDir);

}  // namespace glimmer::bake::detail
