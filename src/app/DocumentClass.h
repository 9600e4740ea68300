#pragma once
// The root of the app: puts everything in place once, in a fixed order, and lives as long as
// the app.
#include <memory>

#include "platform/core/Display.h"

class PlayerData;
class cookieManager;
class CrossPromotion;
class codeIgniter;

class DocumentClass : public glimmer::Clip {
public:
    DocumentClass();
    ~DocumentClass() override;

    static std::shared_ptr<PlayerData> myCookie;
    static std::shared_ptr<cookieManager> myCookieDecoration;
    static std::shared_ptr<CrossPromotion> myQuillon;
    static double wr;
    static double hr;

    // Start-up, when first added to the stage.
    void startUp();
    codeIgniter* controller() const { return controller_.get(); }

    // Forget the statics (the app is gone; tests make a new one).
    static void shutdown();

private:
    std::shared_ptr<codeIgniter> controller_;
    bool started_ = false;
};
