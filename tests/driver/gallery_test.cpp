/*
 * Renders a small symbol library to sheets with renderGallery and reads the PNG files back. The
 * fixture builds a manifest in memory and loads it into a Library; one test compares sheet names,
 * sizes, single pixels and the HTML index with values worked out from the layout, the other asks
 * for a folder that cannot be made. Both tests use one folder per process, wiped before and after
 * each.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/Gallery.h"

using namespace glimmer;

namespace {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// An unreadable file and a failed conversion both end in a null Surface, so that has to be ruled
// out before px reads from it. The conversion makes a second surface, which is why the loaded one
// is freed by hand.
Surface load(const std::filesystem::path& p) {
    SDL_Surface* s = IMG_Load(p.string().c_str());
    if (!s) return {nullptr, SDL_FreeSurface};
    Surface out(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(s);
    return out;
}

// Rows lie pitch bytes apart, which can be more than w * 4, and RGBA32 stores R, G, B, A in that
// order on either endianness. Nothing checks bounds: x and y must lie inside the surface.
std::array<int, 3> px(const Surface& s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

nlohmann::json rect(int w, int h, const char* fill) {
    return {{"rect", {{"w", w}, {"h", h}, {"fill", fill}}}};
}

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("glimmer-gallery-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        nlohmann::json m;
        // Three symbols out of name order; "multi" has three frames, the last one empty.
        m["symbols"]["zbox"] = {{"children", {rect(100, 60, "#FF0000")}}};
        m["symbols"]["multi"] = {
            {"frames",
             {{{"children", {rect(40, 40, "#0000FF")}}},
              {{"label", "big"}, {"children", {rect(900, 900, "#00FF00")}}},
              {{"children", nlohmann::json::array()}}}}};
        m["symbols"]["btn"] = {{"children", {rect(50, 50, "#FFFF00")}}};
        lib->loadManifest(m, dir.string());
        rt.setLibrary(lib);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Runtime rt;
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::filesystem::path dir;
};

TEST_F(GalleryTest, EveryFrameOfEverySymbolGetsACellInNameOrder) {
    GalleryLayout L;
    // Two 100-pixel cells across and one row of 100 plus a 20-pixel label make a full sheet 200 x
    // 120; five frames at two a sheet need three sheets.
    L.columns = 2, L.rows = 1, L.cell = 100, L.label = 20;
    GalleryResult r = renderGallery(*lib, (dir / "out").string(), L);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.cells, 5);
    EXPECT_EQ(r.sheets, (std::vector<std::string>{"sheet-001.png", "sheet-002.png", "sheet-003.png"}));
    // btn | multi 1/3 ; multi 2/3 | multi 3/3 ; zbox
    struct Cell {
        int sheet, slot;
        std::array<int, 3> centre;
    } cells[] = {{1, 0, {255, 255, 0}}, {1, 1, {0, 0, 255}}, {2, 0, {0, 255, 0}}, {3, 0, {255, 0, 0}}};
    for (auto& c : cells) {
        Surface s = load(dir / "out" / r.sheets[c.sheet - 1]);
        ASSERT_TRUE(s);
        EXPECT_EQ(px(s, c.slot * 100 + 50, 50), c.centre) << "sheet " << c.sheet << " slot " << c.slot;
    }
    Surface first = load(dir / "out" / "sheet-001.png");
    EXPECT_EQ(first->w, 200);
    EXPECT_EQ(first->h, 120);
    // Art larger than the cell is fitted inside it, margins kept.
    Surface second = load(dir / "out" / "sheet-002.png");
    EXPECT_EQ(px(second, 3, 50), (std::array<int, 3>{0xF7, 0xF3, 0xFA}));
    // The 900-pixel square starts between x = 4 and x = 10: the tile still shows at 3 and the
    // green has taken over at 10.
    EXPECT_EQ(px(second, 10, 50), (std::array<int, 3>{0, 255, 0}));
    // The empty frame leaves the bare tile.
    EXPECT_EQ(px(second, 150, 50), (std::array<int, 3>{0xF7, 0xF3, 0xFA}));
    // The last sheet holds only the row it needs.
    Surface third = load(dir / "out" / "sheet-003.png");
    EXPECT_EQ(third->h, 120);

    std::ifstream in(dir / "out" / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    for (const char* s : {"3 symbols, 5 frames", "btn 1/1", "multi 1/3", "multi 2/3 big", "multi 3/3", "zbox 1/1",
                          "<img src=\"sheet-003.png\""})
        EXPECT_NE(html.str().find(s), std::string::npos) << s;
}

TEST_F(GalleryTest, AFolderThatCannotBeMadeIsAnError) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so a plain file already stands
    // where the path below needs a folder.
    std::ofstream(dir / "file") << "x";
    GalleryResult r = renderGallery(*lib, (dir / "file" / "sub").string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot make"), std::string::npos) << r.error;
}

}  // namespace
