#pragma once
// The real app on a headless runtime for tests: virtual clock, seeded chance, recording
// services, the baked library, and fingers that tap through the real hit test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/DocumentClass.h"
#include "app/codeIgniter.h"
#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Render.h"
#include "platform/core/Runtime.h"
#include "platform/sdl/DisplayQueries.h"
#include "platform/services/Analytics.h"
#include "platform/services/Files.h"
#include "platform/services/Notifications.h"
#include "platform/services/SoundRecorder.h"
#include "platform/services/Store.h"
#include "platform/services/Url.h"
#include "shared/FxSound.h"
#include "shared/Repository.h"
#include "shared/Services.h"
#include "shared/gameConfig.h"

namespace testing_app {

using namespace glimmer;

// The library baked by the build (every name the game uses).
inline std::shared_ptr<Library> bakedLibrary() {
    static std::shared_ptr<Library> lib = [] {
        auto l = std::make_shared<Library>();
        const char* b = std::getenv("GLIMMER_BUILD_DIR");
#ifdef GLIMMER_TEST_BUILD_DIR
        std::string dir = std::string(b ? b : GLIMMER_TEST_BUILD_DIR) + "/assets";
#else
        std::string dir = std::string(b ? b : "build") + "/assets";
#endif
        if (!l->load(dir)) ADD_FAILURE() << "no baked library in " << dir;
        return l;
    }();
    return lib;
}

// What assets/catalogue.json, the catalogue the pack is baked from, says of item k ("sound",
// "praise"); empty when it says nothing.
inline std::string catalogueSays(int item, const std::string& field) {
    static const nlohmann::json cat = [] {
        std::ifstream in(std::string(GLIMMER_TEST_SOURCE_DIR) + "/assets/catalogue.json");
        auto c = nlohmann::json::parse(in, nullptr, false);
        if (!c.is_object()) ADD_FAILURE() << "no catalogue to read";
        return c.is_object() ? c : nlohmann::json::object();
    }();
    auto it = cat.find(std::to_string(item));
    if (it == cat.end() || !it->is_object() || !it->contains(field) || !(*it)[field].is_string()) return {};
    return (*it)[field].get<std::string>();
}

// "pannel.playBtn" as the instance names it is made of.
inline std::vector<std::string> pathNames(const std::string& path) {
    std::vector<std::string> names;
    size_t from = 0;
    for (size_t dot; (dot = path.find('.', from)) != std::string::npos; from = dot + 1)
        names.push_back(path.substr(from, dot - from));
    names.push_back(path.substr(from));
    return names;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { launch(); }
    void TearDown() override { quit(); }

    // A launch of the app; stores survive from the last one (a restart).
    void launch(uint64_t seed = 1234) {
        DocumentClass::resetSharedState();
        runtime = std::make_unique<Runtime>();
        runtime->seed(seed);
        runtime->setLibrary(bakedLibrary());
        runtime->stage().setDeviceSize(deviceW, deviceH);
        sound = std::make_unique<RecordingSoundService>();
        sound->setAcceptAnyName(true);
        analytics = std::make_unique<RecordingAnalytics>();
        notes = std::make_unique<RecordingNotifications>(notificationsSupported, openedFrom);
        AppServices s;
        s.sound = sound.get();
        s.stores = storeFactory ? storeFactory : &stores;
        s.analytics = analytics.get();
        s.notifications = notes.get();
        s.urls = &urls;
        files = std::make_unique<DiskFiles>(documentsDir, &fileHooks);
        s.files = files.get();
        s.wallClockMs = [this] { return wallClock + runtime->now(); };
        s.trackingId = "UA-TEST-1";
        AppServices::set(s);
        runtime->onFrameHook({}, [this] { sound->pump(); });
        app = std::make_shared<DocumentClass>();
        runtime->stage().addChild(app);
        app->startUp();
        runtime->advanceFrames(1);
    }

    // The device screen of the next launch, in pixels.
    int deviceW = 1280, deviceH = 820;

    void quit() {
        if (!runtime) return;
        runtime->stage().removeChildren();
        app.reset();
        DocumentClass::resetSharedState();
        AppServices::set({});
        runtime.reset();
    }

    void restart(uint64_t seed = 1234) {
        quit();
        launch(seed);
    }

    codeIgniter* controller() { return app->controller(); }

    // Objects on the display whose dotted path ends with `path`, in display order: the script
    // driver's own questions of the display.
    std::vector<DisplayObject*> find(const std::string& path) {
        return objectsWithPath(runtime->stage(), pathNames(path));
    }
    // The front-most visible object with that path, or null.
    DisplayObject* visible(const std::string& path) { return topmostShown(runtime->stage(), pathNames(path)); }

    // A finger waits, as a person does, until a screen that just came takes touches; tests of
    // that hold press the stage directly.
    void settle() {
        while (runtime->stage().touchesHeld()) runtime->advanceFrames(1);
    }
    void tapAt(double x, double y) {
        settle();
        runtime->stage().pointerDown(0, x, y);
        runtime->advanceFrames(1);
        runtime->stage().pointerUp(0, x, y);
        runtime->advanceFrames(1);
    }
    // A finger on the centre of what is shown under that path (an overlay in front takes it).
    bool tap(const std::string& path) {
        DisplayObject* o = visible(path);
        EXPECT_NE(o, nullptr) << "nothing visible at " << path;
        if (!o) return false;
        Rect b = o->bounds();
        tapAt(b.x + b.w / 2, b.y + b.h / 2);
        return true;
    }
    // One finger, a frame after each step, as a child's drag arrives.
    void down(Point p) {
        settle();
        runtime->stage().pointerDown(0, p.x, p.y);
        runtime->advanceFrames(1);
    }
    void moveTo(Point p) {
        runtime->stage().pointerMove(0, p.x, p.y);
        runtime->advanceFrames(1);
    }
    void up(Point p) {
        runtime->stage().pointerUp(0, p.x, p.y);
        runtime->advanceFrames(1);
    }
    void back() {
        runtime->stage().keyDown(key::Back);
        runtime->advanceFrames(1);
    }
    void wait(double ms) { runtime->advance(ms); }

    // A picture of the screen for people to look at, under the build folder (shots/NAME.png).
    void shot(const std::string& name) {
        auto surface = captureScreen(runtime->stage());
        ASSERT_TRUE(surface);
#ifdef GLIMMER_TEST_BUILD_DIR
        std::string dir = std::string(GLIMMER_TEST_BUILD_DIR) + "/shots";
#else
        std::string dir = "shots";
#endif
        std::filesystem::create_directories(dir);
        std::string err;
        EXPECT_TRUE(savePng(surface.get(), dir + "/" + name + ".png", &err)) << err;
    }
    // The share of `o`'s on-screen box whose pixels change when `o` is hidden: how much of it
    // the child sees, in front of whatever lies under it.
    double seenShare(DisplayObject& o) {
        auto with = captureScreen(runtime->stage());
        const bool was = o.visible();
        o.setVisible(false);
        auto without = captureScreen(runtime->stage());
        o.setVisible(was);
        if (!with || !without) return 0;
        Rect b = o.bounds();
        int x0 = std::max(0, int(b.x)), y0 = std::max(0, int(b.y));
        int x1 = std::min(with->w, int(b.x + b.w)), y1 = std::min(with->h, int(b.y + b.h));
        if (x1 <= x0 || y1 <= y0) return 0;
        int changed = 0;
        for (int y = y0; y < y1; ++y) {
            auto* a = static_cast<const uint32_t*>(with->pixels) + y * (with->pitch / 4);
            auto* c = static_cast<const uint32_t*>(without->pixels) + y * (without->pitch / 4);
            for (int x = x0; x < x1; ++x) changed += a[x] != c[x];
        }
        return double(changed) / double((x1 - x0) * (y1 - y0));
    }

    std::vector<std::string> soundsPlayed(const std::string& player = "fx") const {
        std::vector<std::string> out;
        for (auto& r : sound->records())
            if (r.op == "play" && r.player == player) out.push_back(r.name);
        return out;
    }

    // A documents folder of this test's own, kept across restarts, removed at the end.
    static std::string makeDocumentsDir() {
        std::string t = (std::filesystem::temp_directory_path() / "glimmer-docs-XXXXXX").string();
        return ::mkdtemp(t.data()) ? t : std::string();
    }
    ~AppTest() override {
        std::error_code ec;
        if (!documentsDir.empty()) std::filesystem::remove_all(documentsDir, ec);
    }

    MemoryStoreFactory stores;
    StoreFactory* storeFactory = nullptr;  // stores of another kind (on disk) in place of `stores`
    RecordingUrlOpener urls;
    std::string documentsDir = makeDocumentsDir();
    WriteHooks fileHooks;  // e.g. spaceLeft = 0 makes picture writes fail
    std::unique_ptr<DiskFiles> files;
    bool notificationsSupported = true;
    std::optional<std::string> openedFrom;
    int64_t wallClock = 1'800'000'000'000;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<RecordingSoundService> sound;
    std::unique_ptr<RecordingAnalytics> analytics;
    std::unique_ptr<RecordingNotifications> notes;
    std::shared_ptr<DocumentClass> app;
};

}  // namespace testing_app
