#pragma once
// The app's real crash-safe stores in a folder of the monkey's own, with a ledger of what was
// last saved of each. The disk may be made to fail at any time (a full disk, a sync that fails);
// a failed save must leave the last good copy readable, and a store opened again must read
// exactly what was last saved.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/services/Store.h"
#include "platform/services/StoreFile.h"

namespace testing_app {

struct StoreLedger {
    std::map<std::string, glimmer::StoreValues> current;  // as the app holds it, saved or not
    std::map<std::string, glimmer::StoreValues> saved;    // as of the last save that succeeded
    std::set<std::string> touched;                        // saved or tried since the last look
    std::string fault;
    int saves = 0, failedSaves = 0;
};

class LedgerStore : public glimmer::FileStore {
public:
    LedgerStore(const std::string& dir, const std::string& name, const glimmer::WriteHooks* hooks, StoreLedger& l)
        : FileStore(dir, name, hooks), ledger_(l) {}
    bool flush() override {
        const bool ok = FileStore::flush();
        ledger_.current[name()] = values();
        if (ok) ledger_.saved[name()] = values();
        ++ledger_.saves;
        if (!ok) ++ledger_.failedSaves;
        ledger_.touched.insert(name());
        return ok;
    }
    // Values set and not yet flushed are the app's too.
    void noteCurrent() { ledger_.current[name()] = values(); }

private:
    StoreLedger& ledger_;
};

class LedgerStores : public glimmer::StoreFactory {
public:
    LedgerStores(std::string dir, const glimmer::WriteHooks* hooks, StoreLedger& l)
        : dir_(std::move(dir)), hooks_(hooks), ledger_(l) {}

    std::unique_ptr<glimmer::Store> open(const std::string& name) override {
        auto s = std::make_unique<LedgerStore>(dir_, name, hooks_, ledger_);
        s->load();
        auto it = ledger_.saved.find(name);
        const glimmer::StoreValues none;
        if (ledger_.fault.empty() && s->values() != (it == ledger_.saved.end() ? none : it->second))
            ledger_.fault = "store " + name + " opened again does not read what was last saved of it";
        s->noteCurrent();
        return s;
    }

    // What a launch would read of `name`, judged from the bytes on disk without touching them;
    // "" when it is the last saved copy, else what is wrong.
    std::string checkDisk(const std::string& name) const {
        namespace fs = std::filesystem;
        const std::string base = (fs::path(dir_) / glimmer::safeFileName(name)).string() + ".json";
        std::optional<glimmer::StoreCopy> best;
        for (const std::string& path : {base, base + ".prev"}) {
            auto r = glimmer::readFileBounded(path, glimmer::kMaxStoreBytes);
            if (r.status == glimmer::FileRead::Status::Missing) continue;
            if (r.status != glimmer::FileRead::Status::Ok) return path + " cannot be read: " + r.error;
            std::string why;
            auto copy = glimmer::checkStoreCopy(name, r.bytes, &why);
            if (!copy) return path + " is damaged: " + why;
            if (!best || glimmer::sequenceAfter(copy->seq, best->seq)) best = std::move(copy);
        }
        std::error_code ec;
        if (fs::exists(base + ".tmp", ec)) return base + ".tmp is left behind";
        auto it = ledger_.saved.find(name);
        if (it == ledger_.saved.end()) return best ? name + " is on disk but was never saved" : std::string();
        if (!best) return "the last save of " + name + " is not on disk";
        if (glimmer::storeValuesFromJson(best->payload) != it->second)
            return "the disk holds another copy of " + name + " than the last one saved";
        return {};
    }

private:
    std::string dir_;
    const glimmer::WriteHooks* hooks_;
    StoreLedger& ledger_;
};

}  // namespace testing_app
