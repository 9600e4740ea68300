/*
 * Keeps each dispatcher's listeners sorted by priority and runs those matching an event's type and
 * phase. Dispatch works on a snapshot of shared entries, so handlers may add or remove listeners
 * meanwhile; a dead flag on the entry tells a running dispatch that it was removed. Additions and
 * removals end in listenersChanged, through which subclasses react.
 */
#include "platform/core/Events.h"

#include <algorithm>

#include "platform/core/Display.h"

namespace glimmer {

namespace {
ListenerId g_nextListener = 1;
}

// Null when the target is unset or is a dispatcher outside the display tree.
DisplayObject* Event::targetObject() const { return dynamic_cast<DisplayObject*>(target); }
DisplayObject* Event::currentObject() const { return dynamic_cast<DisplayObject*>(currentTarget); }

EventDispatcher::~EventDispatcher() = default;

ListenerId EventDispatcher::on(const std::string& type, Listener fn, bool useCapture, int priority,
                               std::weak_ptr<void> owner) {
    // Remembered separately, because an expired owner and one never given both lock to null. It
    // must be read before `owner` is moved away.
    bool hasOwner = ownerSet(owner);
    auto e = std::make_shared<Entry>(Entry{g_nextListener++, type, std::move(fn), useCapture, priority,
                                           std::move(owner), hasOwner, false});
    // Stable: after every listener of the same or higher priority.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const std::shared_ptr<Entry>& x) { return x->priority < priority; });
    // With priorities 5, 0 present, a new 3 lands between them and a new 0 at the end.
    listeners_.insert(it, e);
    listenersChanged(type);
    return e->id;
}

void EventDispatcher::off(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->dead = true;
            // Copied because erasing may destroy the entry that holds the string.
            std::string type = (*it)->type;
            listeners_.erase(it);
            listenersChanged(type);
            return;
        }
    }
}

void EventDispatcher::offType(const std::string& type) {
    for (auto& e : listeners_)
        if (e->type == type) e->dead = true;
    std::erase_if(listeners_, [&](const std::shared_ptr<Entry>& e) { return e->type == type; });
    listenersChanged(type);
}

void EventDispatcher::offAll() {
    std::vector<std::string> types;
    for (auto& e : listeners_) {
        e->dead = true;
        types.push_back(e->type);
    }
    listeners_.clear();
    // Called after the list is empty, so the hook sees the final state; a type with several
    // listeners is reported several times.
    for (auto& t : types) listenersChanged(t);
}

bool EventDispatcher::hasListener(const std::string& type) const {
    for (auto& e : listeners_)
        if (e->type == type && !(e->hasOwner && e->owner.expired())) return true;
    return false;
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto& e : listeners_)
        if (!(e->hasOwner && e->owner.expired())) ++n;
    return n;
}

void EventDispatcher::invoke(Event& e, bool capturePhase) {
    // Listeners added during the dispatch wait for the next one; removed ones are not called.
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.reserve(listeners_.size());
    for (auto& l : listeners_)
        if (l->type == e.type && l->capture == capturePhase) snapshot.push_back(l);
    e.currentTarget = this;
    for (auto& l : snapshot) {
        if (l->dead) continue;
        if (l->hasOwner) {
            // Keeps the owner alive until its listener returns.
            auto keep = l->owner.lock();
            if (!keep) {
                // Listeners of dead owners are dropped lazily, here; until then the counting
                // methods ignore them.
                off(l->id);
                continue;
            }
            l->fn(e);
        } else {
            l->fn(e);
        }
        // Only an immediate stop ends this loop; stopPropagation lets the object's remaining
        // listeners run.
        if (e.stoppedNow) break;
    }
}

bool EventDispatcher::dispatch(Event& e) { return dispatchHere(e); }

bool EventDispatcher::dispatchHere(Event& e) {
    e.target = this;
    e.phase = Phase::Target;
    // Capture listeners are not called, even on the target itself.
    invoke(e, false);
    return !e.prevented;
}

}  // namespace glimmer
