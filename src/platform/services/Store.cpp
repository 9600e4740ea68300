/*
 * Keeps typed settings by key in memory and writes them out only when flush() is called. A file
 * store turns its values into a JSON object and back, while the memory stores share one simulated
 * disk that outlives each of them. The rest picks the data folder and moves the contents of an
 * older folder into it without replacing anything already there.
 */
#include "platform/services/Store.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>

#include "platform/base/Trace.h"

namespace glimmer {

// The pointer leads into the map, so it ends with the removal of its key.
const StoreValue* Store::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::vector<std::string> Store::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

namespace {
// The stored type must match exactly, with no conversion: a key set to the integer 3 and read with
// getNumber() gives the fallback.
template <class T>
T typed(const Store& s, std::string_view key, T fallback) {
    const StoreValue* v = s.find(key);
    if (v)
        if (auto* p = std::get_if<T>(v)) return *p;
    return fallback;
}
}  // namespace

bool Store::getBool(std::string_view key, bool fallback) const { return typed(*this, key, fallback); }
int64_t Store::getInt(std::string_view key, int64_t fallback) const { return typed(*this, key, fallback); }
double Store::getNumber(std::string_view key, double fallback) const { return typed(*this, key, fallback); }
std::string Store::getText(std::string_view key, std::string fallback) const {
    return typed(*this, key, std::move(fallback));
}

// A key may change its type, since the new value replaces the old one whole.
void Store::put(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

void Store::setBool(std::string_view key, bool value) { put(key, value); }
void Store::setInt(std::string_view key, int64_t value) { put(key, value); }
void Store::setText(std::string_view key, std::string value) { put(key, std::move(value)); }

void Store::setNumber(std::string_view key, double value) {
    // JSON has no form for infinity or NaN, so such a number could not be read back. The key keeps
    // its earlier value.
    if (!std::isfinite(value)) {
        trace("store " + name_ + ": number for " + std::string(key) + " is not finite, not kept");
        return;
    }
    put(key, value);
}

bool Store::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

nlohmann::json storeValuesToJson(const StoreValues& values) {
    // Starts as an object, so an empty store is written as {} and not as null.
    nlohmann::json j = nlohmann::json::object();
    for (auto& kv : values) std::visit([&j, &k = kv.first](const auto& x) { j[k] = x; }, kv.second);
    return j;
}

// Nulls, arrays and nested objects are skipped without a trace, and a root that is no object gives
// an empty store. Integers are tested before floats, so 3 comes back as an integer and 3.5 as a
// double.
StoreValues storeValuesFromJson(const nlohmann::json& j) {
    StoreValues out;
    if (!j.is_object()) return out;
    for (auto& [k, v] : j.items()) {
        if (v.is_boolean())
            out.emplace(k, v.get<bool>());
        else if (v.is_number_integer())
            out.emplace(k, v.get<int64_t>());
        else if (v.is_number_float())
            out.emplace(k, v.get<double>());
        else if (v.is_string())
            out.emplace(k, v.get<std::string>());
    }
    return out;
}

// The base class is initialised first and copies the name; only then is it moved into file_.
FileStore::FileStore(const std::string& dir, std::string name, const WriteHooks* hooks)
    : Store(name), file_(dir, std::move(name), hooks) {}

void FileStore::load() { values_ = storeValuesFromJson(file_.load()); }

// An empty error text means success. After a failure the values stay in memory, so a later flush
// can try again.
bool FileStore::flush() {
    lastError_ = file_.save(storeValuesToJson(values_));
    if (lastError_.empty()) return true;
    trace("store " + name_ + ": write failed: " + lastError_);
    return false;
}

std::unique_ptr<Store> FileStoreFactory::open(const std::string& name) {
    auto store = std::make_unique<FileStore>(dir_, name, hooks_);
    store->load();
    return store;
}

// Returns the sorted names of the entries that moved. If the old folder holds a and b and the new
// one already has b, then a moves, b stays where it was and the old folder is kept.
std::vector<std::string> moveDataFolder(const std::string& oldDir, const std::string& newDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> moved;
    std::error_code ec;
    if (!fs::is_directory(oldDir, ec)) return moved;
    // The whole folder in one step where nothing is in the way: nothing half moved on a crash.
    if (!fs::exists(newDir, ec)) {
        // The rename needs an existing parent folder. If either step fails, the move goes on entry
        // by entry below.
        if (std::string err = makeDirs(fs::path(newDir).parent_path().string()); err.empty() &&
            ::rename(oldDir.c_str(), newDir.c_str()) == 0) {
            for (auto& e : fs::directory_iterator(newDir, ec)) moved.push_back(e.path().filename().string());
            std::sort(moved.begin(), moved.end());
            syncFolder(fs::path(newDir).parent_path().string());
            trace("data folder moved from " + oldDir + " to " + newDir);
            return moved;
        }
    }
    if (std::string err = makeDirs(newDir); !err.empty()) {
        trace("data folder " + newDir + ": " + err + "; " + oldDir + " stays");
        return moved;
    }
    std::vector<fs::path> entries;
    // Listed in full before anything moves, because renaming entries during the walk could disturb
    // it.
    for (auto& e : fs::directory_iterator(oldDir, ec)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (auto& from : entries) {
        const std::string name = from.filename().string();
        const fs::path to = fs::path(newDir) / name;
        // Looks at the link itself, so even a link that leads nowhere counts as taken.
        if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
            trace("data folder: " + name + " is in " + newDir + " already; the old one stays in " + oldDir);
            continue;
        }
        // renameat2 refuses to replace a name that appeared meanwhile.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            trace("data folder: " + name + " not moved: " + platformMessage(errno));
            continue;
        }
        moved.push_back(name);
    }
    syncFolder(newDir);
    // Entries that could not move keep the old folder alive.
    if (fs::is_empty(oldDir, ec) && fs::remove(oldDir, ec)) syncFolder(fs::path(oldDir).parent_path().string());
    if (!moved.empty()) trace("data folder: " + std::to_string(moved.size()) + " entries moved from " + oldDir + " to " + newDir);
    return moved;
}

// An override is used as given and nothing is moved into it. Otherwise an absolute XDG_DATA_HOME
// wins over HOME: with only HOME=/home/user, the folder lies under /home/user/.local/share.
// Trailing slashes are cut, so "/data//" becomes "/data" while "/" stays. The path is returned
// even if the folder could not be made; that is only traced.
std::string dataFolder(const std::string& overrideDir, const EnvLookup& env) {
    std::string dir = overrideDir;
    if (dir.empty()) {
        std::string home = env("HOME").value_or("");
        if (home.empty()) home = ".";
        // Relative XDG paths are invalid by the XDG rules and ignored.
        std::string share = env("XDG_DATA_HOME").value_or("");
        if (share.empty() || share[0] != '/') share = home + "/.local/share";
        dir = share + "/glimmerdell";
        // Where SDL's pref path put it before, vendor name and all.
        const std::string vendor = share + "/Quillon Media";
        moveDataFolder(vendor + "/Glimmerdell", dir);
        std::error_code ec;
        // Removed only when empty, as other programs' data may lie there.
        if (std::filesystem::is_directory(vendor, ec) && std::filesystem::is_empty(vendor, ec))
            std::filesystem::remove(vendor, ec);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (std::string err = makeDirs(dir); !err.empty()) trace("data folder " + dir + ": " + err);
    return dir;
}

// Held by the factory and by each store it opens, so flushed values survive the closing of a
// store, and a store stays usable after its factory is gone.
struct MemoryStoreFactory::Disk {
    std::map<std::string, StoreValues> stores;
    std::vector<Flush> flushes;
    std::vector<std::string> opened;
    bool failWrites = false;
};

namespace {
class MemoryStore : public Store {
public:
    MemoryStore(std::string name, std::shared_ptr<MemoryStoreFactory::Disk> disk);
    bool flush() override;

private:
    std::shared_ptr<MemoryStoreFactory::Disk> disk_;
};
}  // namespace

// Copies what was last flushed under this name; unflushed changes in another open store are not
// seen.
MemoryStore::MemoryStore(std::string name, std::shared_ptr<MemoryStoreFactory::Disk> disk)
    : Store(std::move(name)), disk_(std::move(disk)) {
    if (auto it = disk_->stores.find(name_); it != disk_->stores.end()) values_ = it->second;
}

bool MemoryStore::flush() {
    bool ok = !disk_->failWrites;
    // Failed attempts are listed too, with the values they would have written, while the simulated
    // disk keeps its earlier contents.
    disk_->flushes.push_back({name_, values_, ok});
    if (!ok) {
        lastError_ = platformMessage(ENOSPC);
        trace("store " + name_ + ": write failed: " + lastError_);
        return false;
    }
    lastError_.clear();
    disk_->stores[name_] = values_;
    return true;
}

MemoryStoreFactory::MemoryStoreFactory() : disk_(std::make_shared<Disk>()) {}

std::unique_ptr<Store> MemoryStoreFactory::open(const std::string& name) {
    disk_->opened.push_back(name);
    return std::make_unique<MemoryStore>(name, disk_);
}

// A name never flushed and a store flushed empty look the same here.
StoreValues MemoryStoreFactory::written(const std::string& name) const {
    auto it = disk_->stores.find(name);
    return it == disk_->stores.end() ? StoreValues{} : it->second;
}

// A reference to the live list, which grows with later flushes.
const std::vector<MemoryStoreFactory::Flush>& MemoryStoreFactory::flushes() const { return disk_->flushes; }
const std::vector<std::string>& MemoryStoreFactory::opened() const { return disk_->opened; }
// Reaches stores that are already open, since they read the flag at each flush.
void MemoryStoreFactory::setFailWrites(bool fail) { disk_->failWrites = fail; }

}  // namespace glimmer
