#pragma once
// The chooser of the dress-up scene: the category list and the item list of the chosen
// category, both on backing panels, folded away upward and back by `sliderBtn`.
//
// Events, dispatched on the slider itself (not bubbling):
//   "changeElement"  an item or the clear entry was chosen; Repository::globalElementClick holds
//                    the chosen name (category + number, "pet0" for the clear entry), and so does
//                    the event's data (std::string);
//   "lockedClicked"  a locked item was tapped.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Display.h"

class CustomSliderVertical;
class newItemsStore;

class decorationSlider : public glimmer::Container {
public:
    static inline const std::string CHANGE_ELEMENT = "changeElement";
    static inline const std::string LOCKED_CLICKED = "lockedClicked";
    static inline const std::string FIRST_CATEGORY = "dress";

    static constexpr double panelOpenX = 187;
    static constexpr double panelOpenY = 421;
    static constexpr double foldedY = -70;
    static constexpr double fadeSeconds = 0.25;
    // A touch that moved its list this far or more was a drag, not a tap.
    static constexpr double tapTolerance = 10;
    // Every entry of the item list is a square tile, stacked 20 apart; the item fits inside it.
    static constexpr double tileSize = 84;
    static constexpr double tileFit = 68;
    // Where a corner badge sits from its tile's centre, up and to the side: the lock on the
    // right, the mark of a newly won item on the left.
    static constexpr double badgeOffset = 24;

    decorationSlider();
    ~decorationSlider() override;

    void makeSliderInvizible();
    void makeSliderVizible();
    // Lists the current category again (new unlocked counts), without a fade or a move.
    void updateSlider();

    const std::string& currentCategory() const { return current_; }
    // Shown, moving, or folded away; a tap on `sliderBtn` while it moves does nothing.
    enum class Fold { open, inTransition, close };
    Fold foldState() const { return fold_; }
    glimmer::Clip* art() const { return art_.get(); }
    CustomSliderVertical* categoriesSlider() const { return categories_.get(); }
    CustomSliderVertical* subCategorySlider() const { return items_.get(); }

private:
    std::shared_ptr<CustomSliderVertical> adoptList(const std::string& name);
    // A mask the size of its panel (below `above`, if given), so a long list never shows or
    // answers outside it.
    void clipTo(glimmer::DisplayObject& list, glimmer::DisplayObject* panel, glimmer::DisplayObject* above = nullptr);
    void chooseCategory(const std::string& category);
    void categoryTouchUp(glimmer::Event& e);
    void listCategory();
    void emptyList();
    void choose(const std::string& name);
    // The child chose a won item: it is new no more.
    void seen(const std::string& name);
    void listenEntry(glimmer::DisplayObject& entry, std::function<void()> onTap);
    bool tapAccepted() const;
    void setButtons(const std::string& chosen);
    void fold();
    void unfold();
    void setListsTouchable(bool on);
    void fade(glimmer::DisplayObject* o, double alpha, std::function<void()> then = nullptr);

    glimmer::ClipPtr art_;
    std::shared_ptr<CustomSliderVertical> categories_;
    std::shared_ptr<CustomSliderVertical> items_;
    glimmer::DisplayObject* itemPanel_ = nullptr;
    glimmer::DisplayObject* mainPanel_ = nullptr;
    double homeX_ = 0, homeY_ = 0;
    Fold fold_ = Fold::open;
    std::string current_;
    bool pendingList_ = false;  // a category tapped, listed when its fade-out ends
    double touchY_ = 0;  // the touched list's y at the last touch-down
    struct EntryListeners {
        std::weak_ptr<glimmer::DisplayObject> on;
        std::vector<glimmer::ListenerId> ids;
    };
    std::vector<EntryListeners> entryListeners_;
    std::unique_ptr<newItemsStore> newItems_;
    std::map<std::string, std::weak_ptr<glimmer::DisplayObject>> newMarks_;  // item -> its mark
};
