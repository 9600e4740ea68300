// The category slider: listing, taps against drags, scrolling and folding.
#include <algorithm>
#include <cmath>

#include "DressupFixture.h"
#include "data/newItemsStore.h"

using namespace testing_app;

class Slider : public DressupTest {
protected:
    int buttonFrame(const std::string& cat) {
        auto* b = dynamic_cast<Clip*>(categoryButton(cat));
        return b ? b->currentFrame() : 0;
    }
    // Touch down at a point, move the finger by dy over one frame, let go there.
    void touchMoveRelease(double x, double y, double dy) {
        // Whole units, so that a move of exactly 10 is exactly 10.
        x = std::round(x), y = std::round(y);
        auto& st = runtime->stage();
        st.pointerDown(0, x, y);
        runtime->advanceFrames(1);
        st.pointerMove(0, x, y + dy);
        runtime->advanceFrames(1);
        st.pointerUp(0, x, y + dy);
        runtime->advanceFrames(1);
    }
    // Checks the layout rule of the item list: square tiles stacked from y 0, 20 apart, each
    // item fitted inside its tile.
    void expectStacked() {
        auto list = entries();
        double top = 0, widest = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            Rect b = list[i]->bounds(&items());
            EXPECT_NEAR(b.w, decorationSlider::tileSize, 1e-6) << list[i]->name();
            EXPECT_NEAR(b.h, decorationSlider::tileSize, 1e-6) << list[i]->name();
            EXPECT_NEAR(b.y, top, 1e-6) << list[i]->name() << " at " << i;
            EXPECT_NEAR(list[i]->x(), 0, 1e-9);
            top = b.y + b.h + 20;
            widest = std::max(widest, b.w);
        }
        // The fill spans the whole list, gaps and locks included.
        DisplayObject* fill = items().childAt(0);
        ASSERT_EQ(fill->name(), "sliderFill");
        Rect all;
        for (auto& c : items().children())
            if (c.get() != fill) all = all.united(c->bounds(&items()));
        EXPECT_GE(all.h, top - 20);
        EXPECT_GE(all.w, widest);
        Rect f = fill->bounds(&items());
        EXPECT_NEAR(f.x, all.x, 1e-6);
        EXPECT_NEAR(f.y, all.y, 1e-6);
        EXPECT_NEAR(f.w, all.w, 1e-6);
        EXPECT_NEAR(f.h, all.h, 1e-6);
    }
};

TEST_F(Slider, FreshSliderListsDressWithTwoUnlockedItemsAndNoClearEntry) {
    EXPECT_EQ(slider().currentCategory(), "dress");
    for (auto& c : Repository::DECORATION_CATEGORIES)
        EXPECT_EQ(buttonFrame(c.nume), c.nume == "dress" ? 2 : 1) << c.nume;
    auto list = entries();
    ASSERT_EQ(list.size(), 15u);
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(list[n - 1]->name(), "dress" + std::to_string(n));
        EXPECT_EQ(lockedAt(list[n - 1]), n > 2) << n;
    }
    EXPECT_EQ(locks().size(), 13u);
    EXPECT_EQ(items().getChildByName("clearCategory"), nullptr);
    expectStacked();
    EXPECT_DOUBLE_EQ(items().y(), 231);
    EXPECT_DOUBLE_EQ(items().alpha(), 1);
}

TEST_F(Slider, ShoeListsItsClearEntryFirstThenItsItemsTwentyApart) {
    chooseCategory("shoe");
    EXPECT_EQ(buttonFrame("shoe"), 2);
    EXPECT_EQ(buttonFrame("dress"), 1);
    auto list = entries();
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[0]->name(), "clearCategory");
    EXPECT_DOUBLE_EQ(list[0]->y(), list[0]->height() / 2);
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(list[n]->name(), "shoe" + std::to_string(n));
    expectStacked();
}

// Every entry is a tile a finger can find: at least 60 x 60, chosen by a tap anywhere on it, its
// lock a corner badge that leaves the item in sight and touches no other tile.
TEST_F(Slider, EveryCategoryListsTilesWithLocksInTheirOwnCorners) {
    for (auto& c : Repository::DECORATION_CATEGORIES) {
        chooseCategory(c.nume);
        auto list = entries();
        ASSERT_GE(list.size(), 15u) << c.nume;
        std::vector<Rect> tiles;
        for (auto* e : list) {
            Rect b = e->bounds(&items());
            EXPECT_GE(b.w, 60) << e->name();
            EXPECT_GE(b.h, 60) << e->name();
            EXPECT_NEAR(b.w, b.h, 1e-6) << e->name();
            tiles.push_back(b);
        }
        auto inside = [](const Rect& in, const Rect& out) {
            return in.x >= out.x - 1e-6 && in.y >= out.y - 1e-6 && in.right() <= out.right() + 1e-6 &&
                   in.bottom() <= out.bottom() + 1e-6;
        };
        auto overlap = [](const Rect& a, const Rect& b) {
            return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
        };
        for (auto* l : locks()) {
            Rect lb = l->bounds(&items());
            int owners = 0, touched = 0;
            for (auto& t : tiles) {
                owners += inside(lb, t);
                touched += overlap(lb, t);
            }
            EXPECT_EQ(owners, 1) << c.nume << ": a lock outside its tile";
            EXPECT_EQ(touched, 1) << c.nume << ": a lock over another tile";
        }
        for (size_t i = 1; i < tiles.size(); ++i) EXPECT_GE(tiles[i].y - tiles[i - 1].bottom(), 20 - 1e-6) << c.nume;
    }
}

TEST_F(Slider, ATapNearATileEdgeStillChoosesTheItem) {
    chooseCategory("shoe");
    DisplayObject* shoe1 = items().getChildByName("shoe1");
    ASSERT_NE(shoe1, nullptr);
    Rect b = shoe1->bounds();
    std::string chosen;
    slider().on(decorationSlider::CHANGE_ELEMENT, [&](Event& e) { chosen = Repository::globalElementClick; });
    // a slim shoe pair leaves the tile's corners bare: they answer all the same
    tapAt(b.x + 6, b.y + b.h - 6);
    EXPECT_EQ(chosen, "shoe1");
}

TEST_F(Slider, CategoryChangeFadesOutThenListsAndFadesIn) {
    tapOn(categoryButton("shoe"));
    // Emptied at once; listed once the fade-out is over.
    EXPECT_EQ(items().numChildren(), 0);
    wait(120);
    EXPECT_LT(items().alpha(), 1);
    EXPECT_EQ(items().numChildren(), 0);
    wait(150);
    EXPECT_GT(items().numChildren(), 0);
    EXPECT_LT(items().alpha(), 1);
    wait(300);
    EXPECT_DOUBLE_EQ(items().alpha(), 1);
    EXPECT_DOUBLE_EQ(items().y(), 231);
}

TEST_F(Slider, TappingTheCurrentCategoryOnlyPlaysTheSound) {
    auto* first = items().childAt(1);
    tapOn(categoryButton("dress"));
    wait(600);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"butonchecklist"});
    EXPECT_EQ(items().childAt(1), first);
    EXPECT_EQ(buttonFrame("dress"), 2);
}

TEST_F(Slider, AfterTheFirstRoundHairListsThreeUnlockedItems) {
    chooseCategory("hair");
    EXPECT_EQ(locks().size(), 13u);
    // What the reward of the first round of a fresh install does.
    DocumentClass::myCookieDecoration->saveData("hair", Repository::UNLOACKED_CATEGORIES[0].unloacked + 1);
    slider().updateSlider();
    auto list = entries();
    ASSERT_EQ(list.size(), 15u);
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(lockedAt(list[n - 1]), n > 3) << n;
    // Relisting neither fades nor moves the list.
    EXPECT_DOUBLE_EQ(items().alpha(), 1);
    EXPECT_DOUBLE_EQ(items().y(), 231);
    tapEntry("hair3");
    EXPECT_EQ(shownItems()["hair"], std::set<std::string>{"hair3"});
}

TEST_F(Slider, TheStoredCountDecidesWhichItemsAreLocked) {
    struct Case {
        int unlocked;
        size_t locks;
    };
    // None unlocked locks item 1 too; a count above the items unlocks them all.
    const Case cases[] = {{0, 15}, {1, 14}, {14, 1}, {15, 0}, {99, 0}};
    chooseCategory("tiara");
    for (auto c : cases) {
        DocumentClass::myCookieDecoration->saveData("tiara", c.unlocked);
        slider().updateSlider();
        EXPECT_EQ(locks().size(), c.locks) << c.unlocked;
        auto list = entries();
        ASSERT_EQ(list.size(), 15u);
        for (int n = 1; n <= 15; ++n) EXPECT_EQ(lockedAt(list[n - 1]), n > c.unlocked) << c.unlocked << " item " << n;
    }
    EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[10].maxItems, 15);
}

TEST_F(Slider, ListingSetsMaxItemsFromTheSymbolsFound) {
    struct Case {
        const char* category;
        int index;
        int maxItems;
    };
    const Case cases[] = {{"pet", 3, 16}, {"shoe", 2, 15}, {"skie", 9, 15}};
    for (auto c : cases) {
        Repository::UNLOACKED_CATEGORIES[c.index].maxItems = 1;
        chooseCategory(c.category);
        EXPECT_EQ(Repository::UNLOACKED_CATEGORIES[c.index].maxItems, c.maxItems) << c.category;
    }
}

TEST_F(Slider, AMoveOfTenUnitsOrMoreIsNotATap) {
    struct Case {
        double dy;
        bool tap;
    };
    const Case cases[] = {{-9, true}, {9, true}, {-10, false}, {10, false}, {-30, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.dy);
        // Categories: a tap chooses, a drag does not.
        relaunch();
        Point p = centre(categoryButton("shoe"));
        touchMoveRelease(p.x, p.y, c.dy);
        wait(600);
        EXPECT_EQ(slider().currentCategory(), c.tap ? "shoe" : "dress");
        EXPECT_EQ(soundsPlayed().size(), c.tap ? 1u : 0u);

        // Items: the same rule on the item list.
        wait(1000);
        Repository::globalElementClick = "";
        Point q = centre(items().getChildByName(c.tap ? "shoe2" : "dress2"));
        touchMoveRelease(q.x, q.y, c.dy);
        EXPECT_EQ(Repository::globalElementClick, c.tap ? "shoe2" : "");
    }
}

TEST_F(Slider, ReleasePastTheTopLimitReturnsInHalfASecondWithoutFlinging) {
    auto& st = runtime->stage();
    Point p = centre(items().getChildByName("dress1"));
    st.pointerDown(0, p.x, p.y);
    runtime->advanceFrames(1);
    // A quick pull down of 100, released at once: a fling would carry it further down.
    for (int i = 1; i <= 4; ++i) {
        st.pointerMove(0, p.x, p.y + 25 * i);
        runtime->advanceFrames(1);
    }
    st.pointerUp(0, p.x, p.y + 100);
    EXPECT_DOUBLE_EQ(items().y(), 331);
    double last = items().y();
    for (int f = 0; f < 29; ++f) {
        runtime->advanceFrames(1);
        EXPECT_LE(items().y(), last + 1e-9) << "frame " << f;
        EXPECT_GE(items().y(), 231 - 1e-9);
        last = items().y();
    }
    EXPECT_GT(items().y(), 231);
    wait(20);
    EXPECT_DOUBLE_EQ(items().y(), 231);
    wait(500);
    EXPECT_DOUBLE_EQ(items().y(), 231);
}

TEST_F(Slider, AFingerCatchesAListStillMoving) {
    auto& st = runtime->stage();
    Point p = centre(items().getChildByName("dress1"));
    p = {std::round(p.x), std::round(p.y)};
    st.pointerDown(0, p.x, p.y);
    runtime->advanceFrames(1);
    st.pointerMove(0, p.x, p.y + 100);
    runtime->advanceFrames(1);
    st.pointerUp(0, p.x, p.y + 100);
    wait(150);
    const double caught = items().y();
    ASSERT_GT(caught, 231);
    ASSERT_LT(caught, 331);
    // Held still: the return to the top limit no longer pulls it.
    Point q = {p.x, std::round(p.y + caught - 231)};
    st.pointerDown(0, q.x, q.y);
    wait(300);
    EXPECT_DOUBLE_EQ(items().y(), caught);
    st.pointerUp(0, q.x, q.y);
    wait(600);
    EXPECT_DOUBLE_EQ(items().y(), 231);
}

// A list follows the finger that grabbed it: a palm resting or another finger moving elsewhere
// neither holds it still nor moves it, whichever of them came down first.
TEST_F(Slider, AListFollowsTheFingerThatGrabbedIt) {
    struct Case {
        const char* what;
        bool otherFirst;  // the other finger was down before the list's
        double otherDy;   // how far the other finger moves meanwhile
    };
    const Case cases[] = {
        {"a palm resting since before", true, 0},
        {"a finger moving since before", true, -150},
        {"a finger moving that came later", false, -150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        auto& st = runtime->stage();
        Point p = centre(items().getChildByName("dress1"));
        p = {std::round(p.x), std::round(p.y)};
        const Point other{900, 700};
        const double top = items().y();
        if (c.otherFirst) st.pointerDown(4, other.x, other.y);
        st.pointerDown(1, p.x, p.y);
        if (!c.otherFirst) st.pointerDown(4, other.x, other.y);
        runtime->advanceFrames(1);
        for (int i = 1; i <= 5; ++i) {
            st.pointerMove(4, other.x, other.y + c.otherDy * i / 5);
            st.pointerMove(1, p.x, p.y + 16 * i);
            runtime->advanceFrames(1);
        }
        EXPECT_TRUE(items().following());
        EXPECT_DOUBLE_EQ(items().y(), top + 80);
        st.pointerUp(4, other.x, other.y + c.otherDy);
        runtime->advanceFrames(1);
        EXPECT_TRUE(items().following()) << "the other finger's lift does not let go";
        st.pointerUp(1, p.x, p.y + 80);
        wait(1000);
        EXPECT_FALSE(items().following());
        EXPECT_DOUBLE_EQ(items().y(), top) << "back to its top limit";
    }
}

// Another finger choosing a category lists the new one at the top, and the finger still on the
// old list lets go of it: its further moves drag nothing.
TEST_F(Slider, ANewCategoryUnderAHeldListStaysAtTheTop) {
    auto& st = runtime->stage();
    Point p = centre(items().getChildByName("dress1"));
    p = {std::round(p.x), std::round(p.y)};
    const double top = items().y();
    st.pointerDown(1, p.x, p.y);
    runtime->advanceFrames(1);
    st.pointerMove(1, p.x, p.y + 80);
    runtime->advanceFrames(1);
    ASSERT_DOUBLE_EQ(items().y(), top + 80);
    const Point shoe = centre(categoryButton("shoe"));
    st.pointerDown(4, shoe.x, shoe.y);
    runtime->advanceFrames(1);
    st.pointerUp(4, shoe.x, shoe.y);
    wait(600);
    ASSERT_NE(items().getChildByName("shoe1"), nullptr);
    EXPECT_FALSE(items().following());
    EXPECT_DOUBLE_EQ(items().y(), top);
    st.pointerMove(1, p.x, p.y + 140);
    runtime->advanceFrames(1);
    EXPECT_DOUBLE_EQ(items().y(), top) << "the old list's finger drags nothing";
    st.pointerUp(1, p.x, p.y + 140);
    wait(1000);
    EXPECT_DOUBLE_EQ(items().y(), top);
}

// Going to the background lets go of every finger: the list comes back to its limit, and the
// rest of those touches (their moves and lifts after the return) does nothing.
TEST_F(Slider, GoingToTheBackgroundLetsGoOfEveryFinger) {
    auto& st = runtime->stage();
    Point p = centre(items().getChildByName("dress1"));
    p = {std::round(p.x), std::round(p.y)};
    const double top = items().y();
    st.pointerDown(4, 900, 700);
    st.pointerDown(1, p.x, p.y);
    runtime->advanceFrames(1);
    st.pointerMove(1, p.x, p.y + 100);
    runtime->advanceFrames(1);
    ASSERT_TRUE(items().following());
    st.deactivate();
    EXPECT_FALSE(items().following());
    EXPECT_FALSE(st.pointerIsDown());
    wait(1000);
    st.activate();
    EXPECT_DOUBLE_EQ(items().y(), top);
    const std::string chosen = Repository::globalElementClick;
    st.pointerMove(1, p.x, p.y + 200);
    runtime->advanceFrames(1);
    EXPECT_DOUBLE_EQ(items().y(), top) << "a released finger moves nothing";
    st.pointerUp(1, p.x, p.y + 200);
    st.pointerUp(4, 900, 700);
    runtime->advanceFrames(1);
    EXPECT_EQ(Repository::globalElementClick, chosen);
    // A new touch of the same finger works as ever.
    st.pointerDown(1, p.x, p.y);
    runtime->advanceFrames(1);
    EXPECT_TRUE(items().following());
    st.pointerUp(1, p.x, p.y);
    runtime->advanceFrames(1);
}

TEST_F(Slider, QuickSwipeFlingsOnByOneAndAHalfTimesTheLastInterval) {
    struct Case {
        double before;      // moved before the finger rests over two sampling ticks
        double swipe;       // moved in the last sampling interval before release
        double afterFling;  // where the fling alone takes it
        bool toBottom;      // overshot: comes back to the bottom limit, else stays
    };
    // The category list starts at its top limit, 231.
    const Case cases[] = {{-40, -60, 231 - 40 - 60 - 90, false}, {0, -300, 231 - 300 - 450, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.swipe);
        relaunch();
        ASSERT_DOUBLE_EQ(categories().y(), 231);
        const double bottom = 624 - categories().height();
        ASSERT_LT(bottom, -100);
        auto& st = runtime->stage();
        Point p = centre(categoryButton("castle"));
        p = {std::round(p.x), std::round(p.y)};
        st.pointerDown(0, p.x, p.y);
        for (int i = 1; i <= 2; ++i) {
            st.pointerMove(0, p.x, p.y + c.before * i / 2);
            runtime->advanceFrames(1);
        }
        // Resting past the ticks at 130 and 260 ms, then the swipe before the one at 390.
        wait(267);
        for (int i = 1; i <= 3; ++i) {
            st.pointerMove(0, p.x, p.y + c.before + c.swipe * i / 3);
            runtime->advanceFrames(1);
        }
        st.pointerUp(0, p.x, p.y + c.before + c.swipe);
        double released = categories().y();
        EXPECT_DOUBLE_EQ(released, 231 + c.before + c.swipe);
        EXPECT_EQ(slider().currentCategory(), "dress");  // a swipe is no tap
        wait(300);
        EXPECT_NEAR(categories().y(), c.afterFling, 1e-6);
        wait(550);
        EXPECT_NEAR(categories().y(), c.toBottom ? bottom : c.afterFling, 1e-6);
    }
}

TEST_F(Slider, FoldedListsTakeNoTouchesAndUnfoldingGivesThemBack) {
    auto* btn = slider().art()->child("sliderBtn");
    auto* main = slider().art()->child("mainSlider");
    auto* panel = slider().art()->child("subCategorySliderPannel");
    const double homeX = main->x(), homeY = main->y();
    Point shoe = centre(categoryButton("shoe"));
    Point dress2 = centre(items().getChildByName("dress2"));

    tapOn(btn);
    EXPECT_EQ(slider().foldState(), decorationSlider::Fold::inTransition);
    wait(100);
    tapOn(btn);  // ignored while moving
    wait(500);
    EXPECT_EQ(slider().foldState(), decorationSlider::Fold::close);
    EXPECT_DOUBLE_EQ(main->x(), homeX);
    EXPECT_DOUBLE_EQ(main->y(), -70);
    EXPECT_DOUBLE_EQ(panel->x(), homeX);
    EXPECT_DOUBLE_EQ(panel->y(), -70);
    EXPECT_DOUBLE_EQ(items().alpha(), 0);
    EXPECT_DOUBLE_EQ(categories().alpha(), 0);

    tapAt(shoe.x, shoe.y);
    tapAt(dress2.x, dress2.y);
    runtime->stage().pointerDown(0, dress2.x, dress2.y);
    runtime->advanceFrames(1);
    runtime->stage().pointerMove(0, dress2.x, dress2.y - 200);
    runtime->advanceFrames(2);
    runtime->stage().pointerUp(0, dress2.x, dress2.y - 200);
    wait(600);
    EXPECT_EQ(slider().currentCategory(), "dress");
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(shownItems()["dress"], std::set<std::string>{"dress1"});
    EXPECT_DOUBLE_EQ(items().y(), 231);

    tapOn(btn);
    EXPECT_EQ(slider().foldState(), decorationSlider::Fold::inTransition);
    wait(550);
    EXPECT_EQ(slider().foldState(), decorationSlider::Fold::open);
    EXPECT_DOUBLE_EQ(main->y(), homeY);
    EXPECT_DOUBLE_EQ(panel->x(), 187);
    EXPECT_DOUBLE_EQ(panel->y(), 421);
    EXPECT_DOUBLE_EQ(items().alpha(), 1);
    EXPECT_DOUBLE_EQ(categories().alpha(), 1);
    tapAt(shoe.x, shoe.y);
    wait(600);
    EXPECT_EQ(slider().currentCategory(), "shoe");
}

TEST_F(Slider, HiddenAndShownWholeKeepingItsState) {
    chooseCategory("pet");
    slider().makeSliderInvizible();
    EXPECT_FALSE(slider().visible());
    Point p = centre(categoryButton("shoe"));
    tapAt(p.x, p.y);
    wait(600);
    EXPECT_EQ(slider().currentCategory(), "pet");
    slider().makeSliderVizible();
    EXPECT_TRUE(slider().visible());
    EXPECT_EQ(entries().front()->name(), "clearCategory");
}

TEST_F(Slider, TheItemListShowsAndAnswersOnlyInsideItsPanel) {
    DisplayObject* panel = slider().art()->child("subCategorySliderPannel");
    ASSERT_NE(panel, nullptr);
    Rect window = panel->bounds();
    auto list = entries();
    ASSERT_GE(list.size(), 15u);
    // The last dress lies far below the panel: it is clipped, and a tap there reaches nothing of it.
    Rect last = list.back()->bounds();
    ASSERT_GT(last.y, window.bottom());
    Point c{last.x + last.w / 2, last.y + last.h / 2};
    DisplayObject* hit = runtime->stage().hitTarget(c.x, c.y);
    for (DisplayObject* o = hit; o; o = o->parent()) EXPECT_NE(o, &items()) << "a tap below the panel reached the list";
    // The first dress, inside the panel, still answers.
    Rect first = list.front()->bounds();
    ASSERT_TRUE(window.contains(first.x + first.w / 2, first.y + first.h / 2));
    bool inList = false;
    for (DisplayObject* o = runtime->stage().hitTarget(first.x + first.w / 2, first.y + first.h / 2); o; o = o->parent())
        inList |= o == &items();
    EXPECT_TRUE(inList);
}

// Scrolled either way, the category list shows and answers only inside its panel and below the
// fold button: no button sticks out above the panel, hides under the fold button or hangs below.
TEST_F(Slider, TheCategoryListShowsAndAnswersOnlyBelowTheFoldButtonInsideItsPanel) {
    auto inCategories = [&](Point p) {
        for (DisplayObject* o = runtime->stage().hitTarget(p.x, p.y); o; o = o->parent())
            if (o == &categories()) return true;
        return false;
    };
    DisplayObject* fold = slider().art()->child("sliderBtn");
    ASSERT_NE(fold, nullptr);
    // at rest the last buttons lie below the panel, out of reach on a tall screen
    Point tiara = centre(categoryButton("tiara"));
    ASSERT_GT(tiara.y, slider().art()->child("mainSlider")->bounds().bottom());
    EXPECT_FALSE(inCategories(tiara));
    EXPECT_TRUE(inCategories(centre(categoryButton("dress"))));
    // held up so that hair lies under the fold button: the button, not hair, takes the tap
    auto& st = runtime->stage();
    Point dress = centre(categoryButton("dress"));
    Point hair = centre(categoryButton("hair"));
    const double up = hair.y - centre(fold).y;
    st.pointerDown(0, dress.x, dress.y);
    runtime->advanceFrames(1);
    st.pointerMove(0, dress.x, dress.y - up);
    runtime->advanceFrames(2);
    hair = centre(categoryButton("hair"));
    ASSERT_TRUE(fold->bounds().contains(hair.x, hair.y));
    EXPECT_FALSE(inCategories(hair));
    st.pointerUp(0, dress.x, dress.y - up);
    wait(1000);
}

// A prize won shows a "new" mark on its tile until the child first chooses it; the items a fresh
// install starts with never do, and the marks keep across launches in a store of their own.
TEST_F(Slider, AWonItemIsMarkedNewUntilFirstChosen) {
    chooseCategory("hair");
    EXPECT_TRUE(markedNew().empty());
    // what the reward of a round does: one more hair unlocked
    DocumentClass::myCookieDecoration->saveData("hair", Repository::UNLOACKED_CATEGORIES[0].unloacked + 2);
    slider().updateSlider();
    EXPECT_EQ(markedNew(), (std::set<std::string>{"hair3", "hair4"}));
    // the progress store keeps exactly its keys, one count per category
    std::vector<std::string> categoryKeys;
    for (auto& c : Repository::UNLOACKED_CATEGORIES) categoryKeys.push_back(c.nume);
    std::sort(categoryKeys.begin(), categoryKeys.end());
    EXPECT_EQ(DocumentClass::myCookieDecoration->store()->keys(), categoryKeys);

    relaunch();
    chooseCategory("hair");
    EXPECT_EQ(markedNew(), (std::set<std::string>{"hair3", "hair4"}));
    tapEntry("hair4");
    EXPECT_EQ(markedNew(), std::set<std::string>{"hair3"});
    slider().updateSlider();
    EXPECT_EQ(markedNew(), std::set<std::string>{"hair3"});

    relaunch();
    chooseCategory("hair");
    EXPECT_EQ(markedNew(), std::set<std::string>{"hair3"});
}
