#pragma once
// The unlocked item count of each dress-up category, kept across launches.
#include <memory>
#include <string>
#include <vector>

#include "shared/Repository.h"

namespace glimmer {
class Store;
}

class cookieManager {
public:
    cookieManager();
    ~cookieManager();

    static inline const std::string STORE_NAME = "myDataGlimmerdell";

    void setPlayerCookieData(std::vector<UnlockedCategory>& table);
    // The sum of the unlocked counts, computed afresh.
    int getPlayerLevel() const;
    void saveData(const std::string& name, int value);
    glimmer::Store* store() { return store_.get(); }

private:
    std::unique_ptr<glimmer::Store> store_;
};
