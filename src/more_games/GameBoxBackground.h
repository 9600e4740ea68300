#pragma once
// The grey card behind a game box: a filled rectangle with a thin darker outline.
#include "platform/core/Display.h"

class GameBoxBackground : public glimmer::Clip {
public:
    explicit GameBoxBackground(double width = 350, double height = 150);
};
