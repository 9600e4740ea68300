#pragma once
// The user's documents folder and new files in it, written whole.
//
//   DiskFiles files(documentsFolder(settings.getText("documentsDir")));
//   std::vector<uint8_t> png;
//   if (auto err = encodePng(pixels, 1280, 820, 1280 * 4, /*opaque=*/true, png); err.empty()) {
//       FileResult r = files.writeNew("Pictures/Glimmerdell", "glimmerdell-" + ms, ".png", png);
//       if (!r.ok()) trace("Failed:" + r.error);
//   }
//
// A new file never replaces another: when the name is taken (two pictures in one millisecond)
// it becomes "<stem>-2<ext>", "<stem>-3<ext>", … Its name appears only once every byte is on the
// disk. Each written file is a trace record {"kind":"file","path":…}. RecordingFiles is the twin
// for tests: files kept in memory, the same names and records.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Settings.h"
#include "platform/services/StoreFile.h"

namespace glimmer {

// `overrideDir` when given (a leading "~/" is the home folder), else XDG_DOCUMENTS_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
std::string documentsFolder(const std::string& overrideDir = {}, const EnvLookup& env = processEnv);
// XDG_PICTURES_DIR from the same file (localised, e.g. ~/Bilder), else ~/Pictures.
std::string picturesFolder(const EnvLookup& env = processEnv);

struct FileResult {
    std::string path;   // the full path written
    std::string error;  // the platform's message when it failed
    bool ok() const { return error.empty(); }
};

class Files {
public:
    virtual ~Files() = default;
    virtual const std::string& documentsDir() const = 0;
    // Writes `bytes` as a new file under the documents folder, creating missing folders.
    // `folder` is relative and stays inside the documents folder; `stem` and `ext` are plain names.
    virtual FileResult writeNew(std::string_view folder, std::string_view stem, std::string_view ext,
                                std::span<const uint8_t> bytes) = 0;
};

// Why a folder, stem and extension cannot name a file under the documents folder, or "".
std::string checkRelativeName(std::string_view folder, std::string_view stem, std::string_view ext);

class DiskFiles : public Files {
public:
    explicit DiskFiles(std::string documentsDir, const WriteHooks* hooks = nullptr)
        : dir_(std::move(documentsDir)), hooks_(hooks) {}
    const std::string& documentsDir() const override { return dir_; }
    FileResult writeNew(std::string_view folder, std::string_view stem, std::string_view ext,
                        std::span<const uint8_t> bytes) override;
    // Removes the hidden temp files that saves killed part way left in `folder`: names of our
    // own pattern whose writing process is gone. Run at start; returns how many went.
    int removeStaleTemps(std::string_view folder);

    // A desktop keeps pictures in a folder of their own: "Pictures/…" under the documents
    // folder is written under `dir` instead ("" keeps the documents folder's own).
    void mapPictures(std::string dir) { picturesDir_ = std::move(dir); }

private:
    std::string dir_;
    std::string picturesDir_;
    const WriteHooks* hooks_;
};

class RecordingFiles : public Files {
public:
    explicit RecordingFiles(std::string documentsDir = "/documents") : dir_(std::move(documentsDir)) {}
    const std::string& documentsDir() const override { return dir_; }
    FileResult writeNew(std::string_view folder, std::string_view stem, std::string_view ext,
                        std::span<const uint8_t> bytes) override;

    // Every write fails with this message from now on ("" to stop).
    void failWith(std::string message) { failure_ = std::move(message); }
    // Full path to bytes, and the paths in the order written.
    const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }
    const std::vector<std::string>& written() const { return written_; }

private:
    std::string dir_;
    std::string failure_;
    std::map<std::string, std::vector<uint8_t>> files_;
    std::vector<std::string> written_;
};

// PNG bytes of an RGBA8 picture (rows of `pitch` bytes, R G B A in memory). With `opaque` the
// picture is stored without alpha. Returns "" or why it could not be encoded.
std::string encodePng(const uint8_t* rgba, int width, int height, int pitch, bool opaque, std::vector<uint8_t>& out);

}  // namespace glimmer
