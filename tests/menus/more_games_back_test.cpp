/*
 * Tests what BACK does on the title screen when the cross-promotion panel is ready and when it is
 * not. A ready panel opens over the intro, and BACK or its close button returns to it. Otherwise
 * BACK asks whether to quit. GAME_STATE decides which path is taken, so each step checks it.
 */
#include "MenusFixture.h"
#include "more_games/CrossPromotion.h"
#include "more_games/MoreGames.h"
#include "more_games/support/ServedPromo.h"

using namespace testing_app;

// The title screen with the module's panel fed from the sample; the network comes up when the
// test says so.
class IntroWithPanel : public MenusTest {
protected:
    // The served sample is installed before the app starts. The link is set afterwards, since the
    // panel it belongs to comes with the app.
    void SetUp() override {
        served.install();
        MenusTest::SetUp();
        panel().xml_link = served.configUrl();
    }
    MoreGames& panel() { return *DocumentClass::myQuillon->moreGames; }
    void connect() { ASSERT_TRUE(served.connect(*runtime, panel())); }
    ServedPromo served;
};

TEST_F(IntroWithPanel, BackOpensTheReadyPanelOverTheIntroAndBackClosesIt) {
    connect();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        back();
        EXPECT_TRUE(panel().isActive());
        EXPECT_EQ(panel().parent(), controller());
        EXPECT_EQ(Repository::GAME_STATE, GameState::moreGames);
        wait(600);
        // The first round closes with BACK and the second with the close button. The second also
        // shows that a closed panel can open again.
        if (round == 0) {
            back();
        } else {
            ASSERT_TRUE(tap("moreGames.container.closeButton"));
        }
        EXPECT_EQ(controller()->quitConfirm(), nullptr) << "BACK closes the open panel, it does not ask to quit";
        wait(300);
        EXPECT_FALSE(panel().isActive());
        EXPECT_EQ(panel().parent(), nullptr);
        EXPECT_EQ(Repository::GAME_STATE, GameState::intro);
        ASSERT_NE(controller()->intro(), nullptr);
    }
}

TEST_F(IntroWithPanel, BeforeThePanelHasLoadedBackAsksToQuitAndKeepsAskingAfterNo) {
    back();
    ASSERT_NE(controller()->quitConfirm(), nullptr);
    EXPECT_EQ(Repository::GAME_STATE, GameState::none);
    ASSERT_TRUE(tap("noBtn"));
    // Answering no leaves moreGames as the state, not intro, which is why the next BACK asks
    // again.
    EXPECT_EQ(Repository::GAME_STATE, GameState::moreGames);
    connect();
    back();
    EXPECT_NE(controller()->quitConfirm(), nullptr) << "the panel loaded meanwhile, yet the state is moreGames";
    EXPECT_FALSE(panel().isActive());
    EXPECT_EQ(Repository::GAME_STATE, GameState::none);
}
