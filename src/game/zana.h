#pragma once
// The fairy who keeps the child company through a round: poses of the hands and a talking
// mouth. She only shows; the games play the voices. She takes no touches.
#include "platform/core/Display.h"

class zana : public glimmer::Clip {
public:
    zana();
    ~zana() override;

    static constexpr double zanaX = 1200;
    static constexpr double zanaY = 410;
    // A happy or wrong pose returns to presenting after this long.
    static constexpr double returnMs = 2000;

    void zanaPrezent();
    void zanaHappy();
    void zanaWrong();
    void zanaTalk(double time);

    glimmer::Clip* maini() const;  // hands: 1-2 happy, 3 wrong, 4-5 presenting
    glimmer::Clip* gura() const;   // mouth: 1 still, 2 onward talking

private:
    void cancelReturns();
    glimmer::ClipPtr art_;
    uint64_t happyTimer = 0;
    uint64_t wrongTimer = 0;
    uint64_t myTimer = 0;
};
