#pragma once
// A JSON document on disk that survives a crash at any moment of its writing.
//
//   StoreFile file(dataDir, "notifications");
//   nlohmann::json payload = file.load();       // null when there is no good copy
//   std::string err = file.save(newPayload);    // "" on success, else the platform's message
//
// On disk: `<safe>.json` (newest) and `<safe>.json.prev` (the copy before it). Each copy carries
// a sequence number and a checksum; load takes the newest copy that parses and checks, and moves
// a damaged copy aside as `<safe>.json.corrupt-<n>` so that nobody overwrites it. A save writes
// `<safe>.json.tmp`, syncs it, keeps the current copy as `.prev`, renames the new one in and
// syncs the folder: a crash leaves either the old or the new document, never a broken one.
//
// Only bytes that were read and do not check are damage. A copy that cannot be read (no file
// descriptor left, no permission) stays where it is: load gives null and every save of this
// run is refused, so the progress in it is back on the next launch that can read it. A payload
// is an object nested at most kMaxStoreDepth deep in a file of at most kMaxStoreBytes; anything
// else is damage. Sequence numbers compare across their wrap, so the order never breaks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace glimmer {

// The steps of one save, in order; a crash before a step leaves what the steps before made.
enum class WriteStep {
    CreateTemp,    // nothing of the new copy exists yet
    WriteTemp,     // the temp file exists, empty
    SyncTemp,      // the temp file holds every byte, maybe not yet on the disk
    KeepPrevious,  // the temp file is durable; the current copy is about to become `.prev`
    Replace,       // the temp file is about to become the current copy
    SyncFolder,    // the new copy is in place; the folder entry is about to be made durable
    Done,          // the save is complete
};

const char* writeStepName(WriteStep step);

// Fault injection for tests: crashes at a step, torn writes, a full disk, a failing sync.
struct WriteHooks {
    std::function<void(WriteStep)> beforeStep;
    // Temp bytes go out in pieces of this size (0: one piece) so a crash can tear them.
    size_t pieceSize = 0;
    std::function<void(size_t written, size_t total)> afterPiece;
    // Bytes the disk still takes; writing past them fails with ENOSPC.
    size_t spaceLeft = SIZE_MAX;
    bool failSync = false;
};

// A store or document name as a file name of [A-Za-z0-9_-] and %XX escapes: no separators,
// no dots, so no way out of the folder; distinct names stay distinct.
std::string safeFileName(std::string_view name);

// Creates `path` and its missing parents; "" or the platform's message.
std::string makeDirs(const std::string& path);

// Reads a whole file; nullopt with `error` set when it cannot.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// A read that stops past `maxBytes`, telling a missing file from one that cannot be read.
struct FileRead {
    enum class Status { Ok, Missing, TooLarge, Failed };
    Status status = Status::Failed;
    std::string bytes;  // with Ok
    std::string error;  // the platform's message with Failed
};
FileRead readFileBounded(const std::string& path, size_t maxBytes);

// The game's stores hold a few hundred bytes, one or two levels deep.
inline constexpr size_t kMaxStoreBytes = 1 << 20;
inline constexpr int kMaxStoreDepth = 8;

// One stored copy's bytes as its sequence number and payload, or nullopt (and why) when they do
// not check: not JSON, too large or too deep, another store's, a payload that is not an object,
// a checksum that does not match.
struct StoreCopy {
    uint64_t seq = 0;
    nlohmann::json payload;
};
std::optional<StoreCopy> checkStoreCopy(std::string_view name, std::string_view bytes, std::string* why = nullptr);
// Whether sequence number `a` was written after `b`, across the wrap of the counter.
bool sequenceAfter(uint64_t a, uint64_t b);

// Flushes a folder's entries (renames, new names) to the disk.
std::string syncFolder(const std::string& dir);

std::string platformMessage(int err);

// Creates `path` afresh (failing if any file or link is there: a link is never written through),
// writes every byte, syncs and closes it; on failure removes it. Steps CreateTemp to SyncTemp of
// `hooks` apply. "" or the platform's message.
std::string writeSynced(const std::string& path, std::string_view bytes, const WriteHooks* hooks);

class StoreFile {
public:
    using Json = nlohmann::json;

    StoreFile(std::string dir, std::string name, const WriteHooks* hooks = nullptr);

    // The payload of the newest good copy, or null when there is none.
    Json load();
    // Writes `payload` as the new current copy; "" on success, else the platform's message
    // (and the copies on disk are those from before).
    std::string save(const Json& payload);

    const std::string& path() const { return path_; }
    uint64_t sequence() const { return seq_; }
    // Damaged copies the last load moved aside.
    const std::vector<std::string>& setAside() const { return setAside_; }
    // The last load met a copy it could not read; saves are refused until a load reads them all.
    bool readOnly() const { return readOnly_; }

private:
    enum class Current { None, Main, Prev };
    std::optional<StoreCopy> readCopy(const std::string& path);
    void putAside(const std::string& path);
    void step(WriteStep s) const;

    std::string dir_;
    std::string name_;
    std::string path_;
    const WriteHooks* hooks_;
    uint64_t seq_ = 0;
    Current current_ = Current::None;
    std::vector<std::string> setAside_;
    bool readOnly_ = false;
};

}  // namespace glimmer
