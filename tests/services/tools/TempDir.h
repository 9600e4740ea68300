/*
 * Gives a test its own folder on disk and small helpers to fill and inspect it. TempDir creates
 * the folder when constructed and deletes the whole tree when destroyed, so paths taken from it
 * are good only while it lives. The free functions work on plain path strings, inside such a
 * folder or elsewhere.
 */
#pragma once
// A fresh folder per test, removed with everything in it afterwards.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace glimmer::testing_support {

class TempDir {
public:
    TempDir() {
        std::string base = ::testing::TempDir();
        if (base.empty() || base.back() != '/') base += '/';
        std::string pattern = base + "glimmer-XXXXXX";
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable,
        // NUL-terminated buffer.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        // An empty path means creation failed, and then nothing is removed. The error code form
        // keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Names of the folder's entries, sorted.
    std::vector<std::string> entries(const std::string& rel = {}) const {
        std::vector<std::string> out;
        std::error_code ec;
        // With an error code, a missing folder yields an empty list and no exception.
        for (auto& e : std::filesystem::directory_iterator(rel.empty() ? path_ : path_ + "/" + rel, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

// A file's bytes, whole; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string& path, const std::string& bytes) {
    // Replaces earlier content, and binary mode keeps the bytes unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The same, into a folder made first if it is missing.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    spit(path, bytes);
}

inline std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

inline bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace glimmer::testing_support
