#pragma once
// The logic of the dress-up scene: which item of each category is on show in the holder.
// Item clips in the holder are named category + number ("hair7", "pet16"); a special category
// always shows exactly one item, the others show one or none.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Display.h"
#include "shared/Repository.h"

class decorationSlider;

struct publicMethods {
    // The category of an item name: the last character dropped, then every digit 1-9.
    // "hair10" -> "hair", "pet16" -> "pet", "shoe0" -> "shoe".
    static std::string getName(const std::string& name);
};

class decorationEngine : public glimmer::Container {
public:
    decorationEngine();
    ~decorationEngine() override;

    // The default scene, then the slider above everything in the scene.
    void init();
    // Every category hidden, then item 1 of each special category shown.
    void setupScreen();
    void makeCategoryInvisible(const std::string& categoryName);
    // Hides the other items of its category, then shows the holder's child of that name if any
    // (a clear entry, "pet0", names none).
    void makeElementVisible(const std::string& myElement);

    glimmer::ClipPtr myHolder;
    std::vector<DecorationCategory> myCategories;
    std::shared_ptr<decorationSlider> mySlider;
};
