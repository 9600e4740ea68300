/*
 * Runs each screen switch as a chain of callbacks spread over frames: loadScreen() queues a
 * request, startSwitch() builds the screen and unloads the old one, loadNew() destroys the old one
 * and loads the new, and finish() announces the end and frees the queue. A switch must reach
 * finish(), or later requests go on waiting. The screen hooks called here run through guarded(),
 * so an exception in one is traced and the chain continues. The base manager's event and container
 * methods only trace; ScreenManager supplies working ones on its root clip and pillar.
 */
#include "framework/ScreenManager.h"

#include <exception>
#include <stdexcept>

#include "framework/Core.h"
#include "framework/Structure.h"
#include "platform/base/Trace.h"
#include "platform/core/Runtime.h"

namespace vessa {

namespace {
// A screen's hook that fails is traced and the switch goes on: no failure crosses a frame.
template <class F>
bool guarded(const std::string& where, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        glimmer::trace("Error @ " + where + ": " + e.what());
    } catch (...) {
        glimmer::trace("Error @ " + where + ": unknown error");
    }
    return false;
}
}  // namespace

// ------------------------------------------------------------------ CoreScreen

CoreScreen::CoreScreen(BaseScreenManager& manager) : _manager(&manager) {}

void CoreScreen::resetScreen() { glimmer::trace("~~~ OVERRIDE ME ~~~ " + _name); }

void CoreScreen::load(std::function<void()> callback, const std::any& param) {
    loadCallback_ = std::move(callback);
    guarded("screen load", [&] { onLoad(param); });
    waitFrames(true);
}

void CoreScreen::unload(std::function<void()> callback, const std::any& param) {
    unloadCallback_ = std::move(callback);
    guarded("screen unload", [&] { onUnload(param); });
    waitFrames(false);
}

void CoreScreen::waitFrames(bool loading) {
    // Only one wait exists per screen: starting an unload drops the check of a load still under
    // way.
    if (wait_) off(wait_);
    // Registered now, first checked on the next frame: never finished within the call.
    wait_ = on(glimmer::ev::EnterFrame, [this, loading](glimmer::Event&) {
        // The callback may release the last owner of this screen, as loadNew() can with the old
        // one, so it is held until the finish hook has run.
        auto keep = shared_from_this();
        bool animating = false;
        // A check that throws leaves animating false, so the wait ends instead of holding up the
        // switch.
        guarded("screen check", [&] { animating = loading ? isLoadAnimating() : isUnloadAnimating(); });
        if (animating) return;
        // The listener and the stored callback are cleared before the call, so the callback may
        // start another load or unload on this screen.
        off(wait_);
        wait_ = 0;
        auto cb = std::move(loading ? loadCallback_ : unloadCallback_);
        // For an old screen this leads into loadNew(), so its destroy() and the new screen's
        // onLoad() run before its own onUnloadFinish().
        if (cb) cb();
        guarded("screen finish", [&] { loading ? onLoadFinish() : onUnloadFinish(); });
    });
}

// ------------------------------------------------------------------ BaseScreenManager

BaseScreenManager::BaseScreenManager() = default;
BaseScreenManager::~BaseScreenManager() = default;

void BaseScreenManager::loadScreen(const ScreenClass& screenName, std::any param) {
    std::weak_ptr<int> alive = life_;
    stacker.stackFunction(
        [this, alive, screenName](Stacker&, const Params& p) {
            if (alive.expired()) return;
            startSwitch(screenName, p.empty() ? std::any() : p.front());
        },
        Params{std::move(param)});
}

void BaseScreenManager::startSwitch(const ScreenClass& c, const std::any& param) {
    screenToLoad = c;
    loadScreenParameter = param;
    glimmer::trace("\n******* Initialize loading screen: " + c.name + " *******\n ");
    lastScreen = currentScreen;
    currentScreen.reset();
    std::shared_ptr<CoreScreen> built;
    // An empty maker and a null result are turned into exceptions, so these build failures are
    // traced like a throwing constructor and leave built null.
    guarded("load screen", [&] {
        if (!c.make) throw std::runtime_error("no way to build " + c.name);
        built = c.make(*this);
        if (!built) throw std::runtime_error(c.name + " built nothing");
    });
    if (!built) {
        // Nothing new to show: the old screen stays, and the queue moves on next frame.
        currentScreen = lastScreen;
        lastScreen.reset();
        std::weak_ptr<int> alive = life_;
        // Ending the request inside this call would start the next one nested within it.
        glimmer::Runtime::get().scheduler().after(0, life_, [this, alive] {
            if (!alive.expired()) finish();
        });
        return;
    }
    currentScreen = built;
    // A failure here is only traced, and the screen is still loaded, perhaps half prepared.
    guarded("load screen", [&] {
        built->create(*this);
        built->onPreload(param);
    });
    refreshClips();
    if (!lastScreen) {
        loadNew();
        return;
    }
    std::weak_ptr<int> alive = life_;
    lastScreen->unload(
        [this, alive] {
            if (!alive.expired()) unloadDone();
        },
        std::any());
}

void BaseScreenManager::unloadDone() { loadNew(); }

void BaseScreenManager::loadNew() {
    // With CLEAR_LAST_SCREEN off, the old screen stays undestroyed in lastScreen until the next
    // switch overwrites it.
    if (CLEAR_LAST_SCREEN && lastScreen) {
        auto old = std::move(lastScreen);
        lastScreen.reset();
        guarded("screen destroy", [&] { old->destroy(); });
    }
    if (!currentScreen) {
        finish();
        return;
    }
    std::weak_ptr<int> alive = life_;
    currentScreen->load(
        [this, alive] {
            if (!alive.expired()) finish();
        },
        loadScreenParameter);
}

void BaseScreenManager::finish() {
    glimmer::trace("\n******* Finished loading screen *******\n");
    // Announced while the queue is still held: a listener that calls loadScreen() only appends its
    // request, and endProgress() then starts whichever request is first in line.
    dispatchEvent(FINISHED_LOAD_SCREEN);
    // Memory is released as owners let go; there is no collection to give a chance to.
    stacker.endProgress();
}

void BaseScreenManager::dispatchEvent(const std::string&) { glimmer::trace("OVERRIDE"); }
void BaseScreenManager::dispatchEvent(const std::string&, const Params&) { glimmer::trace("OVERRIDE"); }
// NOLINTNEXTLINE(performance-unnecessary-value-param): the managers that override it keep the listener
glimmer::ListenerId BaseScreenManager::addEventListener(const std::string&, glimmer::Listener) {
    glimmer::trace("OVERRIDE");
    return 0;
}
void BaseScreenManager::removeEventListener(const std::string&, glimmer::ListenerId) { glimmer::trace("OVERRIDE"); }
void BaseScreenManager::createContainers() { glimmer::trace("TO override! #screenmanager createContainers"); }
void BaseScreenManager::refreshClips() { glimmer::trace("Must override, refresh triggered"); }

// ------------------------------------------------------------------ ScreenManager

ScreenManager::ScreenManager(Structure& s) : structure(&s), pillar(s.pillar) {
    // The root clip must exist before createContainers() adds to it. Called from a constructor,
    // that virtual call runs this class's version even when a subclass overrides it.
    _avatar = s.createCoreClip();
    createContainers();
    if (auto p = pillar.lock()) p->addChild(_avatar);
}

void ScreenManager::setAvatar(const CoreClipPtr&) {
    glimmer::trace("Cannot change avatar @ [object ScreenManager]");
    Core::printStackTrace();
}

void ScreenManager::createContainers() {
    screenContainer = structure->createCoreClip();
    overContainer = structure->createCoreClip();
    _avatar->addChild(screenContainer);
    _avatar->addChild(overContainer);
}

void ScreenManager::addChild(const glimmer::DisplayPtr& display) { _avatar->addChild(display); }

void ScreenManager::addChildAt(const glimmer::DisplayPtr& display, int position) {
    _avatar->addChildAt(display, position);
}

void ScreenManager::dispatchEvent(const std::string& event) { _avatar->fireEvent(event, Params{}); }

void ScreenManager::dispatchEvent(const std::string& event, const Params& params) { _avatar->fireEvent(event, params); }

glimmer::ListenerId ScreenManager::addEventListener(const std::string& event, glimmer::Listener fun) {
    return _avatar->attachEvent(event, std::move(fun));
}

void ScreenManager::removeEventListener(const std::string& event, glimmer::ListenerId fun) {
    _avatar->removeEvent(event, fun);
}

void ScreenManager::refreshClips() {
    if (auto p = pillar.lock()) p->invalidate();
}

}  // namespace vessa
