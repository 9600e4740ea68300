#pragma once
// Events of the display tree: capture, target and bubble phases, listener priority,
// stopPropagation / stopImmediatePropagation / preventDefault. Listeners may name an owner;
// a listener whose owner is gone is never called again.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace glimmer {

class DisplayObject;
class EventDispatcher;

namespace ev {
inline constexpr const char* Click = "click";
inline constexpr const char* TouchDown = "touchDown";
inline constexpr const char* TouchUp = "touchUp";
inline constexpr const char* PointerMove = "pointerMove";
inline constexpr const char* PointerOut = "pointerOut";
inline constexpr const char* EnterFrame = "enterFrame";
inline constexpr const char* AddedToStage = "addedToStage";
inline constexpr const char* RemovedFromStage = "removedFromStage";
inline constexpr const char* KeyDown = "keyDown";
inline constexpr const char* Activate = "activate";
inline constexpr const char* Deactivate = "deactivate";
inline constexpr const char* Exit = "exit";
}  // namespace ev

// Key codes the game reacts to.
namespace key {
inline constexpr int Back = 1;   // Android BACK and Escape
inline constexpr int Other = 0;
}  // namespace key

// Whether a weak reference was ever bound to an object (an unset owner means "no owner").
inline bool ownerSet(const std::weak_ptr<void>& w) {
    const std::weak_ptr<void> none;
    return w.owner_before(none) || none.owner_before(w);
}

enum class Phase { None = 0, Capture = 1, Target = 2, Bubble = 3 };

struct Event {
    explicit Event(std::string t, bool bubbles = false, bool cancelable = false)
        : type(std::move(t)), bubbles(bubbles), cancelable(cancelable) {}

    std::string type;
    bool bubbles = false;
    bool cancelable = false;
    Phase phase = Phase::None;
    // Observed only for the duration of the dispatch; the dispatcher keeps both alive.
    EventDispatcher* target = nullptr;
    EventDispatcher* currentTarget = nullptr;

    // Pointer events: stage coordinates (logical units) and the finger.
    double stageX = 0, stageY = 0;
    int pointerId = 0;
    // Key events.
    int keyCode = 0;
    // Custom events carry what they need ("changeElement" carries a name).
    std::any data;

    void stopPropagation() { stopped = true; }
    void stopImmediatePropagation() { stopped = stoppedNow = true; }
    void preventDefault() { if (cancelable) prevented = true; }
    bool isDefaultPrevented() const { return prevented; }

    bool stopped = false;
    bool stoppedNow = false;
    bool prevented = false;

    DisplayObject* targetObject() const;
    DisplayObject* currentObject() const;
};

using Listener = std::function<void(Event&)>;
using ListenerId = uint64_t;

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    // Higher priority runs first; equal priorities in the order they were added.
    ListenerId on(const std::string& type, Listener fn, bool useCapture = false, int priority = 0,
                  std::weak_ptr<void> owner = {});
    // A listener that only lives while `owner` does.
    ListenerId onOwned(const std::string& type, std::weak_ptr<void> owner, Listener fn) {
        return on(type, std::move(fn), false, 0, std::move(owner));
    }
    void off(ListenerId id);
    void offType(const std::string& type);
    void offAll();
    bool hasListener(const std::string& type) const;
    size_t listenerCount() const;

    // Dispatch as the object's kind does: display objects walk the tree (capture, target,
    // bubble); a plain dispatcher delivers to itself alone.
    virtual bool dispatch(Event& e);
    // Dispatch to this object alone, as its target, whatever its kind (frame, stage and
    // added/removed notices). False when the default was prevented.
    bool dispatchHere(Event& e);

    // Runs the listeners of one phase, until one stops propagation at once.
    void invoke(Event& e, bool capturePhase);

protected:
    virtual void listenersChanged(const std::string& type) {}

private:
    struct Entry {
        ListenerId id;
        std::string type;
        Listener fn;
        bool capture;
        int priority;
        std::weak_ptr<void> owner;
        bool hasOwner;
        bool dead;
    };
    std::vector<std::shared_ptr<Entry>> listeners_;
};

}  // namespace glimmer
