// glimmer_bake --source assets --out build/assets [--twemoji DIR] [--jobs N]
// glimmer_bake --icons assets/art/ui/icon.svg --out build/assets/icons   (<size>.png, hicolor sizes)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/Bake.h"
#include "lib/Raster.h"

namespace {

// The app icon at every size a desktop's icon theme asks for, each drawn from the SVG, so the
// small ones stay sharp.
int bakeIcons(const std::string& svgPath, const std::filesystem::path& out) {
    using namespace glimmer::bake;
    // Every failure ends as one message and exit code 1; icons written before it stay on disk.
    try {
        std::ifstream in(svgPath, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + svgPath);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Svg svg(bytes);
        std::filesystem::create_directories(out);
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            // The icon size serves as the logical size, with a scale of 1, so 48 gives a 48 by 48
            // pixel drawing. The document is parsed once and drawn anew for each size.
            Image img = svg.render(size, size, Box{0, 0, double(size), double(size)}, 1.0);
            writePng(img, out / (std::to_string(size) + ".png"));
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glimmer_bake: error: icons: %s\n", e.what());
        return 1;
    }
}

}  // namespace

// Exits with 2 for a wrong command line, 1 when the work fails and 0 on success.
int main(int argc, char** argv) {
    using namespace glimmer::bake;
    Options opt;
    bool twemojiGiven = false;
    std::string icons;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference and moves it on, so the loop does not read the value as the next
        // option. An option in last place has no value and ends the program.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "glimmer_bake: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--source") opt.sources.assets = value();
        else if (a == "--out") opt.out = value();
        else if (a == "--twemoji") { opt.sources.twemoji = value(); twemojiGiven = true; }
        else if (a == "--jobs") opt.threads = unsigned(std::stoul(value()));
        else if (a == "--icons") icons = value();
        else {
            std::fprintf(stderr, "usage: glimmer_bake --source ASSETS_DIR --out PACK_DIR [--twemoji DIR] [--jobs N]\n");
            return 2;
        }
    }
    // Icon mode needs neither the assets nor the Twemoji directory, so it branches off before
    // those checks. Without --out it falls through to the usage text.
    if (!icons.empty() && !opt.out.empty()) return bakeIcons(icons, opt.out);
    if (opt.sources.assets.empty() || opt.out.empty()) {
        std::fprintf(stderr, "usage: glimmer_bake --source ASSETS_DIR --out PACK_DIR [--twemoji DIR] [--jobs N]\n");
        return 2;
    }
    // Worked out after the loop because it depends on --source, which may come after other
    // options.
    if (!twemojiGiven) opt.sources.twemoji = opt.sources.assets / "node_modules" / "@twemoji" / "svg";
    // Without the art package every Twemoji picture would fail on its own: say it once.
    if (!std::filesystem::is_directory(opt.sources.twemoji)) {
        std::fprintf(stderr, "glimmer_bake: error: no Twemoji art package in %s; run scripts/setup.sh or 'npm ci --prefix assets' (it comes from the npm registry)\n",
                     opt.sources.twemoji.string().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        Report r = bake(opt);
        // Warnings are printed but leave the exit code at 0.
        for (const auto& w : r.warnings) std::fprintf(stderr, "glimmer_bake: warning: %s\n", w.c_str());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("glimmer_bake: %zu symbols, %zu sounds, %zu pictures (%zu drawn, %zu reused, %zu stale removed) in %.0f ms\n",
                    r.symbols, r.sounds, r.pictures, r.rendered, r.reused, r.removed, ms);
        return 0;
    } catch (const BakeError& e) {
        // This handler must stand before the general one: BakeError is a std::runtime_error too,
        // and there its problems would print as one joined text with a single prefix.
        for (const auto& p : e.problems()) std::fprintf(stderr, "glimmer_bake: error: %s\n", p.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glimmer_bake: error: %s\n", e.what());
        return 1;
    }
}
