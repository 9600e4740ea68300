/*
 * Lays the pieces of a picture in a row and lets one at a time be dragged to its place. pressed
 * sets dragged_ and starts finger_, which calls follow as the finger moves. A drag ends in snapIn
 * or back in the row, and each of these goes through stopFollowing. snapIn counts pieces_ down,
 * and at zero finish praises the picture and sets the timer for finishLevel.
 */
#include "game/minigames/puzzleGame.h"

#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "shared/Catalogue.h"
#include "shared/FxSound.h"
#include "shared/gameConfig.h"

using namespace glimmer;

puzzleGame::puzzleGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction)
    : miniGame(std::move(onComplete), std::move(zanaAction), std::move(deconstructGameFunction), "puzzle") {}

puzzleGame::~puzzleGame() = default;

void puzzleGame::startGame() {
    auto& rt = Runtime::get();
    myPuzzleGame_ = rt.library().create("puzzleGameScreen");
    addChild(myPuzzleGame_);

    FxSound::PlaySound(instruction(), 1);
    zana("prezent");
    zana("talk", 1500);

    // One deck for the whole run: a picture comes back only after every other one was shown.
    frame_ = deal(gameConfig::puzzleArray, oneTo(myPuzzleGame_->totalFrames()));
    myPuzzleGame_->gotoAndStop(frame_);

    // Reserved up front: the press listeners keep plain pointers into this list.
    pieceList_.reserve(pieceCount);
    Piece* previous = nullptr;
    for (int k = 1; k <= pieceCount; ++k) {
        auto* raw = myPuzzleGame_->child("piece" + std::to_string(k));
        if (!raw) continue;
        Piece p;
        p.obj = raw->self();
        // The frame holds the piece at its solved position, so this must be read before the piece
        // is moved to the row.
        p.ix = raw->x();
        p.iy = raw->y();
        raw->setY(puzzlePozY);
        // The gap runs from the previous piece's centre plus half its width: after a piece 120
        // wide at x 100, the next stands at 100 + 60 + 100 = 260.
        raw->setX(previous ? previous->obj->x() + previous->obj->width() / 2 + distanceBetwenElements
                           : distanceBetwenElements);
        p.mx = raw->x();
        p.my = raw->y();
        pieceList_.push_back(p);
        Piece* mine = &pieceList_.back();
        raw->onOwned(ev::TouchDown, weak(), [this, mine](Event& e) { pressed(*mine, e); });
        previous = mine;
    }
    // Counts the pieces really found, so a frame with fewer than pieceCount can still be finished.
    pieces_ = int(pieceList_.size());
    if (auto* elem = myPuzzleGame_->child("elem")) elem->setAlpha(0.5);
}

void puzzleGame::pressed(Piece& p, Event& e) {
    // While one piece is held, a second finger cannot pick up another.
    if (ended() || p.placed || dragged_) return;
    if (!onStage()) return;
    dragged_ = &p;
    myPuzzleGame_->setChildIndex(p.obj.get(), myPuzzleGame_->numChildren() - 1);
    Point local = myPuzzleGame_->globalToLocal({e.stageX, e.stageY});
    // Keeps the distance between piece and finger, so the piece does not jump when touched: piece
    // at 300 and finger at 310 give -10, and a finger at 400 then puts it at 390.
    diffX_ = p.obj->x() - local.x;
    diffY_ = p.obj->y() - local.y;

    // The finger is watched on the stage: it may be lifted where the piece no longer is.
    finger_.start(*this, e, [this] { follow(); }, [this] {
        if (!dragged_) return;
        // Taken before stopFollowing, which clears dragged_.
        Piece& d = *dragged_;
        stopFollowing();
        d.obj->setPosition(d.mx, d.my);
    });
}

void puzzleGame::follow() {
    if (!dragged_) return;
    Piece& p = *dragged_;
    Point local = myPuzzleGame_->globalToLocal(finger_.point());
    p.obj->setPosition(local.x + diffX_, local.y + diffY_);
    // Checked before the snap test: a piece past Y_LIMIT goes back to the row and the drag ends,
    // even with the finger still down.
    if (p.obj->y() > gameConfig::Y_LIMIT) {
        stopFollowing();
        p.obj->setPosition(p.mx, p.my);
        return;
    }
    // The piece's own position decides, not the finger's.
    const double r = puzzleRange;
    double x = p.obj->x(), y = p.obj->y();
    // Both axes must be strictly within 25: for ix 300, an x of 324 snaps in and 325 does not.
    if (x > p.ix - r && x < p.ix + r && y > p.iy - r && y < p.iy + r) snapIn(p);
}

void puzzleGame::stopFollowing() {
    finger_.stop();
    dragged_ = nullptr;
}

void puzzleGame::snapIn(Piece& p) {
    // No talk: the fairy goes back to presenting by herself.
    zana("happy");
    FxSound::PlaySound("puzzleGoodMp3", 1);
    // Near becomes exact, so the pieces meet without gaps.
    p.obj->setPosition(p.ix, p.iy);
    p.placed = true;
    p.obj->offType(ev::TouchDown);
    p.obj->setMouseEnabled(false);
    stopFollowing();
    --pieces_;

    // The solved position is in the puzzle screen's units, while burstAt wants this game's, so it
    // is converted by way of the stage.
    burstAt(globalToLocal(myPuzzleGame_->localToGlobal({p.ix, p.iy})), true);
    pop(*p.obj);

    if (pieces_ == 0) finish();
}

void puzzleGame::finish() {
    zana("happy");
    zana("talk", 1500);
    if (const std::string praise = Catalogue::praise(frame_); !praise.empty()) FxSound::PlaySound(praise, 1);
    myTimer_ = later(gameConfig::finishGameTime, [this] { finishLevel(); });
}

void puzzleGame::closeClicked() {
    // The close button may be tapped while the finishing timer is waiting.
    if (myTimer_) cancelTimer(myTimer_);
    myTimer_ = 0;
    Runtime::get().tweens().killAll();
    FxSound::StopSound(instruction());
    closeLevel();
}

void puzzleGame::removeGameChildren() {
    // The game can end in the middle of a drag; the finger is let go before the pieces lose their
    // listeners and are removed.
    stopFollowing();
    for (auto& p : pieceList_) p.obj->offAll();
    miniGame::removeGameChildren();
}
