#pragma once
// Values kept under names in one local store of the platform (crash-safe, written at once).
// Every operation opens the store afresh, so two managers of one store never disagree; a value
// counts as absent when it is missing or empty text.
#include <optional>
#include <string>

#include "platform/services/Store.h"

namespace vessa {

class DataManager {
public:
    explicit DataManager(std::string data_id);

    // False when the store could not be written (the value is then not kept).
    bool saveData(const std::string& name, const glimmer::StoreValue& data);
    std::optional<glimmer::StoreValue> loadData(const std::string& name) const;
    glimmer::StoreValue initData(const std::string& name, const glimmer::StoreValue& defaultValue);
    // The second argument has no effect.
    bool saveAndRefresh(const std::string& name, const void* objectToRefresh, const glimmer::StoreValue& data);

    std::string GAME_ID;
};

}  // namespace vessa
