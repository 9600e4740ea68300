/*
 * Runs the bake from tables to finished pack in a fixed order: load and normalise the symbols,
 * read fonts and sounds, hash the pictures, render on several threads what no earlier bake left
 * behind, copy files, then write manifest and cache and clear out stale files. Problems gather in
 * one list checked twice, first before any folder is made here and again before the manifest is
 * replaced. The job list ties it together: normalising creates the jobs, loading gives them
 * hashes, and rendering or the cache gives them sizes.
 */
#include "Bake.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "Files.h"
#include "Normalise.h"
#include "Pictures.h"
#include "Tables.h"

namespace glimmer::bake {

using namespace detail;

Report bake(const Options& options) {
    Report report;
    std::vector<std::string> problems;
    const Sources& src = options.sources;

    Library lib = loadLibrary(src.assets);

    Json fonts = Json::object();
    Copies copies;
    const std::set<std::string> families = readFonts(src.assets, fonts, copies, problems);

    Normaliser norm(lib, families);
    Json symbols = norm.run();
    problems.insert(problems.end(), norm.problems.begin(), norm.problems.end());
    report.warnings = norm.warnings;
    std::vector<PictureJob>& jobs = norm.jobs;

    Json sounds = readSounds(lib, src.assets, copies, problems);

    // Sources and content hashes.
    for (auto& job : jobs) {
        try {
            loadPicture(job, src);
        } catch (const std::exception& e) {
            problems.push_back(job.where + ": " + e.what());
        }
    }
    if (!problems.empty()) throw BakeError(problems);

    const fs::path imgDir = options.out / "img";
    fs::create_directories(imgDir);
    fs::create_directories(options.out / "sounds");
    fs::create_directories(options.out / "fonts");

    // What an earlier bake made: hash -> logical size.
    const fs::path cacheFile = options.out / "bake-cache.json";
    Json cache = Json::object();
    // The cache is only a shortcut: a missing or unparsable file means an empty one, and the
    // pictures are drawn again.
    if (fs::exists(cacheFile)) {
        try {
            cache = Json::parse(readFile(cacheFile));
        } catch (const std::exception&) {
            cache = Json::object();
        }
    }
    std::vector<size_t> todo;
    for (size_t i = 0; i < jobs.size(); ++i) {
        PictureJob& j = jobs[i];
        // Only the first job of each hash is queued or reused, so no two threads write the same
        // picture. A cache entry alone is not enough: both image files must still exist.
        bool done = false;
        for (size_t k = 0; k < i && !done; ++k)
            if (jobs[k].hash == j.hash) done = true;  // same bytes and options as an earlier request
        if (done) continue;
        if (cache.contains(j.hash) && cache[j.hash].is_array() && cache[j.hash].size() == 2 &&
            fs::is_regular_file(imgDir / (j.hash + ".webp")) && fs::is_regular_file(imgDir / (j.hash + "@2x.webp"))) {
            j.w = cache[j.hash][0].get<double>();
            j.h = cache[j.hash][1].get<double>();
            j.reuse = true;
            continue;
        }
        todo.push_back(i);
    }

    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than work: 8 asked for and 3 pictures give 3, the caller being one of
    // them. The max keeps the count at 1 when nothing is queued.
    threads = std::min<unsigned>(threads, std::max<size_t>(1, todo.size()));
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t t; (t = next.fetch_add(1)) < todo.size();) {
            PictureJob& j = jobs[todo[t]];
            // An exception leaving a thread would end the program, so it is kept as text in the
            // job, which no other worker touches.
            try {
                renderPicture(j, imgDir);
            } catch (const std::exception& e) {
                j.error = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    for (auto& j : jobs) {
        if (!j.error.empty()) problems.push_back(j.where + ": " + j.req.src + ": " + j.error);
        if (j.w == 0) {  // a twin of an earlier request
            for (const auto& k : jobs)
                if (k.hash == j.hash && k.w > 0) {
                    j.w = k.w;
                    j.h = k.h;
                    break;
                }
        }
    }
    for (const auto& [from, rel] : copies) {
        try {
            copyIfChanged(from, options.out / rel);
        } catch (const std::exception& e) {
            problems.push_back(std::string("copying into the pack: ") + e.what());
        }
    }
    // Rendered images may already be in the pack here, but the old manifest and cache still stand.
    if (!problems.empty()) throw BakeError(problems);

    for (auto& [name, sym] : symbols.items())
        for (auto& f : sym["frames"]) fillPictures(f["children"], jobs);

    Json manifest = Json::object();
    manifest["format"] = 1;
    manifest["symbols"] = std::move(symbols);
    manifest["sounds"] = std::move(sounds);
    manifest["fonts"] = std::move(fonts);
    if (!lib.tables.empty()) manifest["tables"] = lib.tables;
    // Written once images and copies are in place and before stale files go, so this manifest does
    // not name a file still to come.
    writeFileAtomic(options.out / "manifest.json", manifest.dump(1) + "\n");

    Json newCache = Json::object();
    std::set<std::string> keepImg, keepSounds, keepFonts;
    for (const auto& j : jobs) {
        newCache[j.hash] = Json::array({numJson(j.w), numJson(j.h)});
        keepImg.insert(j.hash + ".webp");
        keepImg.insert(j.hash + "@2x.webp");
    }
    for (const auto& [from, rel] : copies) {
        // Whatever is not under sounds is kept as a font.
        const fs::path r(rel);
        (r.parent_path() == "sounds" ? keepSounds : keepFonts).insert(r.filename().string());
    }
    writeFileAtomic(cacheFile, newCache.dump(1) + "\n");
    report.removed = removeStale(imgDir, keepImg) + removeStale(options.out / "sounds", keepSounds) +
                     removeStale(options.out / "fonts", keepFonts);

    std::set<std::string> distinct;
    for (const auto& j : jobs) distinct.insert(j.hash);
    report.pictures = distinct.size();
    report.rendered = todo.size();
    // Counted by distinct hash: 10 jobs with 7 hashes, 2 of them rendered, give 7 pictures and 5
    // reused.
    report.reused = report.pictures - report.rendered;
    report.symbols = manifest["symbols"].size();
    report.sounds = manifest["sounds"].size();
    return report;
}

}  // namespace glimmer::bake
