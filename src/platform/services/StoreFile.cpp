/*
 * Keeps one JSON document per store on disk in two generations, the file at path_ and its `.prev`.
 * Loading reads and checks both, moves damaged ones out of the way, and leaves in seq_, current_
 * and readOnly_ what the next save relies on: the number to count from, which file holds the good
 * copy, and whether writing is allowed. Saving wraps the payload with name, number and checksum,
 * writes it through writeSynced to a temp file, then shifts the generations by renames. A caller
 * should load before the first save, because a fresh object counts from 0 and believes there is no
 * current copy.
 */
#include "platform/services/StoreFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/BoundedJson.h"
#include "platform/base/Trace.h"

namespace glimmer {

namespace {

// Entry i is what eight shift steps make of the byte i, so crc32 can fold in a whole byte with one
// lookup. It is worked out at compile time and needs no setup call.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Text that is not valid UTF-8 is written with replacement characters rather than refused.
std::string dumpJson(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Covers name, number and payload, so a change to one of them shows up as a mismatch. Save and
// check both come through here and hash the compact dump, not the file's bytes: spacing in the
// file does not matter, and text whose bad UTF-8 was replaced on writing still matches when read
// back. Changing this format would turn the copies already on disk into damage.
std::string checksum(const std::string& name, uint64_t seq, const nlohmann::json& payload) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc32(name + "\n" + std::to_string(seq) + "\n" + dumpJson(payload)));
    return hex;
}

// Uses lstat so that a link counts as present even when its target is gone; putAside must not
// rename over one.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

const char* writeStepName(WriteStep step) {
    switch (step) {
        case WriteStep::CreateTemp: return "CreateTemp";
        case WriteStep::WriteTemp: return "WriteTemp";
        case WriteStep::SyncTemp: return "SyncTemp";
        case WriteStep::KeepPrevious: return "KeepPrevious";
        case WriteStep::Replace: return "Replace";
        case WriteStep::SyncFolder: return "SyncFolder";
        case WriteStep::Done: return "Done";
    }
    return "?";
}

std::string platformMessage(int err) { return std::strerror(err); }

// For example "a b.c" becomes "a%20b%2Ec". The result is part of the path a store is found under,
// so a change here would leave existing files unread.
std::string safeFileName(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // A lone '%' never comes out of an escape, so the empty name keeps a name of its own.
    if (out.empty()) out = "%";
    // Long names keep a readable head and a hash of the whole; '~' marks them apart.
    if (out.size() > 160) {
        // The hash runs over the raw name, not the escaped text, and wraps modulo 2^64. The long
        // form is 120 characters, '~' and 16 hex digits, 137 in all.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char tail[20];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 120) + tail;
    }
    return out;
}

std::string makeDirs(const std::string& path) {
    if (path.empty()) return "empty folder name";
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading '/'. For "/a/b" the rounds make "/a", then
        // "/a/b", where npos ends the loop and takes the whole path.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return platformMessage(errno);
    }
    // EEXIST was accepted above even if the existing entry is a plain file, so the final path must
    // still prove to be a folder.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return platformMessage(errno);
    if (!S_ISDIR(st.st_mode)) return platformMessage(ENOTDIR);
    return {};
}

// The status tells the caller how to react: readCopy ignores Missing, stops all writing on Failed
// and treats TooLarge as damage. Bytes are cleared on each failure, so a partial read is not
// mistaken for a short file.
FileRead readFileBounded(const std::string& path, size_t maxBytes) {
    FileRead out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A folder on the way that is not a folder holds no file either.
        out.status = errno == ENOENT || errno == ENOTDIR ? FileRead::Status::Missing : FileRead::Status::Failed;
        out.error = platformMessage(errno);
        return out;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.status = FileRead::Status::Failed;
            out.error = platformMessage(errno);
            out.bytes.clear();
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        // Checked before appending, so a file of exactly maxBytes passes and the buffer does not
        // grow past the limit.
        if (out.bytes.size() + size_t(n) > maxBytes) {
            out.status = FileRead::Status::TooLarge;
            out.bytes.clear();
            ::close(fd);
            return out;
        }
        out.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out.status = FileRead::Status::Ok;
    return out;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    FileRead r = readFileBounded(path, SIZE_MAX);
    if (r.status == FileRead::Status::Ok) return std::move(r.bytes);
    if (error) *error = r.error;
    return std::nullopt;
}

std::string syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return platformMessage(errno);
    int rc = ::fsync(fd);
    // Saved before close, which may set errno itself.
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) return platformMessage(err);
    return {};
}

StoreFile::StoreFile(std::string dir, std::string name, const WriteHooks* hooks)
    : dir_(std::move(dir)), name_(std::move(name)), hooks_(hooks) {
    path_ = dir_ + "/" + safeFileName(name_) + ".json";
}

void StoreFile::step(WriteStep s) const {
    if (hooks_ && hooks_->beforeStep) hooks_->beforeStep(s);
}

// Takes the first free number from 1 up, so earlier damaged copies are not overwritten. One rename
// is tried; its failure is traced and the load goes on.
void StoreFile::putAside(const std::string& path) {
    for (int n = 1; n < 100000; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        if (exists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) {
            setAside_.push_back(target);
            trace("store " + name_ + ": damaged copy kept as " + target);
        } else {
            trace("store " + name_ + ": cannot move damaged copy " + path + ": " + platformMessage(errno));
        }
        return;
    }
}

bool sequenceAfter(uint64_t a, uint64_t b) {
    // Serial-number order: the copies of one store are a save or two apart, never half the range.
    uint64_t d = a - b;
    return d != 0 && d < (uint64_t{1} << 63);
}

// Goes from cheap to costly: size before parsing, field types before reading them, the checksum
// last. A refusal at any point leaves its reason in `why` if the caller passed one.
std::optional<StoreCopy> checkStoreCopy(std::string_view name, std::string_view bytes, std::string* why) {
    auto no = [why](std::string reason) -> std::optional<StoreCopy> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() > kMaxStoreBytes) return no("larger than " + std::to_string(kMaxStoreBytes) + " bytes");
    std::string parseWhy;
    auto doc = parseBoundedJson(bytes, kMaxStoreDepth, &parseWhy);
    if (!doc) return no(parseWhy);
    if (!doc->is_object()) return no("not a JSON object");
    auto field = [&](const char* k) -> const nlohmann::json* {
        auto it = doc->find(k);
        return it == doc->end() ? nullptr : &*it;
    };
    const auto *n = field("name"), *seq = field("seq"), *payload = field("payload"), *crc = field("crc32");
    if (!n || !n->is_string() || n->get_ref<const std::string&>() != name) return no("another store's copy");
    if (!seq || !seq->is_number_unsigned()) return no("no sequence number");
    if (!payload || !payload->is_object()) return no("the payload is not an object");
    if (!crc || !crc->is_string()) return no("no checksum");
    // The payload is moved out of doc without removing its key, so the crc pointer into the same
    // object stays valid for the comparison below.
    StoreCopy copy{seq->get<uint64_t>(), std::move((*doc)["payload"])};
    if (crc->get_ref<const std::string&>() != checksum(std::string(name), copy.seq, copy.payload))
        return no("the checksum does not match");
    return copy;
}

std::optional<StoreCopy> StoreFile::readCopy(const std::string& path) {
    FileRead r = readFileBounded(path, kMaxStoreBytes);
    if (r.status == FileRead::Status::Missing) return std::nullopt;
    if (r.status == FileRead::Status::Failed) {
        // Unread bytes are not damage: the copy stays for a launch that can read it.
        trace("store " + name_ + ": cannot read " + path + ": " + r.error + "; left in place");
        readOnly_ = true;
        return std::nullopt;
    }
    // Preset for TooLarge, where checkStoreCopy is not called; with Ok it is overwritten by the
    // actual reason.
    std::string why = "larger than " + std::to_string(kMaxStoreBytes) + " bytes";
    if (r.status == FileRead::Status::Ok)
        if (auto copy = checkStoreCopy(name_, r.bytes, &why)) return copy;
    trace("store " + name_ + ": damaged copy " + path + " (" + why + ")");
    putAside(path);
    return std::nullopt;
}

nlohmann::json StoreFile::load() {
    setAside_.clear();
    readOnly_ = false;
    // Both copies are read even when the first is good: reading is what moves a damaged one aside
    // and what raises readOnly_.
    auto main = readCopy(path_);
    auto prev = readCopy(path_ + ".prev");
    seq_ = 0;
    current_ = Current::None;
    // One unreadable copy is enough to give null, even if the other checked. It might be the newer
    // one, and going on from the older would lose what it holds.
    if (readOnly_) {
        trace("store " + name_ + ": running on defaults and writing nothing until its copies can be read");
        return nullptr;
    }
    // A tie goes to the main copy. With main at 7 and `.prev` at 6 main wins; with `.prev` at 8
    // the previous copy is used.
    if (main && (!prev || !sequenceAfter(prev->seq, main->seq))) {
        seq_ = main->seq;
        current_ = Current::Main;
        return std::move(main->payload);
    }
    if (prev) {
        seq_ = prev->seq;
        current_ = Current::Prev;
        trace("store " + name_ + ": using the previous copy");
        return std::move(prev->payload);
    }
    if (!setAside_.empty()) trace("store " + name_ + ": no good copy left, starting empty");
    return nullptr;
}

std::string writeSynced(const std::string& path, std::string_view bytes, const WriteHooks* hooks) {
    auto step = [hooks](WriteStep s) {
        if (hooks && hooks->beforeStep) hooks->beforeStep(s);
    };
    step(WriteStep::CreateTemp);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return platformMessage(errno);
    // Takes the error number as an argument because close and unlink may change errno before the
    // message is made.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(path.c_str());
        return platformMessage(err);
    };
    step(WriteStep::WriteTemp);
    const size_t total = bytes.size();
    const size_t piece = hooks && hooks->pieceSize ? hooks->pieceSize : std::max<size_t>(total, 1);
    const size_t space = hooks ? hooks->spaceLeft : SIZE_MAX;
    size_t done = 0;
    while (done < total) {
        size_t want = std::min(piece, total - done);
        bool full = false;
        // With 10 bytes, pieces of 4 and room for 6, the rounds write 4, then 2, and then fail
        // with ENOSPC. The part that fits is written first, as on a disk that really fills up.
        if (done + want > space) {
            want = space > done ? space - done : 0;
            full = true;
        }
        if (want > 0) {
            ssize_t n = ::write(fd, bytes.data() + done, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(errno);
            // A write may take fewer bytes than asked; the loop carries on from what was accepted.
            done += static_cast<size_t>(n);
            if (hooks && hooks->afterPiece) hooks->afterPiece(done, total);
        }
        if (full) return fail(ENOSPC);
    }
    step(WriteStep::SyncTemp);
    if (hooks && hooks->failSync) return fail(EIO);
    if (::fsync(fd) != 0) return fail(errno);
    // A failed close is reported as a failed write. It does not go through fail, which would close
    // the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(path.c_str());
        return platformMessage(err);
    }
    return {};
}

std::string StoreFile::save(const Json& payload) {
    if (readOnly_) return "not written: a stored copy could not be read";
    const uint64_t seq = seq_ + 1;  // wraps to 0 after the largest, which sequenceAfter orders
    Json doc = {{"name", name_}, {"seq", seq}, {"payload", payload}, {"crc32", checksum(name_, seq, payload)}};
    if (std::string err = makeDirs(dir_); !err.empty()) return err;
    const std::string tmp = path_ + ".tmp";
    // A temp file left by a crash goes (a link there goes, never its target).
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return platformMessage(errno);
    if (std::string err = writeSynced(tmp, dumpJson(doc) + "\n", hooks_); !err.empty()) return err;

    step(WriteStep::KeepPrevious);
    // Only a good main copy may become `.prev`. After a load that fell back to `.prev`, current_
    // is Prev and this rename is skipped, so the one good copy is not replaced.
    if (current_ == Current::Main) {
        if (::rename(path_.c_str(), (path_ + ".prev").c_str()) != 0) {
            int err = errno;
            ::unlink(tmp.c_str());
            return platformMessage(err);
        }
        // Set at once, because nothing is at path_ now. If the next rename fails, a later save
        // must not try to move the missing file again.
        current_ = Current::Prev;
    }
    step(WriteStep::Replace);
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return platformMessage(err);
    }
    // Updated right after the rename and before the folder sync: the new copy is at path_ whatever
    // the sync reports, and the next save has to count from it and keep it as `.prev`.
    seq_ = seq;
    current_ = Current::Main;
    step(WriteStep::SyncFolder);
    std::string err = syncFolder(dir_);
    step(WriteStep::Done);
    return err;
}

}  // namespace glimmer
