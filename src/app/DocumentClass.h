#pragma once
// The root of the app: puts everything in place once, in a fixed order, and lives as long as
// the app.
#include <memory>

#include "data/AppData.h"
#include "platform/core/Display.h"

class codeIgniter;

// The app's long-lived objects (myCookie, myCookieDecoration, myQuillon, wr, hr) are AppData's.
class DocumentClass : public glimmer::Clip, public AppData {
public:
    DocumentClass();
    ~DocumentClass() override;

    // Start-up, when first added to the stage.
    void startUp();
    codeIgniter* controller() const { return controller_.get(); }

    // Forget the app's long-lived objects (the app is gone).
    static void shutdown();
    // Every piece of the app's shared state back to its launch value, as a new run of the
    // program finds it (tests start each app from here).
    static void resetSharedState();

private:
    std::shared_ptr<codeIgniter> controller_;
    bool started_ = false;
};
