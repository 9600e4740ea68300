#include "app/codeIgniter.h"

#include "app/DocumentClass.h"
#include "game/gameGenerator.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/introScreen.h"
#include "screens/preGameScreen.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/screenGuard.h"

using namespace glimmer;

codeIgniter::codeIgniter() {
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) started();
    });
}

codeIgniter::~codeIgniter() {
    if (auto s = stage_.lock())
        for (auto id : stageListeners_) s->off(id);
}

void codeIgniter::started() {
    if (started_) return;
    started_ = true;
    Stage* s = stage();
    std::weak_ptr<DisplayObject> self = weak();
    stage_ = s->weak();
    stageListeners_.push_back(s->on(ev::Deactivate, [this](Event&) { deactivated(); }, false, 0, self));
    stageListeners_.push_back(s->on(ev::Activate, [this](Event&) { activated(); }, false, 0, self));
    // Every key press is ours: no key leaves the app by itself.
    stageListeners_.push_back(s->on(ev::KeyDown, [this](Event& e) {
        e.preventDefault();
        if (e.keyCode == key::Back) backPressed();
    }, true, 0, self));
    addIntro();
    soundWasOn_ = true;
}

void codeIgniter::destroyIntro() {
    if (!intro_) return;
    removeChild(intro_.get());
    intro_.reset();
    screenGuard::arm();
}

void codeIgniter::addIntro() {
    std::weak_ptr<DisplayObject> w = weak();
    intro_ = std::make_shared<introScreen>(
        flow(), [this, w] { if (w.lock()) destroyIntro(); },
        [this, w] { if (w.lock()) addPreGameScreen(); });
    addChild(intro_);
    screenGuard::arm();
}

void codeIgniter::addPreGameScreen() {
    std::weak_ptr<DisplayObject> w = weak();
    preGame_ = std::make_shared<preGameScreen>(
        flow(), [this, w] { if (w.lock()) destroyPreGameFinished(); },
        [this, w] { if (w.lock()) addGameScreen(); },
        [this, w] { if (w.lock()) addIntro(); });
    addChild(preGame_);
    screenGuard::arm();
}

void codeIgniter::destroyPreGameFinished() {
    if (!preGame_) return;
    removeChild(preGame_.get());
    preGame_.reset();
    screenGuard::arm();
}

void codeIgniter::addGameScreen() {
    if (round_) return;  // one round at a time
    std::weak_ptr<DisplayObject> w = weak();
    round_ = std::make_shared<gameGenerator>([this, w] { if (w.lock()) finishGame(); });
    addChild(round_);
    screenGuard::arm();
}

void codeIgniter::finishGame() {
    auto keepRound = round_;
    if (preGame_) preGame_->updateSlider();
    else trace("codeIgniter: no pre-game screen to relist");
    Repository::setState(GameState::pregame);
    if (preGame_) preGame_->addAchievements();
    if (keepRound) {
        keepRound->removeZana();
        removeChild(keepRound.get());
    }
    round_.reset();
    screenGuard::arm();
}

void codeIgniter::backPressed() {
    switch (Repository::GAME_STATE) {
        case GameState::intro:
            if (panel() && panel()->isReady()) showMoreGamesFromIntro();
            else showQuitConfirm();
            break;
        case GameState::choseGame:
            if (intro_) intro_->homeClicked();
            break;
        case GameState::pregame:
            if (preGame_) preGame_->backTaped();
            break;
        case GameState::ingame:
            if (round_) round_->closeGame();
            break;
        case GameState::moreGames:
            // BACK closes an open panel first; the quit question comes on the bare intro.
            if (panel() && panel()->isActive()) AppData::myQuillon->closeMoreGames();
            else showQuitConfirm();
            break;
        case GameState::moreGamesIngame:
            if (AppData::myQuillon) AppData::myQuillon->closeMoreGames();
            break;
        case GameState::none:  // the quit question is up; BACK does nothing
            break;
    }
}

void codeIgniter::showQuitConfirm() {
    if (quit_) return;
    quit_ = Runtime::get().library().create("quitConfirmScreen");
    addChild(quit_);
    screenGuard::arm();
    Repository::setState(GameState::none);
    std::weak_ptr<DisplayObject> w = weak();
    quit_->on(ev::Click, [this, w](Event& e) {
        if (!w.lock() || !quit_) return;
        auto* t = e.targetObject();
        if (!t) return;
        if (t->name() == "yesBtn") {
            if (Stage* s = stage()) s->requestExit();
        } else if (t->name() == "noBtn") {
            Repository::setState(GameState::moreGames);
            auto q = quit_;
            q->offType(ev::Click);
            removeChild(q.get());
            quit_.reset();
            screenGuard::arm();
        }
    });
}

MoreGames* codeIgniter::panel() { return AppData::myQuillon ? AppData::myQuillon->moreGames.get() : nullptr; }

void codeIgniter::showMoreGamesFromIntro() {
    if (!AppData::myQuillon->showMoreGames(this)) return;
    Repository::setState(GameState::moreGames);
    panel()->once(CrossPromotion::EVENT_CLOSE, weak(), [] { Repository::setState(GameState::intro); });
}

void codeIgniter::deactivated() {
    // A second notice while away must not take the muted volume for the child's choice.
    if (inBackground_) return;
    inBackground_ = true;
    soundWasOn_ = Repository::FX_VOLUME == 1;
    setAppVolume(0);
}

void codeIgniter::activated() {
    inBackground_ = false;
    setAppVolume(soundWasOn_ ? 1 : 0);
}

ScreenFlowRef codeIgniter::flow() {
    return std::static_pointer_cast<codeIgniter>(weak().lock());
}

void codeIgniter::enterIntro() { Repository::setState(GameState::intro); }
void codeIgniter::enterSelection() { Repository::setState(GameState::choseGame); }
void codeIgniter::enterPreGame() { Repository::setState(GameState::pregame); }
void codeIgniter::enterRound() { Repository::setState(GameState::ingame); }
void codeIgniter::enterMoreGamesOverPreGame() { Repository::setState(GameState::moreGamesIngame); }
void codeIgniter::leaveMoreGamesOverPreGame(GameState back) { Repository::setState(back); }
