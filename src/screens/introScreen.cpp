/*
 * Puts up the title art once the screen reaches the stage, and lays the panel of game toggles over
 * it on request. One click listener on the screen opens the panel or switches the sound; a second,
 * on the panel itself, handles the toggles, play and home. A toggle's frame holds its state, the
 * cookie stores it and selected_ counts the games that are on. Both ways out of the panel first
 * tell the flow where the child is going, then close the panel.
 */
#include "screens/introScreen.h"

#include "data/AppData.h"
#include "data/PlayerData.h"
#include "data/soundSwitch.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/BasicButon.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/Services.h"
#include "shared/Tracking.h"
#include "shared/screenGuard.h"

using namespace glimmer;

void showSoundState(Clip* soundBtn) {
    if (soundBtn) soundBtn->gotoAndStop(Repository::FX_VOLUME == 1 ? 1 : 2);
}

// A volume other than exactly 1 counts as off, so 0.5 switches to 1, and 1 switches to 0. The
// button is redrawn last because its frame is chosen from the repository's volume, not from `v`.
void switchSound(Clip* soundBtn) {
    double v = Repository::FX_VOLUME == 1 ? 0 : 1;
    setAppVolume(v);
    soundSwitch::save(v == 1);
    showSoundState(soundBtn);
}

introScreen::introScreen(ScreenFlowRef flow, std::function<void()> onComplete, std::function<void()> nextScreen)
    : flow_(std::move(flow)), onComplete_(std::move(onComplete)), nextScreen_(std::move(nextScreen)) {
    Tracking::screenView("/intro");
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

void introScreen::added() {
    // A later arrival on the stage must not build the art again or add a second click listener.
    if (started_) return;
    started_ = true;
    art_ = Runtime::get().library().create("introScreenArt");
    // The store icon of the art brings its own link, here as on the pre-game screen.
    if (auto* icon = art_->clip("iconBtn")) gotoMarketSymbol_315::attach(*icon);
    addChild(art_);
    MusicSound::PlaySound("ingameSound");
    MusicSound::SetVolume(Repository::MUSIC_VOLUME);
    if (auto f = flow_.lock()) f->enterIntro();
    selected_ = 0;
    showSoundState(art_->clip("soundBtn"));
    tapListener_ = on(ev::Click, [this](Event& e) { tapped(e); });
}

void introScreen::tapped(Event& e) {
    auto* t = e.targetObject();
    if (!t) return;
    if (t->name() == "choseGameBtn") {
        if (!panel_) openPanel();
    } else if (t->name() == "soundBtn") {
        switchSound(dynamic_cast<Clip*>(t));
    }
}

void introScreen::openPanel() {
    if (auto f = flow_.lock()) f->enterSelection();
    FxSound::PlaySound("choosethegamesyoulike", 1);
    panel_ = Runtime::get().library().create("choseGameScreen");
    addChild(panel_);
    screenGuard::arm();
    // The panel shows its first frame as it is added.
    Tracking::screenView("-selectGameScreen");
    if (auto* raze = art_->child("raze")) raze->setVisible(false);
    selected_ = 0;
    Clip* pannel = panel_->clip("pannel");
    auto* cookie = AppData::myCookie.get();
    for (auto& g : GAMES) {
        // Without a cookie, or with no flag of that name in it, the game counts as on.
        bool on = cookie && cookie->gameFlag(g) ? *cookie->gameFlag(g) : true;
        if (pannel) {
            if (auto* t = pannel->clip(g)) t->gotoAndStop(on ? 1 : 2);
            if (auto* l = pannel->clip(g + "Txt")) l->gotoAndStop(on ? 1 : 2);
        }
        if (on) ++selected_;
    }
    panelListener_ = panel_->on(ev::Click, [this](Event& e) { panelTapped(e); });
}

void introScreen::panelTapped(Event& e) {
    auto* t = e.targetObject();
    if (!t || !panel_) return;
    const std::string& n = t->name();
    if (n == "playBtn") {
        // The screen is the panel's parent, so this keeps the click from going on to tapped().
        e.stopPropagation();
        play();
        return;
    }
    if (n == "homeBtn") {
        e.stopPropagation();
        homeClicked();
        return;
    }
    for (auto& g : GAMES)
        if (n == g) {
            toggle(g);
            return;
        }
}

void introScreen::toggle(const std::string& game) {
    Clip* pannel = panel_ ? panel_->clip("pannel") : nullptr;
    Clip* t = pannel ? pannel->clip(game) : nullptr;
    if (!t) return;
    Clip* label = pannel->clip(game + "Txt");
    auto* cookie = AppData::myCookie.get();
    bool* flag = cookie ? cookie->gameFlag(game) : nullptr;
    // Frame 1 is on, frame 2 off. The last chosen game stays on: with two selected a tap leaves
    // one, and a tap on that one matches neither branch, so it makes no sound and saves nothing.
    if (t->currentFrame() == 1 && selected_ > 1) {
        FxSound::PlaySound("butonchecklist", 1);
        t->gotoAndStop(2);
        if (label) label->gotoAndStop(2);
        if (flag) {
            *flag = false;
            cookie->saveData(game);
        }
        --selected_;
    } else if (t->currentFrame() == 2) {
        FxSound::PlaySound("butonchecklist", 1);
        t->gotoAndStop(1);
        if (label) label->gotoAndStop(1);
        if (flag) {
            *flag = true;
            cookie->saveData(game);
        }
        ++selected_;
    }
}

void introScreen::closePanel() {
    if (!panel_) return;
    // The listener goes while panel_ still points at the panel; clearing panel_ afterwards lets
    // the next tap open a new one.
    panel_->off(panelListener_);
    removeChild(panel_.get());
    panel_.reset();
    screenGuard::arm();
}

void introScreen::homeClicked() {
    if (!panel_) return;
    if (auto f = flow_.lock()) f->enterIntro();
    selected_ = 0;
    closePanel();
    if (auto* raze = art_->child("raze")) raze->setVisible(true);
}

void introScreen::play() {
    if (auto f = flow_.lock()) f->enterPreGame();
    closePanel();
    off(tapListener_);
    // The callbacks may let go of this screen, so it holds itself alive and calls copies of them.
    auto keep = weak().lock();
    auto done = onComplete_;
    auto next = nextScreen_;
    if (done) done();
    if (next) next();
}
