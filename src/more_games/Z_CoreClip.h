#pragma once
// The module's base clip (the panel, the banner list, the interstitial and the connection
// monitor derive from it): the framework's listener records, kept apart from the framework's
// own clips, so clearing a module clip's children reaches only module clips.
#include "framework/CoreClip.h"

using Z_EventBase = vessa::EventBase;

class Z_CoreClip : public vessa::CoreClip {
protected:
    vessa::CoreClip* kin(glimmer::DisplayObject* child) const override { return dynamic_cast<Z_CoreClip*>(child); }
};
