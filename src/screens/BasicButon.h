#pragma once
// Buttons of the app's art that carry their own behaviour. The library builds them as plain
// clips; these give a clip its behaviour for as long as the clip lives (every listener is
// owned by the clip, so nothing outlives it).
//
//   BasicButon::attach(*art->clip("saveBtn"));        // press feedback only
//   moreGamesBtnnnn::attach(*art->clip("moreGamesBtn"), flow);
//   gotoMarketSymbol_315::attach(*art->clip("iconBtn"));
#include <string>

#include "shared/GameState.h"

#include "platform/core/Display.h"

// Press feedback: a hand pointer over the button where the device has a mouse; on press the
// button shrinks to 0.9 of its size and plays "butoninterfata"; on release, or when the finger
// slides off, it returns to its size. Off the display it does none of this.
struct BasicButon {
    static constexpr double PRESSED_SCALE = 0.9;
    static void attach(glimmer::Clip& button);
};

// The more-games button: opens the maker's more-games panel over the whole stage when the
// panel is ready, else the store search for the maker's apps.
struct moreGamesBtnnnn {
    static inline const std::string STORE_SEARCH = "market://search?q=pub:Quillon+media";
    static void attach(glimmer::Clip& button, const ScreenFlowRef& flow);
};

// The store icon: opens the store page of the maker's app Wavelark, naming this app as the
// referrer.
struct gotoMarketSymbol_315 {
    static inline const std::string STORE_PAGE =
        "market://details?id=air.com.quillonmedia.wavelark&referrer=utm_source%3DGlimmerdell%26utm_medium%3DIconIntro";
    static void attach(glimmer::Clip& icon);
};

// Opens a link through the platform; a link that cannot be opened is a trace line.
void openStoreLink(const std::string& url);
