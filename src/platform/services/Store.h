#pragma once
// Named key-value stores that survive restarts.
//
//   FileStoreFactory stores(dataFolder(options.dataDir));
//   auto cookie = stores.open("myDataWavelark" + gameId);
//   if (!cookie->has("tutorialShow")) { cookie->setBool("tutorialShow", false); cookie->flush(); }
//   bool shown = cookie->getBool("tutorialShow", false);
//
// Values are typed (boolean, integer, number, text) and keep their type across restarts; a read
// of the wrong type gives the caller's default. Nothing reaches the disk until flush(), which
// writes the whole store crash-safely (see StoreFile.h). MemoryStoreFactory is the twin for tests:
// the same behaviour with its "disk" in memory and a log of every flush.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/services/Settings.h"
#include "platform/services/StoreFile.h"

namespace glimmer {

using StoreValue = std::variant<bool, int64_t, double, std::string>;
using StoreValues = std::map<std::string, StoreValue, std::less<>>;

class Store {
public:
    explicit Store(std::string name) : name_(std::move(name)) {}
    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& name() const { return name_; }

    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    const StoreValue* find(std::string_view key) const;
    std::vector<std::string> keys() const;
    const StoreValues& values() const { return values_; }

    bool getBool(std::string_view key, bool fallback) const;
    int64_t getInt(std::string_view key, int64_t fallback) const;
    double getNumber(std::string_view key, double fallback) const;
    std::string getText(std::string_view key, std::string fallback) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int64_t value);
    // NaN and infinities have no stored form: refused with a trace line.
    void setNumber(std::string_view key, double value);
    void setText(std::string_view key, std::string value);
    bool remove(std::string_view key);

    // Writes every value out at once. False when the write failed: what is on disk is then the
    // store as last written, and lastError() says why. The values in memory stay as set.
    virtual bool flush() = 0;
    const std::string& lastError() const { return lastError_; }

protected:
    void put(std::string_view key, StoreValue value);

    std::string name_;
    StoreValues values_;
    std::string lastError_;
};

// Values as JSON, and back (entries of other JSON types are dropped).
nlohmann::json storeValuesToJson(const StoreValues& values);
StoreValues storeValuesFromJson(const nlohmann::json& j);

class StoreFactory {
public:
    virtual ~StoreFactory() = default;
    // The store of this name with what was last written of it (empty on a first run).
    virtual std::unique_ptr<Store> open(const std::string& name) = 0;
};

class FileStore : public Store {
public:
    FileStore(const std::string& dir, std::string name, const WriteHooks* hooks = nullptr);
    void load();
    bool flush() override;
    const StoreFile& file() const { return file_; }

private:
    StoreFile file_;
};

// One JSON file per store under `dataDir`.
class FileStoreFactory : public StoreFactory {
public:
    explicit FileStoreFactory(std::string dataDir, const WriteHooks* hooks = nullptr)
        : dir_(std::move(dataDir)), hooks_(hooks) {}
    std::unique_ptr<Store> open(const std::string& name) override;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    const WriteHooks* hooks_;
};

// The folder the app keeps its data in, created if missing: `overrideDir` when given
// (--data-dir), else $XDG_DATA_HOME/glimmerdell (~/.local/share/glimmerdell). Data an older
// release kept in "$XDG_DATA_HOME/Quillon Media/Glimmerdell" moves there on the first start.
std::string dataFolder(const std::string& overrideDir = {}, const EnvLookup& env = processEnv);

// Moves every entry of `oldDir` into `newDir` (made if missing) and removes `oldDir` once it
// is empty. A name already in `newDir` is never replaced: its old twin stays where it was and
// a trace line says so. Returns the names moved.
std::vector<std::string> moveDataFolder(const std::string& oldDir, const std::string& newDir);

class MemoryStoreFactory : public StoreFactory {
public:
    struct Flush {
        std::string store;
        StoreValues values;
        bool ok;
    };

    MemoryStoreFactory();
    std::unique_ptr<Store> open(const std::string& name) override;

    // What a reopened store would read.
    StoreValues written(const std::string& name) const;
    const std::vector<Flush>& flushes() const;
    const std::vector<std::string>& opened() const;
    // Every flush fails from now on, as with a full disk.
    void setFailWrites(bool fail);

    struct Disk;

private:
    std::shared_ptr<Disk> disk_;
};

}  // namespace glimmer
