/*
 * Pairs each listener registered through a clip with a record in eventList, so that
 * removeAllEventListeners can undo them together. addEventListener and listenTo register and
 * record, while enlistEvent only records a listener made elsewhere. destroy clears the clip's
 * records and those of its direct children, then leaves the parent. Events with parameters travel
 * as a SpecialEvent.
 */
#include "framework/CoreClip.h"

#include <charconv>
#include <exception>

#include "platform/base/Trace.h"

namespace vessa {

SpecialEvent::SpecialEvent(std::string type, std::any p, bool bubbles, bool cancelable)
    : glimmer::Event(std::move(type), bubbles, cancelable), parameter(std::move(p)) {
    // The value is copied into the base event's data, where parameterOf finds it without a cast.
    data = parameter;
}

const std::any* SpecialEvent::parameterOf(const glimmer::Event& e) { return e.data.has_value() ? &e.data : nullptr; }

CoreClip::~CoreClip() = default;

glimmer::ListenerId CoreClip::addEventListener(const std::string& type, glimmer::Listener listener, bool useCapture,
                                               int priority, bool useWeakReference) {
    // On itself: the listener lives in this clip's own dispatcher, so it dies with the clip.
    auto id = on(type, std::move(listener), useCapture, priority);
    // weak_from_this is empty if no shared_ptr owns the clip yet, as in a constructor;
    // removeAllEventListeners treats such a record as the clip's own.
    eventList.push_back(EventBase{weak_from_this(), type, id, useCapture, priority, useWeakReference});
    return id;
}

void CoreClip::removeEventListener(const std::string& type, glimmer::ListenerId listener, bool useCapture) {
    off(listener);
    for (auto it = eventList.begin(); it != eventList.end(); ++it) {
        // The phase must match the one used at registration: a capture listener removed with the
        // default false is unregistered, but its record stays.
        if (it->type == type && it->listener == listener && it->useCapture == useCapture) {
            eventList.erase(it);
            break;
        }
    }
}

void CoreClip::enlistEvent(const std::shared_ptr<glimmer::DisplayObject>& target, const std::string& type,
                           glimmer::ListenerId listener, bool useCapture, int priority, bool useWeakReference) {
    eventList.push_back(EventBase{target, type, listener, useCapture, priority, useWeakReference});
}

glimmer::ListenerId CoreClip::listenTo(const std::shared_ptr<glimmer::DisplayObject>& target, const std::string& type,
                                       glimmer::Listener listener, bool useCapture, int priority) {
    if (!target) return 0;
    // The clip's weak pointer goes along as the listener's owner, so the target does not keep the
    // clip alive. A null target returned 0 above and left no record.
    auto id = target->on(type, std::move(listener), useCapture, priority, weak_from_this());
    enlistEvent(target, type, id, useCapture, priority, true);
    return id;
}

void CoreClip::removeAllEventListeners() {
    // The records are moved out first, so the loop is not disturbed if eventList changes while
    // listeners are being released.
    auto records = std::move(eventList);
    eventList.clear();
    for (auto& r : records) {
        try {
            // Recorded before the clip had an owner: the listener is on the clip itself.
            if (!glimmer::ownerSet(r.target)) off(r.listener);
            // A target already gone took its listeners with it.
            else if (auto t = r.target.lock()) t->off(r.listener);
        } catch (const std::exception& e) {
            glimmer::trace(std::string("Ignore this error:") + e.what());
        } catch (...) {
            glimmer::trace("Ignore this error:unknown");
        }
    }
}

// Reaches direct children only, and of those only the ones kin accepts; grandchildren keep their
// listeners.
void CoreClip::clearChildrenEvents() {
    auto kids = children();
    for (auto& k : kids)
        if (auto* c = kin(k.get())) c->removeAllEventListeners();
}

void CoreClip::clearChildren() {
    clearChildrenEvents();
    removeChildren();
}

void CoreClip::destroy() {
    // Leaving the parent may release the last other owner, so this reference keeps the clip alive
    // until the method returns.
    auto keep = shared_from_this();
    removeAllEventListeners();
    clearChildrenEvents();
    removeFromParent();
}

void CoreClip::setTouch(bool on) {
    setMouseEnabled(on);
    setMouseChildren(on);
}

void CoreClip::fireEvent(const std::string& name) {
    glimmer::Event e(name);
    dispatch(e);
}

void CoreClip::fireEvent(const std::string& name, const Params& parameters) {
    // The parameters are stored as a Params value, so a listener must any_cast to Params to read
    // them.
    SpecialEvent e(name, parameters);
    dispatch(e);
}

glimmer::ListenerId CoreClip::attachEvent(const std::string& name, glimmer::Listener fun) {
    return addEventListener(name, std::move(fun));
}

// Uses the default phase, which matches what attachEvent registered; a capture listener needs
// removeEventListener with true.
void CoreClip::removeEvent(const std::string& name, glimmer::ListenerId fun) { removeEventListener(name, fun); }

std::string num(double v) {
    char buf[64];
    // The shortest form of a double is far below 64 characters, so the error code needs no check.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace vessa
