#include "screens/preGameScreen.h"

#include "app/FxSound.h"
#include "app/Repository.h"
#include "app/Tracking.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/introScreen.h"

using namespace glimmer;

namespace {
const char* const kControls[] = {"playBtn", "closeBtn", "soundBtn", "saveBtn", "moreGamesBtn", "iconBtn"};
}

preGameScreen::preGameScreen(std::function<void()> onComplete, std::function<void()> nextScreen,
                             std::function<void()> backScreen)
    : onComplete_(std::move(onComplete)), nextScreen_(std::move(nextScreen)), backScreen_(std::move(backScreen)) {
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

preGameScreen::~preGameScreen() = default;

void preGameScreen::added() {
    if (started_) return;
    started_ = true;
    Repository::setState("pregame");
    art_ = Runtime::get().library().create("preGameScreenArt");
    addChild(art_);
    Tracking::screenView("/decoration");
    showSoundState(art_->clip("soundBtn"));
    if (auto* t = art_->child("myTutorialScreen")) t->setVisible(false);
    if (auto* t = art_->child("tutorialPannel")) t->setVisible(false);
    on(ev::Click, [this](Event& e) { tapped(e); });
}

void preGameScreen::tapped(Event& e) {
    auto* t = e.targetObject();
    if (!t || closed_) return;
    const std::string& n = t->name();
    if (n == "playBtn") {
        makeElementsInvisible();
        Repository::setState("ingame");
        if (nextScreen_) nextScreen_();
    } else if (n == "closeBtn") {
        backTaped();
    } else if (n == "soundBtn") {
        switchSound(dynamic_cast<Clip*>(t));
    }
}

void preGameScreen::setControlsVisible(bool v) {
    if (!art_) return;
    for (auto* c : kControls)
        if (auto* o = art_->child(c)) o->setVisible(v);
}

void preGameScreen::makeElementsInvisible() { setControlsVisible(false); }

void preGameScreen::addAchievements() {
    setControlsVisible(true);
    Tracking::screenView("/decoration");
}

void preGameScreen::updateSlider() {}

void preGameScreen::backTaped() {
    if (closed_) return;
    closed_ = true;
    Repository::setState("intro");
    auto keep = weak().lock();
    auto done = onComplete_;
    auto back = backScreen_;
    if (done) done();
    if (back) back();
}
