#pragma once
// A vertical list that the child drags with a finger and flings. It follows the finger that
// grabbed it, whatever other fingers or a palm rest on the screen, without limits while touched; on release it flings on by 1.5 times the movement of the last sampling
// interval and then comes back to the nearer limit it overshot. A release already past a limit
// goes straight back to it.
#include <cstdint>

#include "platform/core/Display.h"

class CustomSliderVertical : public glimmer::Container {
public:
    static constexpr double centralDifference = 35;
    static constexpr double flingSeconds = 0.3;
    static constexpr double returnSeconds = 0.5;
    static constexpr double introSeconds = 1.0;
    static constexpr double samplingMs = 130;
    static constexpr double flingFactor = 1.5;

    CustomSliderVertical();
    ~CustomSliderVertical() override;

    // 231: the top of both lists.
    static double topLimit();
    // 820 - height - 231 + 35, from the list's own height at the last touch-down or arrival.
    double bottomLimit() const { return bottomLimit_; }
    // Recomputes the bottom limit from the current height.
    double computeBottomLimit();

    bool following() const { return following_; }
    // Lets go of its finger, and of a fling under way, without flinging: the list is laid out
    // anew under the finger.
    void letGo();
    double swipeStart() const { return swipeStart_; }

private:
    void added();
    void removed();
    void touchDown(glimmer::Event& e);
    void released();
    void follow();
    void startSampling();
    void stopSampling();
    void stopFollowing();
    void moveTo(double y, double seconds, bool thenReturn);
    void returnIfBeyond();
    // The grabbing finger's height in the parent's units.
    double fingerLocalY() const;

    double bottomLimit_ = 0;
    double swipeStart_ = 0;
    double grab_ = 0;  // the list's y minus the finger's y, while touched
    bool following_ = false;
    int finger_ = 0;
    double fingerX_ = 0, fingerY_ = 0;  // the grabbing finger, in stage units
    uint64_t sampler_ = 0;
    uint64_t move_ = 0;
    glimmer::ListenerId downListener_ = 0;
    glimmer::ListenerId frameListener_ = 0;
    glimmer::ListenerId upListener_ = 0;
    glimmer::ListenerId moveListener_ = 0;
    std::weak_ptr<glimmer::DisplayObject> upOn_;
};
