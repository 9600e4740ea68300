#pragma once
// The framework's base clip: it keeps a record of the listeners registered through it, on
// itself or (enlistEvent) on other objects, so that all of them can be removed at once.
//
//   auto id = clip->addEventListener("clicked", [](glimmer::Event&) { ... });
//   clip->enlistEvent(stagePtr, glimmer::ev::TouchUp, stage->on(glimmer::ev::TouchUp, fn), false);
//   clip->destroy();        // every recorded listener is gone, and the clip has left its parent
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/TweenEngine.h"
#include "platform/core/Display.h"

namespace vessa {

// An event carrying one value besides its type; the value is also the event's data.
struct SpecialEvent : glimmer::Event {
    SpecialEvent(std::string type, std::any parameter, bool bubbles = false, bool cancelable = false);
    SpecialEvent clone() const { return *this; }
    std::any parameter;
    // The parameter of an event that is a SpecialEvent, or null.
    static const std::any* parameterOf(const glimmer::Event& e);
};

struct EventBase {
    std::weak_ptr<glimmer::DisplayObject> target;
    std::string type;
    glimmer::ListenerId listener = 0;
    bool useCapture = false;
    int priority = 0;
    bool useWeakReference = false;
};

class ICoreClip {
public:
    virtual ~ICoreClip() = default;
    virtual void setTouch(bool on) = 0;
    virtual void fireEvent(const std::string& name) = 0;
    virtual void fireEvent(const std::string& name, const Params& parameters) = 0;
    virtual glimmer::ListenerId attachEvent(const std::string& name, glimmer::Listener fun) = 0;
    virtual void removeEvent(const std::string& name, glimmer::ListenerId fun) = 0;
};

class CoreClip : public glimmer::Clip, public ICoreClip {
public:
    ~CoreClip() override;

    // Registers on the clip itself, recorded with all six fields.
    glimmer::ListenerId addEventListener(const std::string& type, glimmer::Listener listener, bool useCapture = false,
                                         int priority = 0, bool useWeakReference = false);
    // Unregisters and drops the first record of that type, listener and phase.
    void removeEventListener(const std::string& type, glimmer::ListenerId listener, bool useCapture = false);

    // Records a listener the owner registered on another object (it registers nothing).
    void enlistEvent(const std::shared_ptr<glimmer::DisplayObject>& target, const std::string& type,
                     glimmer::ListenerId listener, bool useCapture = false, int priority = 0,
                     bool useWeakReference = false);
    // Registers on `target` for this clip's life and records it.
    glimmer::ListenerId listenTo(const std::shared_ptr<glimmer::DisplayObject>& target, const std::string& type,
                                 glimmer::Listener listener, bool useCapture = false, int priority = 0);

    void removeAllEventListeners();
    void clearChildrenEvents();
    void clearChildren();
    virtual void destroy();

    void setTouch(bool on) override;
    void fireEvent(const std::string& name) override;
    void fireEvent(const std::string& name, const Params& parameters) override;
    glimmer::ListenerId attachEvent(const std::string& name, glimmer::Listener fun) override;
    void removeEvent(const std::string& name, glimmer::ListenerId fun) override;

    std::vector<EventBase> eventList;

protected:
    // The children whose records clearChildrenEvents removes: clips of this family.
    virtual CoreClip* kin(glimmer::DisplayObject* child) const { return dynamic_cast<CoreClip*>(child); }
};

using CoreClipPtr = std::shared_ptr<CoreClip>;

// Numbers in trace lines, written as short as they read back ("2.4", "1920").
std::string num(double v);

}  // namespace vessa
