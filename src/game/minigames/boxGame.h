#pragma once
// Sorting into boxes: three boxes, each marked with a shape; fifteen pieces, five of each
// shape, wait in a queue and five of them sit in a row. A box opens while the held piece is
// over it; a right drop boxes the piece and the next one of the queue takes its place.
#include <memory>
#include <vector>

#include "game/minigames/FingerFollow.h"
#include "game/minigames/miniGame.h"

class boxGame : public miniGame {
public:
    // Three boxes, five pieces of each box's shape, five pieces shown at a time.
    static constexpr double boxPositionX[3] = {257, 530, 807};
    static constexpr double boxPositionY = 620;
    static constexpr int randomElementsNr = 5;
    static constexpr double pozXBox[5] = {214, 382, 550, 718, 886};
    static constexpr double pozYBox = 339;
    static constexpr double dragLimitX[2] = {50, 1037};
    static constexpr double dragLimitY[2] = {50, 680};
    static constexpr double boxLabelScale = 0.35;
    static constexpr double boxPieceScale = 0.7;
    static constexpr double boxPieceGrowSeconds = 0.5;

    boxGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~boxGame() override;

    struct Piece {
        glimmer::ClipPtr clip;
        int symbolName = 0;  // the shape number
        int position = -1;   // the slot 0..4 it occupies
        double ix = 0, iy = 0;
        bool armed = true;
    };

    const std::vector<int>& myShapesArray() const { return myShapesArray_; }
    // The queue of fifteen pieces, in the order they come on.
    const std::vector<Piece>& myElementsArray() const { return myElementsArray_; }
    // Box 1, 2 or 3.
    glimmer::Clip* box(int number) const;
    int boxSymbol(int number) const;
    int currentPosition() const { return currentPosition_; }
    int totalElements() const { return totalElements_; }

    static constexpr int maxElements = 15;
    static constexpr double waitTimeFinish = 2000;

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    struct Box {
        glimmer::ClipPtr clip;
        int number = 0;
        int symbolName = 0;
        // The shut picture, off the display: the one area a piece is over, whichever frame the
        // box shows, so an opening box cannot shut again under a still piece.
        glimmer::ClipPtr shut;
    };

    void addBoxes();
    void generateRandomShapes();
    void updateStive();
    void animElemIn(Piece& p, int slot);
    void onMouseDownDo(Piece& p, glimmer::Event& e);
    void fallowMouse();
    void onMouseUpDo();
    bool over(const Box& b, const Piece& p) const;
    void goodSound();
    void wrongSound();
    void addAnimation(const Box& b);
    void addNewElement(int slot);
    void stopFollowing();

    std::vector<Box> boxes_;
    std::vector<int> myShapesArray_;
    std::vector<Piece> myElementsArray_;
    int currentPosition_ = -1;
    int totalElements_ = 0;

    Piece* myObject_ = nullptr;
    FingerFollow finger_;
    double diffX_ = 0, diffY_ = 0;

    bool finishing_ = false;
    uint64_t myTimer_ = 0;
};
