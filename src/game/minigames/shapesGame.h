#pragma once
// Four pictures of catalogue items in a top row, their shadows in another order below: the
// child drags each picture onto its own shadow. A picture snaps in as soon as the finger enters
// the right shadow's drawn shape; there is no wrong answer.
#include <memory>
#include <vector>

#include "game/minigames/FingerFollow.h"
#include "game/minigames/miniGame.h"

class shapesGame : public miniGame {
public:
    static constexpr int elementsNumber = 4;

    shapesGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~shapesGame() override;

    // The level: item numbers of the pictures (top row order) and of the shadows (bottom row).
    const std::vector<int>& shapesArray() const { return shapesArray_; }
    const std::vector<int>& shadowArray() const { return shadowArray_; }
    int maxElements() const { return maxElements_; }

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    struct Picture {
        glimmer::ClipPtr clip;
        int item = 0;
        double ix = 0, iy = 0;  // home
        bool placed = false;
    };

    void generateLevel();
    void pressed(Picture& p, glimmer::Event& e);
    void follow();
    void stopFollowing();
    void sendHome(Picture& p);
    void place(Picture& p, glimmer::Clip& shadow);
    void finishPraise();

    int maxElements_ = 4;
    std::vector<int> shapesArray_;
    std::vector<int> shadowArray_;
    std::vector<glimmer::ClipPtr> objectsArray_;  // shadows, in layout order
    std::vector<Picture> pictures_;

    // The drag in progress: which picture, which finger, where that finger is.
    Picture* dragged_ = nullptr;
    FingerFollow finger_;
    double diffX_ = 0, diffY_ = 0;

    uint64_t myTimer_ = 0;
};
