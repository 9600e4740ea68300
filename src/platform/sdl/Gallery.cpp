/*
 * Renders each frame of each library symbol into a grid of captioned cells, saves the grids as
 * numbered PNG sheets and writes an HTML index beside them. A first pass over the symbols builds a
 * flat list of cells; that list is then cut into sheets, and each cell is drawn from a fresh clip.
 * The pictures and the index tables use the same list and column count, so their positions agree.
 * Any failure returns early with the error set and ok still false, leaving files already written
 * in place.
 */
#include "platform/sdl/Gallery.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/Library.h"
#include "platform/core/Render.h"

namespace glimmer {

namespace {

// One frame of one symbol, with frames counted from 1. The label is whatever the clip reports as
// current on that frame.
struct Cell {
    std::string symbol;
    int frame = 1, total = 1;
    std::string label;
};

// Works one input character at a time, so the ampersands it adds are not escaped again.
std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The second line holds the frame count, the label or both: "star", 3 of 12, label "glow" gives
// "3/12 glow" under the name. A single-frame symbol shows no count, so its label starts that line
// itself.
std::string caption(const Cell& c) {
    std::string s = c.symbol;
    if (c.total > 1) s += "\n" + std::to_string(c.frame) + "/" + std::to_string(c.total);
    if (!c.label.empty()) s += (c.total > 1 ? " " : "\n") + c.label;
    return s;
}

// One cell: a light tile, the symbol's frame fitted and centred in it, the caption below.
DisplayPtr makeCell(Library& lib, const Cell& c, const GalleryLayout& L) {
    auto cell = make<Container>();
    auto tile = make<Shape>();
    tile->lineStyle(1, Color::rgb(0xD0C4DC)).beginFill(Color::rgb(0xF7F3FA)).drawRect(2, 2, L.cell - 4, L.cell - 4).endFill();
    cell->addChild(tile);
    ClipPtr clip = lib.create(c.symbol);
    clip->gotoAndStop(c.frame);
    clip->stop();
    // Measured after moving to the frame, since the art's extent can differ between frames, and
    // before scaling, since the fit below is worked out from unscaled sizes.
    Rect b = clip->localBounds();
    std::string text = caption(c);
    if (!b.empty()) {
        // Leaves 6 pixels on each side. With a 200 pixel cell the room is 188, so art of 376 by 94
        // gets scale 0.5 from its width, while art of 20 by 10 stops at the cap of 2.
        double room = L.cell - 12;
        // Fit big art down; small art up, but not so far that it turns to mush.
        double s = std::min({room / b.w, room / b.h, 2.0});
        clip->setScale(s);
        // Puts the scaled centre of the bounds at the cell's centre, wherever the art lies around
        // its origin. The 376 wide example starting at x 0 is placed at 100 - 188 * 0.5 = 6 and
        // spans 6 to 194.
        clip->setPosition(L.cell / 2.0 - (b.x + b.w / 2) * s, L.cell / 2.0 - (b.y + b.h / 2) * s);
        cell->addChild(clip);
    } else {
        // Empty bounds would mean dividing by zero in the fit, so the clip is left out and the
        // caption says why the tile is blank.
        text += "  (empty)";
    }
    TextField::Style st;
    st.font = "display";
    st.size = 14;
    st.color = Color::rgb(0x3A2A4D);
    st.align = TextField::Align::Center;
    st.width = L.cell - 4;
    auto tf = make<TextField>(text, st);
    tf->setPosition(2, L.cell + 2);
    cell->addChild(tf);
    return cell;
}

}  // namespace

GalleryResult renderGallery(Library& lib, const std::string& dir, const GalleryLayout& L) {
    namespace fs = std::filesystem;
    GalleryResult res;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        res.error = "cannot make " + dir + ": " + ec.message();
        return res;
    }
    std::vector<Cell> cells;
    auto names = lib.symbolNames();
    // Sorted so that sheet contents do not depend on the order in which the library lists its
    // symbols.
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        // This clip only reports the frame count and labels; makeCell creates its own for drawing.
        ClipPtr probe = lib.create(n);
        int total = probe->totalFrames();
        for (int f = 1; f <= total; ++f) {
            probe->gotoAndStop(f);
            cells.push_back({n, f, total, probe->currentLabel()});
        }
    }
    const int perSheet = L.columns * L.rows;
    const int pitchH = L.cell + L.label;
    // Opened before any sheet is drawn, so a folder that cannot be written to fails before the
    // slow work.
    std::ofstream index(fs::path(dir) / "index.html", std::ios::trunc);
    if (!index) {
        res.error = "cannot write " + (fs::path(dir) / "index.html").string();
        return res;
    }
    index << "<!doctype html>\n<meta charset=\"utf-8\">\n<title>Glimmerdell library</title>\n"
          << "<style>body{font-family:sans-serif;background:#2A1B3D;color:#eee}img{max-width:100%}"
          << "td{padding:0 8px}</style>\n<h1>Library: " << names.size() << " symbols, " << cells.size()
          << " frames</h1>\n";
    // Rounds up: 61 cells at 30 per sheet give (61 + 29) / 30 = 3 sheets. No cells give no sheets,
    // and the index then holds only its heading.
    int sheets = int((cells.size() + perSheet - 1) / perSheet);
    for (int s = 0; s < sheets; ++s) {
        auto sheet = make<Container>();
        int first = s * perSheet, last = std::min<int>(int(cells.size()), first + perSheet);
        for (int i = first; i < last; ++i) {
            auto cell = makeCell(lib, cells[i], L);
            int k = i - first;
            // Fills row by row: with 6 columns, k = 8 lands in column 2, row 1.
            int column = k % L.columns, row = k / L.columns;
            cell->setPosition(column * L.cell, row * pitchH);
            sheet->addChild(cell);
        }
        // Rounds up as well, so a last sheet holding a single cell is one row high instead of full
        // height.
        int rowsUsed = (last - first + L.columns - 1) / L.columns;
        auto pic = capture(*sheet, L.columns * L.cell, rowsUsed * pitchH, Color::rgb(0xFFFFFF));
        char file[32];
        std::snprintf(file, sizeof file, "sheet-%03d.png", s + 1);
        std::string why;
        if (!savePng(pic.get(), (fs::path(dir) / file).string(), &why)) {
            res.error = std::string("cannot write ") + file + ": " + why;
            return res;
        }
        res.sheets.push_back(file);
        index << "<h2>" << file << "</h2>\n<table><tr>";
        for (int i = first; i < last; ++i) {
            // Breaks the table row where the picture starts a new one; the first cell is excluded
            // because its row is already open.
            if (i > first && (i - first) % L.columns == 0) index << "</tr><tr>";
            index << "<td>" << htmlEscape(cells[i].symbol) << " " << cells[i].frame << "/" << cells[i].total;
            if (!cells[i].label.empty()) index << " " << htmlEscape(cells[i].label);
            index << "</td>";
        }
        index << "</tr></table>\n<img src=\"" << file << "\" alt=\"" << file << "\">\n";
    }
    res.cells = int(cells.size());
    // Closing flushes buffered output, so the check after it also catches a write that fails only
    // at the end, such as on a full disk.
    index.close();
    if (!index) {
        res.error = "cannot write index.html";
        return res;
    }
    res.ok = true;
    return res;
}

}  // namespace glimmer
