/*
 * Reads and writes whole files as byte strings in memory; a file that cannot be opened throws with
 * its path. Copying builds on the read and the atomic write. The path check works on text alone
 * and touches no disk.
 */
#include "Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimmer::bake::detail {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFileAtomic(const fs::path& p, const std::string& bytes) {
    // The temporary file sits beside the target, so the rename stays within one folder; the inner
    // scope closes the stream before that.
    auto tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
        out << bytes;
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p);
}

void copyIfChanged(const fs::path& from, const fs::path& to) {
    const std::string bytes = readFile(from);
    if (fs::exists(to)) {
        // An existing target that cannot be read counts as different and is written again.
        try {
            if (readFile(to) == bytes) return;
        } catch (const std::exception&) {
        }
    }
    writeFileAtomic(to, bytes);
}

size_t removeStale(const fs::path& dir, const std::set<std::string>& keep) {
    size_t n = 0;
    if (!fs::is_directory(dir)) return 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && !keep.count(e.path().filename().string())) {
            fs::remove(e.path());
            ++n;
        }
    return n;
}

bool isRelativeInside(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(path))
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace glimmer::bake::detail
