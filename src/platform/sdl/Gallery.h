#pragma once
// Contact sheets of the whole library: every symbol, every frame, scaled to fit its cell with
// its name and frame below, so the art can be looked over in one place.
#include <string>
#include <vector>

namespace glimmer {

class Library;

struct GalleryLayout {
    int columns = 6, rows = 5;
    int cell = 200;    // picture area of a cell, square
    int label = 40;    // caption strip below it
};

struct GalleryResult {
    bool ok = false;
    std::string error;
    int cells = 0;  // symbol frames drawn
    std::vector<std::string> sheets;  // file names written, in order
};

// Writes sheet-NNN.png and index.html into `dir` (made if missing).
GalleryResult renderGallery(Library& lib, const std::string& dir, const GalleryLayout& layout = {});

}  // namespace glimmer
