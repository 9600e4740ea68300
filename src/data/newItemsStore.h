#pragma once
// Which won dress-up items the child has not chosen yet: they wear a "new" mark in the chooser
// until first chosen. A store of its own keeps the items chosen so far (one key per item), so the
// two progress stores keep exactly their keys. When the store is first made, every item unlocked
// by then counts as chosen: an install that already had prizes shows no marks for them.
#include <memory>
#include <string>

namespace glimmer {
class Store;
}

class newItemsStore {
public:
    static inline const std::string STORE_NAME = "glimmerdellChosenItems";

    // Opens the store (a missing store service: nothing is new, nothing is kept).
    newItemsStore();
    ~newItemsStore();

    // Item `number` of `category`, unlocked, not chosen yet.
    bool isNew(const std::string& category, int number) const;
    // A choice of the item (category + number); written at once.
    void chosen(const std::string& item);

private:
    std::unique_ptr<glimmer::Store> store_;
};
