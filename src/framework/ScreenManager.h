#pragma once
// Switching between full screens. A load request names a screen class; the manager builds the
// new screen, lets the old one play its exit, destroys it, lets the new one play its entrance
// and announces "sm_finishedloadscr". Requests wait in a Stacker and are served one at a time.
// A screen that plays no entrance or exit still finishes a frame later, never within the call;
// a screen class that fails to build is traced and never holds the queue.
//
//   manager.loadScreen(screenClass<menuScreen>("menuScreen"), std::string("from intro"));
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/CoreClip.h"
#include "framework/Stacker.h"

namespace vessa {

class BaseScreenManager;
class Core;
class CoreScreen;
class Structure;

// A screen class: its name and how to build one for a manager.
struct ScreenClass {
    std::string name;
    std::function<std::shared_ptr<CoreScreen>(BaseScreenManager&)> make;
};

template <class T>
ScreenClass screenClass(std::string name) {
    return {std::move(name), [](BaseScreenManager& m) { return std::make_shared<T>(m); }};
}

class CoreScreen : public glimmer::Clip {
public:
    explicit CoreScreen(BaseScreenManager& manager);

    BaseScreenManager* manager() const { return _manager; }

    virtual void create(BaseScreenManager& manager, int index = 0) {}
    virtual void onPreload(const std::any& param) {}
    virtual void onLoad(const std::any& param) {}
    virtual void onLoadFinish() {}
    virtual void onUnload(const std::any& param) {}
    virtual void onUnloadFinish() {}
    virtual void onInit() {}
    virtual void destroy() {}
    virtual void resetScreen();
    virtual bool isLoadAnimating() const { return isAnimating; }
    virtual bool isUnloadAnimating() const { return isAnimating; }

    void startAnimating() { isAnimating = true; }
    void stopAnimating() { isAnimating = false; }

    // The entrance and the exit: the hook, then a check on every following frame until the
    // screen stops animating; then the callback, then the screen's own finish hook.
    void load(std::function<void()> callback, const std::any& param);
    void unload(std::function<void()> callback, const std::any& param);

    bool isAnimating = false;
    std::string _name = "prototype";
    std::function<void()> backFunction;
    std::function<void()> nextFunction;

    glimmer::Rect localBounds() const override { return Clip::localBounds(); }

private:
    void waitFrames(bool loading);
    BaseScreenManager* _manager;
    std::function<void()> loadCallback_;
    std::function<void()> unloadCallback_;
    glimmer::ListenerId wait_ = 0;
};

class BaseScreenManager {
public:
    static inline const std::string FINISHED_LOAD_SCREEN = "sm_finishedloadscr";

    BaseScreenManager();
    virtual ~BaseScreenManager();
    BaseScreenManager(const BaseScreenManager&) = delete;
    BaseScreenManager& operator=(const BaseScreenManager&) = delete;

    void loadScreen(const ScreenClass& screenName, std::any param = {});
    virtual std::shared_ptr<Core> getRoot() const { return nullptr; }

    virtual void dispatchEvent(const std::string& event);
    virtual void dispatchEvent(const std::string& event, const Params& params);
    virtual glimmer::ListenerId addEventListener(const std::string& event, glimmer::Listener fun);
    virtual void removeEventListener(const std::string& event, glimmer::ListenerId fun);
    virtual void createContainers();
    virtual void refreshClips();

    CoreClipPtr screenContainer;
    CoreClipPtr overContainer;
    bool CLEAR_LAST_SCREEN = true;
    std::shared_ptr<CoreScreen> currentScreen;
    std::shared_ptr<CoreScreen> lastScreen;
    ScreenClass screenToLoad;
    std::any loadScreenParameter;
    Stacker stacker;
    std::map<std::string, std::any> savedScreenData;
    std::vector<std::any> popupArray, nextPopups;
    bool disablePopups = false;
    double gameRatio = 1;

private:
    void startSwitch(const ScreenClass& c, const std::any& param);
    void unloadDone();
    void loadNew();
    void finish();
    // Owns the callbacks of a switch: none runs once the manager is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class ScreenManager : public BaseScreenManager {
public:
    explicit ScreenManager(Structure& structure);

    std::shared_ptr<Core> getRoot() const override { return pillar.lock(); }
    const CoreClipPtr& avatar() const { return _avatar; }
    // The root clip is the manager's own: the attempt is traced with the call stack.
    void setAvatar(const CoreClipPtr& other);

    void addChild(const glimmer::DisplayPtr& display);
    void addChildAt(const glimmer::DisplayPtr& display, int position);
    void dispatchEvent(const std::string& event) override;
    void dispatchEvent(const std::string& event, const Params& params) override;
    glimmer::ListenerId addEventListener(const std::string& event, glimmer::Listener fun) override;
    void removeEventListener(const std::string& event, glimmer::ListenerId fun) override;
    void createContainers() override;
    void refreshClips() override;

    Structure* structure;
    std::weak_ptr<Core> pillar;

private:
    CoreClipPtr _avatar;
};

}  // namespace vessa
