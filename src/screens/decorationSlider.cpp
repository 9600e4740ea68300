/*
 * Runs the category list and the item list of the dress-up scene and turns taps into
 * CHANGE_ELEMENT or LOCKED_CLICKED events. The constructor replaces two groups of the art with
 * scrolling lists, then fills the item list for the first category. A tap on another category
 * empties the items, fades the list out and lists the new ones when the fade ends. emptyList has
 * to run before listCategory, which only adds. Folding and unfolding are chains of tweens guarded
 * by fold_, and touchY_ lets both lists tell a tap from a drag.
 */
#include "screens/decorationSlider.h"

#include <algorithm>
#include <cmath>

#include "data/newItemsStore.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/CustomSliderVertical.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"

using namespace glimmer;

namespace {
const char* const kTapSound = "butonchecklist";

// Points into the repository's own list; null means no such category.
const DecorationCategory* decorationCategory(const std::string& name) {
    for (auto& c : Repository::DECORATION_CATEGORIES)
        if (c.nume == name) return &c;
    return nullptr;
}

// Not const, because listCategory writes the number of items it finds into the entry.
UnlockedCategory* unlockedCategory(const std::string& name) {
    for (auto& c : Repository::UNLOACKED_CATEGORIES)
        if (c.nume == name) return &c;
    return nullptr;
}

void moveTo(DisplayObject* o, double x, double y, double seconds, std::function<void()> then = nullptr) {
    if (!o) {
        // With nothing to move, the follow-up still runs, at once, so a chain of steps doesn't
        // stop at a missing piece of art.
        if (then) then();
        return;
    }
    TweenProps p;
    p.x = x;
    p.y = y;
    p.onComplete = std::move(then);
    Runtime::get().tweens().to(o->self(), seconds, std::move(p));
}

// An item fitted inside its tile: its own picture, or a thumbnail where the item itself does not
// read small (a whole sky, a ground band, sparkles spread round the princess).
ClipPtr tileFor(const std::string& name) {
    auto& lib = Runtime::get().library();
    ClipPtr tile = lib.create("sliderTile");
    tile->setName(name);
    // the whole tile is the touch target, whatever its picture leaves transparent
    tile->setMouseChildren(false);
    const std::string thumb = "thumb_" + name;
    ClipPtr pic = lib.create(lib.has(thumb) ? thumb : name);
    const double w = pic->width(), h = pic->height();
    // The smaller ratio keeps the picture's proportions and fits both sides: one twice as wide as
    // high is bound by its width. A picture without size keeps its scale, which avoids a division
    // by zero.
    if (w > 0 && h > 0) pic->setScale(std::min(decorationSlider::tileFit / w, decorationSlider::tileFit / h));
    tile->addChild(pic);
    return tile;
}

// A badge in a tile's top corner (side -1 left, 1 right): it leaves the item in sight and takes
// no touch of its own.
ClipPtr badge(const std::string& symbol, const DisplayObject& tile, int side) {
    ClipPtr b = Runtime::get().library().create(symbol);
    b->setName(symbol);
    b->setMouseEnabled(false);
    b->setMouseChildren(false);
    // Reads the tile's position, so the tile must be placed before its badge is made.
    b->setPosition(tile.x() + side * decorationSlider::badgeOffset, tile.y() - decorationSlider::badgeOffset);
    return b;
}
}  // namespace

void decorationSlider::clipTo(DisplayObject& list, DisplayObject* panel, DisplayObject* above) {
    if (!panel) return;
    // Panel, upper neighbour and window are all measured in the art's units. With the panel's top
    // at 100 and the bottom of `above` at 140, the window starts at max(106, 146) = 146.
    Rect b = panel->bounds(art_.get());
    const double inset = 6;
    double top = b.y + inset;
    if (above) top = std::max(top, above->bounds(art_.get()).bottom() + inset);
    auto window = make<Shape>();
    window->beginFill(Color::rgb(0xFFFFFF)).drawRect(b.x + inset, top, b.w - 2 * inset, b.bottom() - inset - top).endFill();
    list.setMask(window);
}

decorationSlider::decorationSlider() {
    art_ = Runtime::get().library().create("decorationSliderArt");
    addChild(art_);
    itemPanel_ = art_->child("subCategorySliderPannel");
    mainPanel_ = art_->child("mainSlider");
    categories_ = adoptList("categoriesSlider");
    items_ = adoptList("subCategorySlider");
    // Both lists show and answer only inside their panels, however far they scroll; the category
    // list's window starts below the fold button, so no button ever hides under it.
    clipTo(*items_, itemPanel_);
    clipTo(*categories_, mainPanel_, art_->child("sliderBtn"));

    // The main panel's place is the home position: the item panel slides there to hide, and
    // unfolding brings both panels back to it.
    if (mainPanel_) homeX_ = mainPanel_->x(), homeY_ = mainPanel_->y();
    // Listeners on the slider's own art may hold `this`: the art goes with the slider.
    if (auto* btn = art_->child("sliderBtn"))
        btn->on(ev::Click, [this](Event&) {
            if (fold_ == Fold::open) fold();
            else if (fold_ == Fold::close) unfold();
        });
    categories_->on(ev::TouchDown, [this](Event&) { touchY_ = categories_->y(); });
    categories_->on(ev::TouchUp, [this](Event& e) { categoryTouchUp(e); });

    newItems_ = std::make_unique<newItemsStore>();
    emptyList();
    current_ = FIRST_CATEGORY;
    // An empty name matches no category, so every button starts on frame 1 before the current one
    // is marked.
    setButtons("");
    listCategory();
    fade(items_.get(), 1);
    items_->setY(Repository::sliderTopLimit);
    setButtons(current_);
}

decorationSlider::~decorationSlider() = default;

// The art's plain groups become scrolling lists in the same place, with the same children.
std::shared_ptr<CustomSliderVertical> decorationSlider::adoptList(const std::string& name) {
    auto list = make<CustomSliderVertical>();
    list->setName(name);
    DisplayObject* group = art_->child(name);
    if (!group) {
        // The caller gets a list even without the group, so categories_ and items_ are never null
        // after construction.
        trace("decorationSlider: the art has no " + name);
        art_->addChild(list);
        return list;
    }
    list->setPosition(group->x(), group->y());
    list->setScaleX(group->scaleX());
    list->setScaleY(group->scaleY());
    list->setAlpha(group->alpha());
    if (auto* g = dynamic_cast<Container*>(group))
        while (g->numChildren() > 0) list->addChild(g->removeChildAt(0));
    // The index is read before the group is removed, so the list takes over its exact depth in the
    // art.
    int at = art_->getChildIndex(group);
    art_->removeChild(group);
    art_->addChildAt(list, at);
    return list;
}

void decorationSlider::makeSliderInvizible() { setVisible(false); }
void decorationSlider::makeSliderVizible() { setVisible(true); }

// Lists the current category afresh, for example after its unlocked count changed, without moving
// the list.
void decorationSlider::updateSlider() {
    emptyList();
    listCategory();
}

void decorationSlider::setButtons(const std::string& chosen) {
    for (auto& c : Repository::DECORATION_CATEGORIES)
        if (auto* b = dynamic_cast<Clip*>(categories_->getChildByName(c.nume + "Btn")))
            b->gotoAndStop(c.nume == chosen ? 2 : 1);
}

void decorationSlider::fade(DisplayObject* o, double alpha, std::function<void()> then) {
    TweenProps p;
    p.alpha = alpha;
    p.onComplete = std::move(then);
    Runtime::get().tweens().to(o->self(), fadeSeconds, std::move(p));
}

// ---------------------------------------------------------------- categories

void decorationSlider::categoryTouchUp(Event& e) {
    double y = categories_->y();
    // The list's own movement since the touch decides: if it moved by tapTolerance or more, the
    // touch was a drag and chooses nothing.
    if (!(y > touchY_ - tapTolerance && y < touchY_ + tapTolerance)) return;
    DisplayObject* t = e.targetObject();
    // Only direct children of the list count as category buttons, so a touch on the bare list ends
    // here.
    if (!t || t->parent() != categories_.get()) return;
    const std::string& n = t->name();
    // "hairBtn" gives the category "hair"; a name that is only "Btn" is refused, since nothing
    // would be left.
    if (n.size() <= 3 || n.compare(n.size() - 3, 3, "Btn") != 0) return;
    std::string category = n.substr(0, n.size() - 3);
    if (!decorationCategory(category)) return;

    FxSound::PlaySound(kTapSound, 1);
    // The current category answers with the sound alone; its list is not built again.
    if (category == current_) return;
    emptyList();
    current_ = category;
    setButtons(category);
    // Tells fold() that the item list is empty and waiting for this fade.
    pendingList_ = true;
    // The tween may end after the slider is gone, so its callback holds it weakly.
    std::weak_ptr<DisplayObject> self = weak();
    fade(items_.get(), 0, [self] {
        auto s = std::static_pointer_cast<decorationSlider>(self.lock());
        if (!s) return;
        s->pendingList_ = false;
        // Emptied again because items may have been listed during the fade, by updateSlider or an
        // earlier category change; without this they would appear twice.
        s->emptyList();
        s->listCategory();
        s->fade(s->items_.get(), 1);
        // A finger still on the old list must not drag the new one away from its top.
        s->items_->letGo();
        s->items_->setY(Repository::sliderTopLimit);
    });
}

// ---------------------------------------------------------------- the item list

void decorationSlider::listCategory() {
    auto& lib = Runtime::get().library();
    ClipPtr fill = lib.create("sliderFill");
    fill->setName("sliderFill");
    // Added first, so it lies behind the entries and doesn't take their touches.
    items_->addChild(fill);

    double above = 0;  // heights of the entries placed so far
    int entries = 0;
    const DecorationCategory* cat = decorationCategory(current_);
    // A special category always has an item on show, so it gets no entry for taking it off.
    if (cat && !cat->special) {
        ClipPtr clear = lib.create("clearCategory");
        clear->setName("clearCategory");
        items_->addChild(clear);
        // Entries are placed by their middle, so half the height puts the top edge at 0.
        clear->setPosition(0, clear->height() / 2);
        listenEntry(*clear, [this] {
            FxSound::PlaySound(kTapSound, 1);
            // Item number 0 names no clip: the scene hides the category and shows nothing in its
            // place.
            choose(current_ + "0");
        });
        above += clear->height();
        ++entries;
    }

    UnlockedCategory* unlocked = unlockedCategory(current_);
    int unlockedCount = unlocked ? unlocked->unloacked : 0;
    // Items are found by asking the library for name after name, so numbering must have no gaps.
    // If "hair12" exists and "hair13" doesn't, the list ends and maxItems becomes 12.
    for (int n = 1;; ++n) {
        std::string name = current_ + std::to_string(n);
        if (!lib.has(name)) {
            if (unlocked) unlocked->maxItems = n - 1;
            break;
        }
        ClipPtr tile = tileFor(name);
        items_->addChild(tile);
        // With tileSize 100, distanceElements 10 and no clear entry, the tiles' middles lie at 50,
        // 160 and 270.
        tile->setPosition(0, above + tileSize / 2 + Repository::distanceElements * entries);
        above += tileSize;
        ++entries;

        if (n <= unlockedCount) {
            // The mark is kept under the item's name so that seen() can find it, and weakly
            // because the list owns it.
            if (newItems_ && newItems_->isNew(current_, n)) newMarks_[name] = items_->addChild(badge("newMark", *tile, -1))->weak();
            listenEntry(*tile, [this, name] {
                FxSound::PlaySound(kTapSound, 1);
                seen(name);
                choose(name);
            });
            continue;
        }
        // A locked tile only reports the tap; neither the chosen item nor the new marks change.
        items_->addChild(badge("lockMc", *tile, 1));
        listenEntry(*tile, [this] {
            FxSound::PlaySound(kTapSound, 1);
            Event e(LOCKED_CLICKED);
            dispatch(e);
        });
    }

    // The fill covers the whole list, so touches in the gaps drag it too.
    Rect all;
    for (auto& c : items_->children())
        if (c != fill) all = all.united(c->bounds(items_.get()));
    if (all.empty()) {
        fill->setVisible(false);
        return;
    }
    if (double fw = fill->width(); fw > 0) fill->setScaleX(all.w / fw);
    if (double fh = fill->height(); fh > 0) fill->setScaleY(all.h / fh);
    // The fill is placed by the middle of its top edge, unlike the entries.
    fill->setPosition(all.x + all.w / 2, all.y);
}

void decorationSlider::seen(const std::string& name) {
    // The store is told even when the item carries no mark in the list.
    if (newItems_) newItems_->chosen(name);
    auto it = newMarks_.find(name);
    if (it == newMarks_.end()) return;
    if (auto mark = it->second.lock()) mark->removeFromParent();
    newMarks_.erase(it);
}

void decorationSlider::choose(const std::string& name) {
    // Set before the event goes out, because decorationScreen reads the name from here and not
    // from the event's data.
    Repository::globalElementClick = name;
    Event e(CHANGE_ELEMENT);
    e.data = name;
    dispatch(e);
}

// The ids are kept with a weak reference to the entry so that emptyList can take the listeners off
// again. Without `onTap` only the touch position is recorded.
void decorationSlider::listenEntry(DisplayObject& entry, std::function<void()> onTap) {
    EntryListeners l;
    l.on = entry.weak();
    l.ids.push_back(entry.on(ev::TouchDown, [this](Event&) { touchY_ = items_->y(); }));
    if (onTap)
        l.ids.push_back(entry.on(ev::Click, [this, onTap = std::move(onTap)](Event&) {
            if (tapAccepted()) onTap();
        }));
    entryListeners_.push_back(std::move(l));
}

// Compares the list's height now with that at touch-down, so a click that ends a drag of
// tapTolerance or more is ignored.
bool decorationSlider::tapAccepted() const { return std::fabs(items_->y() - touchY_) < tapTolerance; }

void decorationSlider::emptyList() {
    // Listeners come off before the entries do, so an entry still held elsewhere can no longer
    // call into the slider.
    for (auto& l : entryListeners_)
        if (auto o = l.on.lock())
            for (auto id : l.ids) o->off(id);
    entryListeners_.clear();
    newMarks_.clear();
    items_->removeChildren();
}

// ---------------------------------------------------------------- folding

void decorationSlider::setListsTouchable(bool on) {
    for (auto* l : {categories_.get(), items_.get()}) {
        l->setMouseEnabled(on);
        l->setMouseChildren(on);
    }
}

void decorationSlider::fold() {
    // Set before anything moves: the fold button acts only on open or close, so taps during the
    // movement do nothing.
    fold_ = Fold::inTransition;
    setListsTouchable(false);
    // Untouchable lists may still follow a finger or a fling from before, so both are let go.
    items_->letGo();
    categories_->letGo();
    // A category still waiting for its fade is listed now, so it is there on unfolding.
    if (pendingList_) {
        pendingList_ = false;
        updateSlider();
        items_->setY(Repository::sliderTopLimit);
    }
    std::weak_ptr<DisplayObject> self = weak();
    fade(items_.get(), 0);
    // First the item panel slides home, to the main panel's place; only then do both panels move
    // to foldedY together. The state becomes close when the main panel arrives.
    moveTo(itemPanel_, homeX_, homeY_, fadeSeconds, [self] {
        auto s = std::static_pointer_cast<decorationSlider>(self.lock());
        if (!s) return;
        moveTo(s->itemPanel_, s->homeX_, foldedY, fadeSeconds);
        s->fade(s->categories_.get(), 0);
        moveTo(s->mainPanel_, s->homeX_, foldedY, fadeSeconds, [self] {
            if (auto t = std::static_pointer_cast<decorationSlider>(self.lock())) t->fold_ = Fold::close;
        });
    });
}

// Runs the folding backwards: both panels return home while the categories fade in, then the item
// panel slides out and the items appear. Only the end of that last slide sets the state to open.
void decorationSlider::unfold() {
    fold_ = Fold::inTransition;
    setListsTouchable(true);
    std::weak_ptr<DisplayObject> self = weak();
    moveTo(itemPanel_, homeX_, homeY_, fadeSeconds);
    fade(categories_.get(), 1);
    moveTo(mainPanel_, homeX_, homeY_, fadeSeconds, [self] {
        auto s = std::static_pointer_cast<decorationSlider>(self.lock());
        if (!s) return;
        s->fade(s->items_.get(), 1);
        moveTo(s->itemPanel_, panelOpenX, panelOpenY, fadeSeconds, [self] {
            if (auto t = std::static_pointer_cast<decorationSlider>(self.lock())) t->fold_ = Fold::open;
        });
    });
}
