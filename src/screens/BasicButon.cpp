/*
 * Gives clips their button behaviour through listeners and passes store links to the link gate.
 * BasicButon::attach shares one Press among a button's listeners: arrival on the display hooks the
 * stage for pointer moves and lifted fingers, and leaving it unhooks them and undoes a press under
 * way. The other two attach methods wait for the clip's first showing before they add a click
 * listener. The more-games button tries its panel first and falls back to openStoreLink, which the
 * store icon uses directly; AppData::linkGate must be set before a click for its link to get
 * through.
 */
#include "screens/BasicButon.h"

#include <SDL.h>

#include <memory>

#include "data/AppData.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "platform/base/Trace.h"
#include "platform/core/Stage.h"
#include "platform/services/Url.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/Services.h"

using namespace glimmer;

namespace {

// The system hand, shown while a mouse hovers a button; nothing on devices without a mouse
// pointer (and headless, where there is no video).
void showHandPointer(bool hand) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetMouseFocus()) return;
    // Both cursors are created on the first call that gets this far and kept for later ones. If
    // creation failed, the null below leaves the pointer as it is.
    static SDL_Cursor* handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    static SDL_Cursor* arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_Cursor* c = hand ? handCursor : arrowCursor;
    if (c && SDL_GetCursor() != c) SDL_SetCursor(c);
}

// Walks up the parents from `o`. An object counts as within itself, and a null `o` gives false.
bool within(const DisplayObject* o, const DisplayObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The button's own listeners keep this state alive, while it refers to the button weakly, so the
// two don't hold each other in a cycle.
struct Press {
    std::weak_ptr<DisplayObject> button;
    double scaleX = 1, scaleY = 1;
    bool pressed = false;
    bool hovered = false;
    ListenerId stageMove = 0;
    ListenerId stageUp = 0;  // a finger lifted anywhere ends the press
    std::weak_ptr<DisplayObject> stageRef;

    // Can be called more than once: lifted finger, pointer out and removal may all end the same
    // press, and only the first restores the scale.
    void release() {
        auto b = button.lock();
        if (!b || !pressed) return;
        pressed = false;
        b->setScaleX(scaleX);
        b->setScaleY(scaleY);
    }
    void hover(bool on) {
        if (hovered == on) return;
        hovered = on;
        showHandPointer(on);
    }
    void enter(DisplayObject& b, const std::shared_ptr<Press>& self) {
        Stage* s = b.stage();
        // A non-zero stageMove means the stage is hooked already, so a second call adds no
        // duplicate listeners.
        if (!s || stageMove) return;
        stageRef = s->weak();
        std::weak_ptr<Press> w = self;
        stageMove = s->on(
            ev::PointerMove,
            [w](Event& e) {
                auto p = w.lock();
                auto btn = p ? p->button.lock() : nullptr;
                // The hand shows when the move's target is the button or something inside it; a
                // move over anything else brings the arrow back.
                if (btn) p->hover(within(e.targetObject(), btn.get()));
            },
            true, 0, b.weak());
        stageUp = s->on(
            ev::TouchUp,
            [w](Event&) {
                if (auto p = w.lock()) p->release();
            },
            true, 0, b.weak());
    }
    void leave() {
        // Once the stage listeners are gone no lifted finger is reported here, so the press and
        // the hand pointer are undone first.
        release();
        hover(false);
        if (auto s = stageRef.lock(); s && stageMove) {
            s->off(stageMove);
            s->off(stageUp);
        }
        stageMove = stageUp = 0;
    }
};

}  // namespace

void BasicButon::attach(Clip& button) {
    auto p = std::make_shared<Press>();
    p->button = button.weak();
    // The resting scale is read once, here, so attach while the button has its normal size. A
    // scale of 0.8 becomes 0.72 when pressed and returns to 0.8.
    p->scaleX = button.scaleX();
    p->scaleY = button.scaleY();
    auto owner = button.weak();
    button.on(
        ev::AddedToStage,
        [p](Event& e) {
            if (auto b = p->button.lock(); b && e.targetObject() == b.get()) p->enter(*b, p);
        },
        false, 0, owner);
    button.on(
        ev::RemovedFromStage,
        [p](Event& e) {
            if (auto b = p->button.lock(); b && e.targetObject() == b.get()) p->leave();
        },
        false, 0, owner);
    button.on(
        ev::TouchDown,
        [p](Event& e) {
            auto b = p->button.lock();
            // A second finger on a pressed button neither shrinks it again nor repeats the sound.
            if (!b || !b->onStage() || p->pressed) return;
            p->pressed = true;
            b->setScaleX(p->scaleX * PRESSED_SCALE);
            b->setScaleY(p->scaleY * PRESSED_SCALE);
            FxSound::PlaySound("butoninterfata", 1);
        },
        false, 0, owner);
    button.on(ev::PointerOut, [p](Event&) { p->release(); }, false, 0, owner);
    // A button already on the display has had its arrival event, so the stage is hooked now.
    if (button.onStage()) p->enter(button, p);
}

void openStoreLink(const std::string& url) {
    // Never straight out: an adult passes the gate first.
    if (!AppData::linkGate) {
        trace("no gate to open " + url);
        return;
    }
    AppData::linkGate->request(url);
}

namespace {
// Runs `start` once, when the clip first shows (now, if it is on the display already).
void whenFirstShown(Clip& clip, std::function<void()> start) {
    if (clip.onStage()) {
        start();
        return;
    }
    // The listener needs its own id to remove itself, but the id is known only after on() returns;
    // the shared cell carries it in. Zero marks the start as done.
    auto once = std::make_shared<ListenerId>(0);
    auto w = clip.weak();
    *once = clip.on(
        ev::AddedToStage,
        [w, once, start = std::move(start)](Event& e) {
            auto c = w.lock();
            if (!c || e.targetObject() != c.get() || !*once) return;
            c->off(*once);
            *once = 0;
            start();
        },
        false, 0, w);
}
}  // namespace

void moreGamesBtnnnn::attach(Clip& button, const ScreenFlowRef& flow) {
    BasicButon::attach(button);
    auto w = button.weak();
    whenFirstShown(button, [w, flow] {
        auto b = w.lock();
        if (!b) return;
        // The game state is taken at the first showing, not at the click, and is what the flow
        // gets back when the panel closes.
        GameState remembered = Repository::GAME_STATE;
        b->on(
            ev::Click,
            [w, flow, remembered](Event& e) {
                auto btn = w.lock();
                if (!btn) return;
                CrossPromotion* promo = AppData::myQuillon.get();
                Stage* stage = btn->stage();
                // showMoreGames comes last because it acts: it is tried only when the other
                // conditions hold, and its false leads to the store link.
                if (promo && promo->moreGames && promo->moreGames->isReady() && stage && promo->showMoreGames(stage)) {
                    if (auto f = flow.lock()) f->enterMoreGamesOverPreGame();
                    promo->moreGames->once(CrossPromotion::EVENT_CLOSE, w, [flow, remembered] {
                        if (auto f = flow.lock()) f->leaveMoreGamesOverPreGame(remembered);
                    });
                } else {
                    openStoreLink(STORE_SEARCH);
                }
            },
            false, 0, w);
    });
}

// Adds no press feedback; an icon that should shrink and sound needs BasicButon::attach as well.
void gotoMarketSymbol_315::attach(Clip& icon) {
    auto w = icon.weak();
    whenFirstShown(icon, [w] {
        if (auto c = w.lock())
            c->on(ev::Click, [](Event&) { openStoreLink(STORE_PAGE); }, false, 0, w);
    });
}
