#pragma once
// The panel's grid of game boxes, four to a row, installed games last, scrolled by dragging.
// A drag scrolls more than the finger moved, the more so the faster it moves; once a press
// has moved more than 2 units in one frame it is a slide, and lifting the finger then opens
// no box. The content's y stays between topY and 0.
//
//   list->put(i, box);                  // every entry at its document position
//   double used = list->init(903, h);   // sorted, laid out and masked; the height it takes
#include <memory>
#include <vector>

#include "more_games/Z_Animator.h"
#include "more_games/Z_CoreClip.h"

class GameBox;

class Z_SlideList : public Z_CoreClip {
public:
    static constexpr int columns = 4;
    static constexpr double spacingY = 30;
    // The mask is this much shorter than the list, 10 units off each edge.
    static constexpr double maskInset = 20;

    Z_SlideList();

    void put(std::size_t position, std::shared_ptr<GameBox> box);
    // Returns the height used: at most `h`, the content's when it is shorter.
    double init(double w, double h);

    std::vector<std::shared_ptr<GameBox>> gameList;
    glimmer::ClipPtr container;
    std::shared_ptr<glimmer::Shape> masking;
    std::shared_ptr<glimmer::Shape> background;
    double $width = 0, $height = 0;
    double max_y = 0;
    double topY = 0, botY = 0;
    bool sliding = false;

private:
    void pressed();
    void step();
    void released();
    double pointerY() const;

    double lastY_ = 0;
    bool down_ = false;
    std::shared_ptr<Z_AnimationObject> tween_;
    glimmer::ListenerId frame_ = 0, up_ = 0;
    std::weak_ptr<glimmer::DisplayObject> upOn_;
};
