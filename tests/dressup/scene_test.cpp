// The dress-up scene: the default outfit and what a choice in the slider changes.
#include "DressupFixture.h"

using namespace testing_app;

class Scene : public DressupTest {};

TEST(GetName, DropsTheLastCharacterThenTheDigitsOneToNine) {
    struct Case {
        const char* name;
        const char* category;
    };
    // The last character goes whatever it is, then digits 1 to 9 go wherever they stand. "hair100"
    // becomes "hair10" and then "hair0", since a zero is kept. "princessBody" loses its y, and the
    // fixture's categoryOf, which strips all trailing digits, would differ on both.
    const Case cases[] = {{"hair1", "hair"},      {"hair10", "hair"}, {"pet16", "pet"},
                          {"shoe0", "shoe"},      {"skie12", "skie"}, {"tiara15", "tiara"},
                          {"hair100", "hair0"},   {"princessBody", "princessBod"},
                          {"h", ""},              {"", ""}};
    for (auto c : cases) EXPECT_EQ(publicMethods::getName(c.name), c.category) << c.name;
}

TEST_F(Scene, NewSceneShowsExactlyTheFirstItemOfEachSpecialCategory) {
    // The map has a key for every category even when nothing shows, so the comparison also catches
    // a stray item in an empty one. Names outside the categories are left out, hence the separate
    // check of the princess parts.
    auto shown = shownItems();
    const std::map<std::string, std::set<std::string>> expected = {
        {"hair", {"hair1"}}, {"dress", {"dress1"}}, {"shoe", {}},      {"pet", {}},
        {"ponie", {}},       {"magic", {}},         {"wand", {}},      {"castle", {}},
        {"ground", {"ground1"}}, {"skie", {"skie1"}}, {"tiara", {"tiara1"}}};
    EXPECT_EQ(shown, expected);
    // The holder's other art stays as it was.
    for (auto* part : {"princessBody", "princessArms"}) {
        auto* p = scene->myHolder->getChildByName(part);
        ASSERT_NE(p, nullptr) << part;
        EXPECT_TRUE(p->visible()) << part;
    }
    // The slider lies above everything in the scene.
    EXPECT_EQ(scene->childAt(scene->numChildren() - 1), scene->mySlider.get());
}

// Her arms lie in front of every hair and dress, behind what she holds or wears on her head.
TEST_F(Scene, HerArmsLieInFrontOfHairAndDressAndStayThroughEveryChoice) {
    // Saving a count does not relist what is open. Dress is the current category and tapping it
    // again would change nothing, so choosing hair first is what gets the dresses listed anew with
    // dress4 unlocked.
    DocumentClass::myCookieDecoration->saveData("hair", 15);
    DocumentClass::myCookieDecoration->saveData("dress", 15);
    auto& holder = *scene->myHolder;
    auto* arms = holder.getChildByName("princessArms");
    ASSERT_NE(arms, nullptr);
    // A higher child index is drawn further in front, so the arms' index is the dividing line for
    // the loop below.
    const int at = holder.getChildIndex(arms);
    for (auto& c : holder.children()) {
        const std::string cat = publicMethods::getName(c->name());
        const int i = holder.getChildIndex(c.get());
        if (cat == "hair" || cat == "dress" || cat == "shoe") {
            EXPECT_LT(i, at) << c->name();
        } else if (cat == "wand" || cat == "tiara" || cat == "magic") {
            EXPECT_GT(i, at) << c->name();
        }
    }
    chooseCategory("hair");
    tapEntry("hair8");
    chooseCategory("dress");
    tapEntry("dress4");
    EXPECT_TRUE(arms->visible());
    EXPECT_TRUE(holder.getChildByName("princessBody")->visible());
}

TEST_F(Scene, ItemOneOfASpecialCategoryShowsEvenWhenLocked) {
    DocumentClass::myCookieDecoration->saveData("hair", 0);
    // The old scene must leave the stage first, since addScene only replaces the fixture's pointer
    // and adds another scene on top. The new one is built with the count already at 0.
    scene->removeFromParent();
    addScene();
    EXPECT_EQ(shownItems()["hair"], std::set<std::string>{"hair1"});
}

TEST_F(Scene, Hair7ReplacesHair1) {
    // Must come before the category is chosen, because the locks are set when the list is built
    // and a locked hair7 would not be put on.
    DocumentClass::myCookieDecoration->saveData("hair", 15);
    chooseCategory("hair");
    tapEntry("hair7");
    EXPECT_EQ(shownItems()["hair"], std::set<std::string>{"hair7"});
    EXPECT_EQ(Repository::globalElementClick, "hair7");
}

TEST_F(Scene, PetClearEntryLeavesNoPetAndAPetAfterItShows) {
    chooseCategory("pet");
    tapEntry("pet2");
    EXPECT_EQ(shownItems()["pet"], std::set<std::string>{"pet2"});
    tapEntry("clearCategory");
    // The clear entry is reported as number 0 of its category, a name that matches no pet on show.
    EXPECT_EQ(Repository::globalElementClick, "pet0");
    EXPECT_TRUE(shownItems()["pet"].empty());
    tapEntry("pet1");
    EXPECT_EQ(shownItems()["pet"], std::set<std::string>{"pet1"});
}

TEST_F(Scene, AChoiceNeverTouchesAnotherCategory) {
    // Something on show in every category first, so that a stray hide would be seen.
    for (auto& c : Repository::DECORATION_CATEGORIES) {
        // Every category ends this loop showing its item 1, the special ones included, so the
        // second loop always has something to lose.
        chooseCategory(c.nume);
        tapEntry(c.nume + "1");
    }
    for (auto& c : Repository::DECORATION_CATEGORIES) {
        // Taken anew on each round, because earlier rounds have already changed their own
        // categories. For hair, only hair1 may turn into hair2 while the other ten sets stay
        // equal.
        auto before = shownItems();
        chooseCategory(c.nume);
        tapEntry(c.nume + "2");
        auto after = shownItems();
        EXPECT_EQ(after[c.nume], std::set<std::string>{c.nume + "2"});
        for (auto& [cat, items] : before) {
            if (cat != c.nume) {
                EXPECT_EQ(after[cat], items) << "choosing " << c.nume << "2 changed " << cat;
            }
        }
        // Special categories have no clear entry. For the others the same snapshot still serves,
        // since the choice just made may have changed only this category.
        if (!c.special) {
            tapEntry("clearCategory");
            auto cleared = shownItems();
            EXPECT_TRUE(cleared[c.nume].empty()) << c.nume;
            for (auto& [cat, items] : before) {
                if (cat != c.nume) {
                    EXPECT_EQ(cleared[cat], items) << "clearing " << c.nume << " changed " << cat;
                }
            }
        }
    }
}

TEST_F(Scene, LockedItemChangesNothingAndIsPassedOnToTheParent) {
    int hints = 0;
    auto parent = make<Container>();
    // Listens on the parent and not on the scene, so a count here proves that the event travelled
    // up from the slider through the scene.
    parent->on(decorationScreen::LOCKED_CLICK_DECORATION, [&](Event&) { ++hints; });
    // The scene moves under the new parent, so a tap is still found by the stage's hit test but
    // passes through one more container on its way up.
    scene->removeFromParent();
    parent->addChild(scene);
    runtime->stage().addChild(parent);
    wait(1100);  // back on the display, the lists scroll in again

    auto before = shownItems();
    DisplayObject* dress3 = items().getChildByName("dress3");
    ASSERT_NE(dress3, nullptr);
    ASSERT_TRUE(lockedAt(dress3));
    tapOn(dress3);
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(shownItems(), before);
    // A locked tap still plays the click sound, exactly once.
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"butonchecklist"});
    // The whole tile answers, its lock badge in the corner as much as the far corner.
    for (DisplayObject* l : locks())
        if (lockedAt(dress3) && l->x() == dress3->x() + decorationSlider::badgeOffset && l->y() == dress3->y() - decorationSlider::badgeOffset)
            tapOn(l);
    // Locks all share one name, so the loop picks the badge by its offset from the tile. One match
    // adds one hint.
    EXPECT_EQ(hints, 2);
    Rect b = dress3->bounds();
    // The lower left corner, opposite the badge. A third hint shows that the whole square answers
    // and not just the drawn dress.
    tapAt(b.x + 6, b.bottom() - 6);
    EXPECT_EQ(hints, 3);
    EXPECT_EQ(shownItems(), before);
}
