#pragma once
// What the screens and the round reach through the app's root: the player's and the dress-up
// stores, the cross-promotion panel, and the visible area in stage units. The root fills them in
// at start-up; they live as long as the app.
#include <memory>

class PlayerData;
class cookieManager;
class CrossPromotion;
namespace glimmer {
class LinkGate;
}

struct AppData {
    static std::shared_ptr<PlayerData> myCookie;
    static std::shared_ptr<cookieManager> myCookieDecoration;
    static std::shared_ptr<CrossPromotion> myQuillon;
    // The one way out to a URL: the parental gate.
    static std::shared_ptr<glimmer::LinkGate> linkGate;
    static double wr;
    static double hr;

    // Back to launch values (the app is gone; tests make a new one).
    static void reset();
};
