// The parental gate before every link out: an adult's answer opens exactly one link; a child's
// guess, the close button and BACK open none, and nothing beneath the gate takes a touch.
#include "MenusFixture.h"
#include "platform/services/Settings.h"
#include "screens/parentalGate.h"

using namespace testing_app;

namespace {

class Gate : public MenusTest {
protected:
    // Null when there is no link gate or it is of another type, so tests check it before use.
    parentalGate* gate() { return dynamic_cast<parentalGate*>(DocumentClass::linkGate.get()); }
    // The pre-game screen's store icon, which asks for the Wavelark store page.
    void askForTheStore() {
        // The flag has to be set before the pre-game screen is built, or the screen would come up
        // with its tutorial showing.
        tutorialSeen();
        toPreGame();
        ASSERT_TRUE(tap("iconBtn"));
        ASSERT_NE(gate(), nullptr);
        ASSERT_TRUE(gate()->isOpen());
    }
    // Keeps gate operations and opened links in one list in trace order, so a test can tell that
    // "url" came after "pass" and not before it.
    std::vector<std::string> gateOps() const {
        std::vector<std::string> out;
        for (auto& r : Trace::get().history()) {
            std::string kind = r.value("kind", "");
            if (kind == "gate") out.push_back(r.value("op", ""));
            if (kind == "url") out.push_back("url");
        }
        return out;
    }
    // Picks a button that is not the right one: "answer2" when the answer is "answer1", and
    // "answer1" for the other three.
    std::string wrongAnswer() { return gateAnswer() == "answer1" ? "answer2" : "answer1"; }
};

TEST_F(Gate, TheRightAnswerOpensExactlyOneLink) {
    askForTheStore();
    EXPECT_TRUE(urls.opened().empty());
    passGate();
    ASSERT_EQ(urls.opened().size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever follows the package name is left open
    // here.
    EXPECT_EQ(urls.opened()[0].rfind("market://details?id=air.com.quillonmedia.wavelark", 0), 0u);
    EXPECT_EQ(gateOps(), (std::vector<std::string>{"open", "pass", "url"}));
    EXPECT_EQ(visible("parentalGate"), nullptr);
    // Gives a delayed second opening time to show itself.
    wait(1000);
    EXPECT_EQ(urls.opened().size(), 1u);
}

TEST_F(Gate, AWrongAnswerTheCloseButtonAndBackOpenNothing) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"wrong answer", [&] { ASSERT_TRUE(tap("parentalGate." + wrongAnswer())); }},
        {"close button", [&] { ASSERT_TRUE(tap("parentalGate.gateClose")); }},
        {"BACK", [&] { back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exact list of gate operations expected below must hold this case's entries alone, so
        // each case starts from a restarted app.
        restart();
        askForTheStore();
        c.act();
        EXPECT_TRUE(urls.opened().empty());
        // All three ways out are traced as "fail", with neither "pass" nor "url" after it.
        EXPECT_EQ(gateOps(), (std::vector<std::string>{"open", "fail"}));
        EXPECT_EQ(visible("parentalGate"), nullptr);
        // BACK went to the gate only: the pre-game screen is still there.
        EXPECT_EQ(Repository::GAME_STATE, GameState::pregame);
        EXPECT_NE(controller()->preGame(), nullptr);
    }
}

TEST_F(Gate, NothingBeneathTheGateTakesATouch) {
    askForTheStore();
    // The places of two real controls under the gate, so the taps below would save a picture or
    // close the screen if they got through.
    Rect save = art("saveBtn")->bounds(), close = art("closeBtn")->bounds();
    size_t sounds = soundsPlayed().size();
    tapAt(save.x + save.w / 2, save.y + save.h / 2);
    tapAt(close.x + close.w / 2, close.y + close.h / 2);
    tapAt(20, 20);
    EXPECT_TRUE(gate()->isOpen());
    EXPECT_NE(controller()->preGame(), nullptr);
    // Compared with the count before the taps, because sounds have already played on the way here.
    // A button that took a touch would add its click.
    EXPECT_EQ(soundsPlayed().size(), sounds);
    EXPECT_TRUE(urls.opened().empty());
}

TEST_F(Gate, TheQuestionIsInWordsAndTheAnswersInDigits) {
    std::set<std::string> questions;
    // From the second pass on, toPreGame() finds no intro and returns the screen already there, so
    // the same screen asks six times.
    for (int i = 0; i < 6; ++i) {
        askForTheStore();
        const std::string q = gate()->question();
        questions.insert(q);
        EXPECT_EQ(q.find_first_of("0123456789"), std::string::npos) << q;
        EXPECT_EQ(q.rfind("Tap ", 0), 0u) << q;
        Clip* clip = gate()->clip();
        std::set<std::string> shown;
        for (int n = 1; n <= parentalGate::answers; ++n) {
            auto* label = dynamic_cast<TextField*>(clip->clip("answer" + std::to_string(n))->child("label"));
            ASSERT_NE(label, nullptr);
            shown.insert(label->text());
        }
        // The set drops duplicates, so a size of 4 means four different labels and only one button
        // can show the right number.
        EXPECT_EQ(shown.size(), 4u);
        auto* right = dynamic_cast<TextField*>(clip->clip(gateAnswer())->child("label"));
        EXPECT_EQ(right->text(), std::to_string(gate()->rightAnswer()));
        back();
    }
    // Questions may repeat among the six, but not all be the same.
    EXPECT_GT(questions.size(), 1u);
}

TEST_F(Gate, ADeploymentWithItsOwnCheckCanTurnItOff) {
    FileSettings settings("/nonexistent/settings.json");
    ASSERT_TRUE(settings.set("parentalGate", false));
    AppServices::get().settings = &settings;
    tutorialSeen();
    toPreGame();
    ASSERT_TRUE(tap("iconBtn"));
    // With the check off, the link opens at the tap itself and the gate object exists without ever
    // opening.
    EXPECT_FALSE(gate()->isOpen());
    EXPECT_EQ(urls.opened().size(), 1u);
    AppServices::get().settings = nullptr;
}

}  // namespace
