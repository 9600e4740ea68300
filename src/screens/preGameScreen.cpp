/*
 * Shows the dress-up scene with the buttons, tutorial and hint panel of the art above it, and
 * leads from there into a round, back to the intro or to a saved picture. The play button, the
 * tutorial and the hint panel all end in startRound, which hides the controls; addAchievements
 * shows them again. Each listener that must come off has its id in a member, where 0 means none is
 * set. Once backTaped has set closed_, taps, hints and new rounds are refused.
 */
#include "screens/preGameScreen.h"

#include "data/AppData.h"
#include "data/PlayerData.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "screens/BasicButon.h"
#include "screens/decorationScreen.h"
#include "screens/decorationSlider.h"
#include "screens/introScreen.h"
#include "screens/saveJpg.h"
#include "shared/Repository.h"
#include "shared/Tracking.h"

using namespace glimmer;

namespace {
// Children of the art that setControlsVisible hides and shows as one set; a name the art lacks is
// skipped.
const char* const kControls[] = {"playBtn", "closeBtn", "soundBtn", "saveBtn", "moreGamesBtn", "iconBtn"};

// Buttons of the art that bring their own behaviour, found by the symbol they are made from.
void attachArtBehaviours(DisplayObject* o, const ScreenFlowRef& flow) {
    // Walks the whole tree beneath `o`, also inside clips that have just been given a behaviour;
    // an object that is no container ends its branch.
    auto* c = dynamic_cast<Container*>(o);
    if (!c) return;
    if (auto* clip = dynamic_cast<Clip*>(o)) {
        if (clip->symbolName() == "moreGamesBtnnnn") moreGamesBtnnnn::attach(*clip, flow);
        else if (clip->symbolName() == "gotoMarketSymbol_315") gotoMarketSymbol_315::attach(*clip);
    }
    for (auto& k : c->children()) attachArtBehaviours(k.get(), flow);
}
}  // namespace

preGameScreen::preGameScreen(ScreenFlowRef flow, std::function<void()> onComplete, std::function<void()> nextScreen,
                             std::function<void()> backScreen)
    : flow_(std::move(flow)),
      onComplete_(std::move(onComplete)),
      nextScreen_(std::move(nextScreen)),
      backScreen_(std::move(backScreen)) {
    if (auto f = flow_.lock()) f->enterPreGame();
    on(ev::AddedToStage, [this](Event& e) {
        if (e.targetObject() == this) added();
    });
}

preGameScreen::~preGameScreen() = default;

void preGameScreen::added() {
    // closed_ counts too: a screen that was left does not build itself again if it returns to the
    // stage.
    if (started_ || closed_) return;
    started_ = true;
    art_ = Runtime::get().library().create("preGameScreenArt");
    addChild(art_);
    if (!myDecorationScreen) {
        myDecorationScreen = glimmer::make<decorationScreen>();
        // Index 0 puts the scene beneath the art, which was added first.
        addChildAt(myDecorationScreen, 0);
    }
    if (auto* t = art_->child("myTutorialScreen")) t->setVisible(false);
    if (auto* t = art_->child("tutorialPannel")) t->setVisible(false);

    tapListener_ = on(ev::Click, [this](Event& e) { tapped(e); });
    // Listeners on the art are owned by the screen: never called once it is gone.
    if (auto* play = art_->child("playBtn"))
        playListener_ = play->on(ev::Click, [this](Event&) { startRound(); }, false, 0, weak());
    attachArtBehaviours(art_.get(), flow_);
    // The dress-up scene reports a touched locked item from anywhere beneath the screen.
    on(LOCKED_CLICK, [this](Event&) { showHint(); }, true);

    Tracking::screenView("/decoration");
    showSoundState(art_->clip("soundBtn"));

    auto* cookie = AppData::myCookie.get();
    // The flag is kept in the cookie, so without one the tutorial stays hidden.
    if (cookie && !cookie->tutorialShow) {
        if (auto* t = art_->child("myTutorialScreen")) {
            t->setVisible(true);
            tutorialListener_ = t->on(ev::Click, [this](Event&) { startRound(); }, false, 0, weak());
        }
        // Stored now: the tutorial shows on one visit only, even when it is left untouched.
        cookie->tutorialShow = true;
        cookie->saveData("tutorialShow");
    }
}

// The play button is missing here because it has a listener of its own.
void preGameScreen::tapped(Event& e) {
    auto* t = e.targetObject();
    if (!t || closed_) return;
    const std::string& n = t->name();
    if (n == "closeBtn") backTaped();
    else if (n == "saveBtn") savePicture();
    else if (n == "soundBtn") switchSound(dynamic_cast<Clip*>(t));
}

// The id is cleared even when the object is gone, so a later "is it set" test such as the one in
// showHint starts afresh.
void preGameScreen::stopListening(DisplayObject* on, ListenerId& id) {
    if (on && id) on->off(id);
    id = 0;
}

void preGameScreen::startRound() {
    if (closed_ || !art_) return;
    if (auto* t = art_->child("myTutorialScreen")) {
        t->setVisible(false);
        stopListening(t, tutorialListener_);
    }
    hideHint();
    // nextScreen_ may let go of this screen, and the lines after it still use its members.
    auto keep = weak().lock();
    if (nextScreen_) nextScreen_();
    makeElementsInvisible();
    if (auto f = flow_.lock()) f->enterRound();
}

void preGameScreen::showHint() {
    if (closed_ || !art_) return;
    Clip* pannel = art_->clip("tutorialPannel");
    if (!pannel) return;
    pannel->setVisible(true);
    // Locked items can be tapped again while the panel is up; the id keeps a second tap from
    // adding a second listener, which would start the round twice.
    if (!hintListener_)
        hintListener_ = pannel->on(
            ev::Click,
            [this](Event& e) {
                // Its close button only hides it; anywhere else on it starts a round.
                auto* t = e.targetObject();
                // A tap on the close button can arrive here as well as at its own listener, so it
                // is told apart by name.
                if (t && t->name() != "closeBtnTut") startRound();
            },
            false, 0, weak());
    if (auto* close = pannel->child("closeBtnTut"); close && !hintCloseListener_)
        hintCloseListener_ = close->on(ev::Click, [this](Event&) { hideHint(); }, false, 0, weak());
}

// Also called when no hint is up, by startRound and backTaped; the zero ids then make the removals
// do nothing.
void preGameScreen::hideHint() {
    Clip* pannel = art_ ? art_->clip("tutorialPannel") : nullptr;
    if (!pannel) return;
    pannel->setVisible(false);
    stopListening(pannel, hintListener_);
    stopListening(pannel->child("closeBtnTut"), hintCloseListener_);
}

void preGameScreen::setControlsVisible(bool v) {
    if (!art_) return;
    for (auto* c : kControls)
        if (auto* o = art_->child(c)) o->setVisible(v);
    // The slider belongs to the scene, not to the art, so it is hidden and shown through its own
    // methods.
    if (myDecorationScreen && myDecorationScreen->mySlider) {
        if (v) myDecorationScreen->mySlider->makeSliderVizible();
        else myDecorationScreen->mySlider->makeSliderInvizible();
    }
}

void preGameScreen::makeElementsInvisible() { setControlsVisible(false); }

// The way back from makeElementsInvisible, counted as a new view of the decoration screen.
void preGameScreen::addAchievements() {
    setControlsVisible(true);
    Tracking::screenView("/decoration");
}

void preGameScreen::updateSlider() {
    if (myDecorationScreen && myDecorationScreen->mySlider) myDecorationScreen->mySlider->updateSlider();
}

// Gives the notices that are still children of this screen. The pointers are bare, so use them
// before anything is removed.
std::vector<DisplayObject*> preGameScreen::savingNotices() const {
    std::vector<DisplayObject*> out;
    for (auto& w : notices_)
        if (auto n = w.lock(); n && n->parent() == this) out.push_back(n.get());
    return out;
}

void preGameScreen::savePicture() {
    // Hidden and shown again within this one step, so the child never sees them go. Earlier
    // notices stay out of the picture too.
    // Nothing but the scene goes into the picture: the hint panel and the tutorial stay out too.
    std::vector<DisplayObject*> shown = savingNotices();
    // Just the overlays visible now are noted, so showing the list again cannot bring up a panel
    // the child had closed.
    for (const char* overlay : {"tutorialPannel", "myTutorialScreen"})
        if (auto* o = art_ ? art_->child(overlay) : nullptr; o && o->visible()) shown.push_back(o);
    setControlsVisible(false);
    for (auto* n : shown) n->setVisible(false);
    // An empty result from createJPG means the picture was not written, and the notice below picks
    // its frame by that.
    const bool saved = !saveJpg::createJPG(100, int(Repository::STAGE_WITH), int(Repository::STAGE_HEIGHT), *this,
                                           "glimmerdell").empty();
    for (auto* n : shown) n->setVisible(true);
    setControlsVisible(true);

    ClipPtr notice = Runtime::get().library().create("savingPannel");
    notice->setName("savingPannel");
    // A picture that was not kept is never reported as saved.
    notice->gotoAndStop(saved ? "saved" : "failed");
    addChild(notice);
    // Drops entries whose notice is gone or has left the screen, so the list does not grow with
    // each picture.
    std::erase_if(notices_, [this](auto& w) {
        auto n = w.lock();
        return !n || n->parent() != this;
    });
    notices_.push_back(notice);
    std::weak_ptr<DisplayObject> w = notice;
    // The timer holds weak references, so it keeps neither the screen nor the notice alive. If the
    // screen is gone when it fires, or the notice was already removed, nothing happens; `this` is
    // touched only after `self` has locked.
    after(SAVING_NOTICE_MS, [this, w, self = weak()] {
        auto s = self.lock();
        auto n = w.lock();
        if (s && n && n->parent() == this) removeChild(n.get());
    });
}

void preGameScreen::backTaped() {
    if (closed_) return;
    // Set before anything else, so a second tap or a call back into this method returns at once.
    closed_ = true;
    auto keep = weak().lock();
    stopListening(this, tapListener_);
    // The listeners come off while art_ is still there, since their objects are found through it.
    if (art_) stopListening(art_->child("playBtn"), playListener_);
    hideHint();
    if (auto* t = art_ ? art_->child("myTutorialScreen") : nullptr) stopListening(t, tutorialListener_);
    removeChildren();
    art_.reset();
    notices_.clear();
    // `keep` holds the screen through both callbacks, because flow_ is still read after them. The
    // intro state is entered last, so it stands over any state the callbacks set.
    auto done = onComplete_;
    auto back = backScreen_;
    if (done) done();
    if (back) back();
    if (auto f = flow_.lock()) f->enterIntro();
}
