/*
 * Lays out one game's tile on a fixed box size and carries a touch on it to another app or to a
 * store page. The constructor places the parts, then checkInstalled may swap the button's art. A
 * touch runs from tapped through the gate to leave, and _isInstalled steers both. Panel and list
 * are held weakly, so a box works without them.
 */
#include "more_games/GameBox.h"

#include "more_games/APKManager.h"
#include "more_games/CrossPromotion.h"
#include "more_games/GameBoxBackground.h"
#include "more_games/MoreGames.h"
#include "more_games/PromoServices.h"
#include "more_games/Z_Assets.h"
#include "more_games/Z_SlideList.h"
#include "platform/base/Trace.h"

namespace {
constexpr double kMargin = 0.05 * GameBox::$height;  // 14.5
// 152 units, which leaves (190 - 152) / 2 = 19 on either side of the title.
constexpr double kTitleWidth = 0.8 * GameBox::$width;

bool installed(const std::string& apk) { return CrossPromotion::apk && CrossPromotion::apk->hasApp(apk); }
}  // namespace

GameBox::GameBox(glimmer::DisplayPtr picture, const std::string& title, std::string link, std::weak_ptr<MoreGames> panel,
                 std::string id)
    : url(std::move(link)), apk(std::move(id)), moreGames(std::move(panel)), image(std::move(picture)) {
    setName("gameBox");
    // The box itself is what a finger lands on, whatever part of it is under the finger.
    setMouseChildren(false);
    auto background = glimmer::make<GameBoxBackground>($width, $height);

    // An empty clip stands in for a null picture, so the layout below has an object to place.
    if (!image) image = glimmer::make<glimmer::Clip>();
    image->setPosition(($width - iconSize) / 2, kMargin);

    glimmer::TextField::Style style;
    style.font = CrossPromotion::assets ? CrossPromotion::assets->boxtitlefont : Z_Assets::BOX_TITLE_FONT;
    style.size = 18;
    style.color = glimmer::Color::rgb(0x616161);
    style.leading = -3;
    style.align = glimmer::TextField::Align::Center;
    style.width = kTitleWidth;
    // Text from the document is drawn as it is, never read as markup.
    titleText = glimmer::make<glimmer::TextField>(title, style);
    titleText->setName("titleText");
    titleText->setMouseEnabled(false);
    // Margin, icon and margin again: y = 140 + 2 * 14.5 = 169.
    titleText->setPosition(($width - kTitleWidth) / 2, iconSize + 2 * kMargin);

    button = glimmer::make<glimmer::Clip>();
    button->setName("button");
    new_ribbon = CrossPromotion::assets ? CrossPromotion::assets->new_ribbon() : glimmer::make<glimmer::Clip>();
    new_ribbon->setPosition(-4, -5);
    new_ribbon->setVisible(false);
    if (CrossPromotion::assets) {
        auto art = CrossPromotion::assets->precache_button_background();
        art->setX(CrossPromotion::assets->pc_btn_background_x);
        button->addChild(art);
    }
    // Has to follow the adding of the art, because an empty button has no height and would sit too
    // low. checkInstalled changes the art later but keeps this position.
    button->setPosition($width / 2, $height - kMargin - button->height());

    addChild(background);
    addChild(image);
    addChild(button);
    addChild(new_ribbon);
    addChild(titleText);
    checkInstalled();

    on(glimmer::ev::TouchUp, [this](glimmer::Event&) { tapped(); });
}

// Works in one direction: it can turn the box to installed but never back. Without assets the flag
// is still set and the button stays as it was.
void GameBox::checkInstalled() {
    if (!installed(apk)) return;
    _isInstalled = true;
    if (!CrossPromotion::assets) return;
    auto art = CrossPromotion::assets->precache_playbutton_background();
    art->setX(CrossPromotion::assets->pc_btn_background_x);
    button->removeChildren();
    button->addChild(art);
}

void GameBox::trackView() {
    // Reads index at the time of the call, so it must be set before; an unset one reports as
    // "icon-p0".
    if (auto panel = moreGames.lock()) panel->report("panel-more-games-icon", apk + "/view/icon-p" + std::to_string(index));
}

std::string GameBox::toString() const {
    return "[Game: " + apk + " " + (_isInstalled ? "true" : "false") + " " + titleText->text() + "]";
}

void GameBox::tapped() {
    // The finger lifted at the end of a slide of the list: no tap.
    if (auto list = slideList.lock(); list && list->sliding) return;
    // The box may be gone by the time the gate answers, so it is held weakly and leave is skipped
    // then.
    std::weak_ptr<glimmer::DisplayObject> w = weak();
    PromoServices::afterGate(_isInstalled ? "launch " + apk : url, [w] {
        if (auto box = std::static_pointer_cast<GameBox>(w.lock())) box->leave();
    });
}

// Sends one report per call if the panel still exists: for id "a" and index 2, "a/click/icon-p2"
// followed by "/play" or "/go-to-market". Play is reported after the launch, since only then is it
// known to have worked.
void GameBox::leave() {
    auto panel = moreGames.lock();
    const std::string at = apk + "/click/icon-p" + std::to_string(index);
    if (_isInstalled && CrossPromotion::apk && CrossPromotion::apk->run(apk)) {
        if (panel) panel->report("panel-more-games-icon", at + "/play");
        return;
    }
    // Not installed, or the launch failed: the store page instead.
    if (panel) panel->report("panel-more-games-icon", at + "/go-to-market");
    MoreGames::handToDevice(url);
}
