#pragma once
// A picture cut into five pieces that lie in a row at the bottom: the child drags each piece to
// its place over the half-transparent picture. A piece snaps in as soon as it comes near its
// place; a piece let go elsewhere goes back to the row.
#include <memory>
#include <vector>

#include "game/minigames/FingerFollow.h"
#include "game/minigames/miniGame.h"

class puzzleGame : public miniGame {
public:
    // The row of pieces and how near a piece must come to snap in.
    static constexpr double puzzlePozY = 570;
    static constexpr double distanceBetwenElements = 100;
    static constexpr double puzzleRange = 25;

    puzzleGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction);
    ~puzzleGame() override;

    struct Piece {
        glimmer::DisplayPtr obj;
        double ix = 0, iy = 0;  // solved position
        double mx = 0, my = 0;  // place in the row
        bool placed = false;
    };
    glimmer::Clip* puzzleScreen() const { return myPuzzleGame_.get(); }
    const std::vector<Piece>& pieceList() const { return pieceList_; }
    int pieces() const { return pieces_; }
    int frame() const { return frame_; }

    static constexpr int pieceCount = 5;

protected:
    void startGame() override;
    void closeClicked() override;
    void removeGameChildren() override;

private:
    void pressed(Piece& p, glimmer::Event& e);
    void follow();
    void stopFollowing();
    void snapIn(Piece& p);
    void finish();

    glimmer::ClipPtr myPuzzleGame_;
    std::vector<Piece> pieceList_;
    int pieces_ = pieceCount;
    int frame_ = 1;

    Piece* dragged_ = nullptr;
    FingerFollow finger_;
    double diffX_ = 0, diffY_ = 0;

    uint64_t myTimer_ = 0;
};
