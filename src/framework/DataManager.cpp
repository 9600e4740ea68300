/*
 * Reads and writes single named values in the store called GAME_ID. Each call opens the store,
 * does its work and lets it go, so no state but the name is kept between calls. Without a store
 * service, saving returns false and loading finds nothing.
 */
#include "framework/DataManager.h"

#include "framework/FrameworkServices.h"
#include "platform/base/Trace.h"

namespace vessa {

namespace {
std::unique_ptr<glimmer::Store> open(const std::string& id) {
    auto* stores = FrameworkServices::get().stores;
    return stores ? stores->open(id) : nullptr;
}

// Only empty text counts as missing: a stored false or 0 is a real value.
bool absent(const glimmer::StoreValue* v) {
    if (!v) return true;
    auto* text = std::get_if<std::string>(v);
    return text && text->empty();
}

void put(glimmer::Store& s, const std::string& name, const glimmer::StoreValue& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Picks the setter by the exact type held, so a whole number stays an integer; what is
            // left over goes to setText.
            if constexpr (std::is_same_v<T, bool>) s.setBool(name, x);
            else if constexpr (std::is_same_v<T, int64_t>) s.setInt(name, x);
            else if constexpr (std::is_same_v<T, double>) s.setNumber(name, x);
            else s.setText(name, x);
        },
        v);
}
}  // namespace

DataManager::DataManager(std::string data_id) : GAME_ID(std::move(data_id)) {}

bool DataManager::saveData(const std::string& name, const glimmer::StoreValue& data) {
    auto s = open(GAME_ID);
    if (!s) return false;
    put(*s, name, data);
    if (s->flush()) return true;
    glimmer::trace("DataManager " + GAME_ID + ": " + name + " not written: " + s->lastError());
    return false;
}

std::optional<glimmer::StoreValue> DataManager::loadData(const std::string& name) const {
    auto s = open(GAME_ID);
    if (!s) return std::nullopt;
    const glimmer::StoreValue* v = s->find(name);
    if (absent(v)) return std::nullopt;
    // Returned as a copy, because the store it was found in closes when this method returns.
    return *v;
}

// The default also replaces a stored empty text, and it is returned even when writing it failed.
glimmer::StoreValue DataManager::initData(const std::string& name, const glimmer::StoreValue& defaultValue) {
    if (auto v = loadData(name)) return *v;
    saveData(name, defaultValue);
    return defaultValue;
}

bool DataManager::saveAndRefresh(const std::string& name, const void*, const glimmer::StoreValue& data) {
    return saveData(name, data);
}

}  // namespace vessa
