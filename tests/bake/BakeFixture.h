/*
 * Gives a test its own directory under the system's temporary path, with sources in assets and
 * twemoji and the baked result in pack. A test first writes files and symbol tables, hands the
 * options to a bake, then parses the manifest, picks a picture entry and decodes the image it
 * names. The helpers share the paths set during setup, so a derived fixture has to run this setup
 * before it writes anything.
 */
#pragma once
// A throw-away asset tree for baker tests: write sources, bake, read the pack back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "lib/Bake.h"
#include "lib/Raster.h"

namespace glimmer::bake::testing {

class BakeTree : public ::testing::Test {
protected:
    std::filesystem::path root, assets, out, twemoji;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep parallel runs apart; a leftover directory with the
        // same name is deleted before use.
        root = std::filesystem::temp_directory_path() /
               ("glimmer-bake-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root);
        assets = root / "assets";
        out = root / "pack";
        twemoji = root / "twemoji";
        std::filesystem::create_directories(assets / "symbols");
        std::filesystem::create_directories(twemoji);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // An empty base means assets. Writing to an existing path replaces its content, which is how
    // tests change a source between bakes.
    void write(const std::filesystem::path& rel, const std::string& text, const std::filesystem::path& base = {}) {
        const auto p = (base.empty() ? assets : base) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void table(const std::string& file, const Json& j) { write("symbols/" + file, j.dump()); }

    // Reads the paths at call time, so a test can point out elsewhere between two bakes.
    Options options(unsigned threads = 4) const {
        Options o;
        o.sources.assets = assets;
        o.sources.twemoji = twemoji;
        o.out = out;
        o.threads = threads;
        return o;
    }
    Json manifest() const {
        std::ifstream in(out / "manifest.json");
        return Json::parse(in);
    }
    // The first child's picture entry of frame `frame` of `symbol`.
    Json picture(const Json& m, const std::string& symbol, size_t child = 0, size_t frame = 0) const {
        // Both indices count from 0, and at() throws if a level is missing.
        return m.at("symbols").at(symbol).at("frames").at(frame).at("children").at(child).at("picture");
    }
    Image png(const Json& pictureEntry, bool twice = false) const {
        return readWebp(out / pictureEntry.at(twice ? "png2x" : "png").get<std::string>());
    }
};

// A w x h SVG document around `body`.
inline std::string svg(int w, int h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">" + body +
           "</svg>";
}

}  // namespace glimmer::bake::testing
