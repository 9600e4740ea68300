#pragma once
// The real app, driven to its menus: the selection panel and the pre-game screen.
#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "data/PlayerData.h"
#include "screens/introScreen.h"
#include "screens/preGameScreen.h"
#include "shared/Tracking.h"

namespace testing_app {

class MenusTest : public AppTest {
protected:
    static constexpr const char* kPlayerStore = "myDataWavelarkglimmerdell";

    void openPanel() { ASSERT_TRUE(tap("choseGameBtn")); }
    Clip* pannel() {
        auto* i = controller()->intro();
        return i && i->panel() ? i->panel()->clip("pannel") : nullptr;
    }
    int toggleFrame(const std::string& game) {
        Clip* p = pannel();
        Clip* t = p ? p->clip(game) : nullptr;
        return t ? t->currentFrame() : 0;
    }
    int labelFrame(const std::string& game) {
        Clip* p = pannel();
        Clip* t = p ? p->clip(game + "Txt") : nullptr;
        return t ? t->currentFrame() : 0;
    }
    bool tapGame(const std::string& game) { return tap("pannel." + game); }
    // The game's flag as last written to the player store.
    bool storedFlag(const std::string& game) {
        return std::get<bool>(stores.written(kPlayerStore).at(game));
    }
    size_t count(const std::vector<std::string>& v, const std::string& name) {
        return size_t(std::count(v.begin(), v.end(), name));
    }

    // Intro -> selection panel -> play: the pre-game screen.
    preGameScreen* toPreGame() {
        if (!controller()->intro()) return controller()->preGame();
        openPanel();
        tap("pannel.playBtn");
        return controller()->preGame();
    }
    // Makes the pre-game screen's tutorial already seen, as on a later visit.
    void tutorialSeen() {
        DocumentClass::myCookie->tutorialShow = true;
        DocumentClass::myCookie->saveData("tutorialShow");
    }
    DisplayObject* art(const std::string& name) {
        auto* p = controller()->preGame();
        return p && p->art() ? p->art()->child(name) : nullptr;
    }
    std::vector<std::string> traceLines() const {
        std::vector<std::string> out;
        for (auto& r : Trace::get().history())
            if (r.value("kind", "") == "trace") out.push_back(r.value("text", ""));
        return out;
    }
    std::vector<std::string> screenViews() const { return analytics->screenViews(); }
    // The parental gate's right answer, as its trace names it ("answer1" .. "answer4").
    std::string gateAnswer() const {
        std::string answer;
        for (auto& r : Trace::get().history())
            if (r.value("kind", "") == "gate" && r.value("op", "") == "open") answer = r.value("answer", "");
        return answer;
    }
    // An adult at the gate.
    void passGate() {
        ASSERT_NE(visible("parentalGate"), nullptr);
        ASSERT_TRUE(tap("parentalGate." + gateAnswer()));
    }
};

}  // namespace testing_app
