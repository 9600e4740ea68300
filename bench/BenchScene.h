/*
 * Puts the same set of display objects on a runtime's stage each time and turns part of them a
 * little per frame, so every benchmark draws a like load. loadPack comes before build: it gives
 * the runtime its library, and its result decides between baked art and surfaces painted in
 * memory. build places the objects and returns plain pointers to those that move, and turn walks
 * that list. The stage is what keeps them alive, so the list is good only while they stay on it.
 */
#pragma once
// The scene the benchmarks draw: a full-screen background picture, 40 pictures with scale,
// alpha and rotation, and 20 small turning shapes. Library art when the pack is there, the
// same sizes made in memory otherwise.
#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"

namespace benchscene {

using namespace glimmer;

inline std::string exeDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink writes no terminator; the byte held back by sizeof buf - 1 takes it.
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

// The pack beside the benchmark (the build folder), if baked.
inline bool loadPack(Runtime& rt) {
    auto lib = std::make_shared<Library>();
    std::string pack = exeDir() + "/assets";
    bool ok = std::filesystem::exists(pack + "/manifest.json") && lib->load(pack);
    rt.setLibrary(lib);
    return ok;
}

inline PicturePtr madePicture(int w, int h, uint32_t rgb, bool disc) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            // Measured at pixel centres as a fraction of the size, so unequal sides give an
            // ellipse. At w = 200, x = 0 gives dx = -0.4975.
            double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            bool in = !disc || dx * dx + dy * dy < 0.25;
            double shade = 0.75 + 0.25 * double(y) / h;
            row[x * 4] = uint8_t(((rgb >> 16) & 255) * shade);
            row[x * 4 + 1] = uint8_t(((rgb >> 8) & 255) * shade);
            row[x * 4 + 2] = uint8_t((rgb & 255) * shade);
            row[x * 4 + 3] = in ? 255 : 0;
        }
    }
    return std::make_shared<Picture>(std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface));
}

struct Scene {
    std::vector<DisplayObject*> turning;  // pictures and particles, turned each frame
};

inline Scene build(Runtime& rt, bool useLibrary) {
    Scene sc;
    Stage& st = rt.stage();
    Library& lib = rt.library();
    DisplayPtr bg;
    if (useLibrary && lib.has("skie1")) bg = lib.create("skie1");
    else bg = make<Bitmap>(madePicture(1280, 820, 0xBFE3FF, false));
    bg->setPosition(640, 410);
    st.addChild(bg);
    for (int i = 0; i < 40; ++i) {
        DisplayPtr p;
        // Names run from 1 to 30, then repeat: i = 30 asks for shapesElem1 again.
        std::string name = "shapesElem" + std::to_string(i % 30 + 1);
        if (useLibrary && lib.has(name)) p = lib.create(name);
        else p = make<Bitmap>(madePicture(200, 200, 0xFF8FC8 ^ (i * 0x101010), true));
        // Ten columns by four rows: i = 39 lands at 1205, 690, inside the 1280x820 background.
        p->setPosition(80 + (i % 10) * 125, 120 + (i / 10) * 190);
        p->setScale(0.6 + 0.015 * i);
        p->setAlpha(0.5 + 0.0125 * i);
        p->setRotation(i * 9);
        st.addChild(p);
        sc.turning.push_back(p.get());
    }
    for (int i = 0; i < 20; ++i) {
        auto s = make<Shape>();
        s->beginFill(Color::rgb(0xFFD54F)).drawRect(-8, -8, 16, 16).endFill();
        s->setPosition(60 + i * 60, 60 + (i % 5) * 170);
        s->setRotation(i * 18);
        st.addChild(s);
        sc.turning.push_back(s.get());
    }
    return sc;
}

inline void turn(Scene& sc, double degrees) {
    // fmod wraps the angle: 351 turned by 1.5 reaches 360 on the sixth call and is stored as 0.
    for (auto* o : sc.turning) o->setRotation(std::fmod(o->rotation() + degrees, 360.0));
}

}  // namespace benchscene
