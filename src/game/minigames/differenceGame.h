#pragma once
// Four pictures of one item in a row, one of them drawn with a difference: the child taps the
// odd one. The item comes from a deck shared by every difference game of the run.
#include <memory>
#include <vector>

#include "game/minigames/miniGame.h"

class differenceGame : public miniGame {
public:
    // Four pictures in the shapes columns, one of them odd.
    static constexpr double differencePozY = 384;
    static constexpr double differenceLockoutMs = 1500;
    static constexpr double differenceFinishMs = 1800;

    differenceGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~differenceGame() override;

    int shapeSelected() const { return shapeSelected_; }
    // Column of the odd picture, 1 to 4.
    int differencePoz() const { return differencePoz_; }
    // The pictures of columns 1 to 4.
    const std::vector<glimmer::ClipPtr>& pictures() const { return pictures_; }

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void wrongClick();
    void rightClick(glimmer::Clip& odd);

    int shapeSelected_ = 0;
    int differencePoz_ = 0;
    std::vector<glimmer::ClipPtr> pictures_;
    bool canPlayWrong_ = true;
    uint64_t myTimer_ = 0;
    uint64_t myTimeWrong_ = 0;
};
