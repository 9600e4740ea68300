/*
 * Shows and hides the item clips in myHolder by matching their names to categories. Hiding works
 * on a whole category and showing hides the category first, so one item at most stays visible;
 * myHolder and myCategories must be filled before init, which draws on both.
 */
#include "screens/decorationEngine.h"

#include "screens/decorationSlider.h"

using namespace glimmer;

// "pet16" loses its last character to give "pet1", then the 1. A zero further in stays ("pet101"
// gives "pet0"), so item numbers must stay below 100.
std::string publicMethods::getName(const std::string& name) {
    if (name.empty()) return {};
    std::string out;
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] < '1' || name[i] > '9') out += name[i];
    return out;
}

decorationEngine::decorationEngine() = default;
decorationEngine::~decorationEngine() = default;

void decorationEngine::init() {
    setupScreen();
    if (mySlider) addChild(mySlider);
}

void decorationEngine::setupScreen() {
    for (auto& c : myCategories) makeCategoryInvisible(c.nume);
    for (auto& c : myCategories)
        if (c.special) makeElementVisible(c.nume + "1");
}

void decorationEngine::makeCategoryInvisible(const std::string& categoryName) {
    if (!myHolder) return;
    for (auto& c : myHolder->children())
        if (publicMethods::getName(c->name()) == categoryName) c->setVisible(false);
}

void decorationEngine::makeElementVisible(const std::string& myElement) {
    if (!myHolder) return;
    makeCategoryInvisible(publicMethods::getName(myElement));
    if (auto* item = myHolder->getChildByName(myElement)) item->setVisible(true);
}
