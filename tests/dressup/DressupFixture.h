#pragma once
// The real app with a dress-up scene on top of the stage, driven by fingers through the real
// hit test.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "data/cookieManager.h"
#include "screens/CustomSliderVertical.h"
#include "screens/decorationScreen.h"
#include "screens/decorationSlider.h"

namespace testing_app {

class DressupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        addScene();
    }
    void addScene() {
        scene = make<decorationScreen>();
        runtime->stage().addChild(scene);
        // The lists scroll in over 1 s.
        wait(1100);
    }
    // A new launch of the app (stores kept) with a new scene.
    void relaunch() {
        scene.reset();
        restart();
        addScene();
    }
    void TearDown() override {
        scene.reset();
        AppTest::TearDown();
    }

    decorationSlider& slider() { return *scene->mySlider; }
    CustomSliderVertical& items() { return *slider().subCategorySlider(); }
    CustomSliderVertical& categories() { return *slider().categoriesSlider(); }

    // A name's category as the tests read it: the name without its number.
    static std::string categoryOf(const std::string& n) {
        size_t e = n.size();
        while (e > 0 && std::isdigit(static_cast<unsigned char>(n[e - 1]))) --e;
        return n.substr(0, e);
    }
    // Items on show in the scene, by category.
    std::map<std::string, std::set<std::string>> shownItems() {
        std::map<std::string, std::set<std::string>> out;
        for (auto& c : Repository::DECORATION_CATEGORIES) out[c.nume];
        for (auto& c : scene->myHolder->children()) {
            std::string cat = categoryOf(c->name());
            if (c->visible() && out.count(cat)) out[cat].insert(c->name());
        }
        return out;
    }

    Point centre(DisplayObject* o) {
        Rect b = o->bounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    void tapOn(DisplayObject* o) {
        ASSERT_NE(o, nullptr);
        Point p = centre(o);
        tapAt(p.x, p.y);
    }
    DisplayObject* categoryButton(const std::string& cat) { return categories().getChildByName(cat + "Btn"); }
    // Scrolls the category list until the button is well inside its panel's window, then taps it.
    void chooseCategory(const std::string& cat) {
        DisplayObject* b = categoryButton(cat);
        ASSERT_NE(b, nullptr) << cat;
        double cy = centre(b).y;
        if (cy > 700 || cy < 200) {
            // the list has gaps between its buttons: the drag starts on a button in sight
            for (auto& k : categories().children()) {
                Point from = centre(k.get());
                if (from.y > 200 && from.y < 700) {
                    dragSlowly(from.x, from.y, 450 - cy);
                    break;
                }
            }
        }
        tapOn(b);
        wait(600);
    }
    // The entries of the item list in order, without the fill and the corner badges.
    std::vector<DisplayObject*> entries() {
        std::vector<DisplayObject*> out;
        for (auto& c : items().children())
            if (c->name() != "sliderFill" && c->name() != "lockMc" && c->name() != "newMark") out.push_back(c.get());
        return out;
    }
    // The items whose tiles carry the mark of a newly won item.
    std::set<std::string> markedNew() {
        std::set<std::string> out;
        for (auto& m : items().children())
            if (m->name() == "newMark")
                for (auto* e : entries())
                    if (m->x() == e->x() - decorationSlider::badgeOffset && m->y() == e->y() - decorationSlider::badgeOffset)
                        out.insert(e->name());
        return out;
    }
    std::vector<DisplayObject*> locks() {
        std::vector<DisplayObject*> out;
        for (auto& c : items().children())
            if (c->name() == "lockMc") out.push_back(c.get());
        return out;
    }
    // A lock is a badge in the corner of its item's tile.
    bool lockedAt(DisplayObject* item) {
        for (auto* l : locks())
            if (l->x() == item->x() + decorationSlider::badgeOffset && l->y() == item->y() - decorationSlider::badgeOffset)
                return true;
        return false;
    }

    // A slow drag: the finger rests before letting go, so nothing flings.
    void dragSlowly(double x, double y, double dy) {
        settle();
        auto& st = runtime->stage();
        st.pointerDown(0, x, y);
        runtime->advanceFrames(1);
        for (int i = 1; i <= 5; ++i) {
            st.pointerMove(0, x, y + dy * i / 5);
            runtime->advanceFrames(1);
        }
        wait(300);
        st.pointerUp(0, x, y + dy);
        wait(700);
    }
    // Scrolls the item list until the entry is well inside the stage, then taps it.
    void tapEntry(const std::string& name) {
        DisplayObject* e = items().getChildByName(name);
        ASSERT_NE(e, nullptr) << name;
        double cy = centre(e).y;
        if (cy > 700) dragSlowly(items().bounds().x + 30, 600, 450 - cy);
        tapOn(e);
    }

    std::shared_ptr<decorationScreen> scene;
};

}  // namespace testing_app
