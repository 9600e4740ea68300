#pragma once
// One game round: ten mini-games from the child's selection, the fairy above them, and the
// reward that unlocks the next dress-up item.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/gameRegistry.h"
#include "platform/core/Display.h"

class miniGame;
class zana;
class StarOn;

class gameGenerator : public glimmer::Clip {
public:
    explicit gameGenerator(std::function<void()> onComplete);
    ~gameGenerator() override;

    // The ten games in table order (the selection keys).
    static inline const std::vector<std::string>& gamesArray = gameTable::names();
    static constexpr int totalGames = 10;
    // The reward item is fitted by its longer side; shoes and tiaras are drawn smaller.
    static constexpr double itemFit = 213;
    static constexpr double shoeFit = 120;
    static constexpr double tiaraFit = 150;
    static constexpr double itemX = 490;
    static constexpr double itemY = 351;
    // Taps on the reward do nothing for this long after it appears.
    static constexpr int64_t rewardLockMs = 1500;

    // The fairy's reactions: "talk" (for timp ms), "happy", "prezent", "wrong"; others ignored.
    void zanaManagement(const std::string& action, double timp = 1000);
    void levelFinished();
    void closeGame();
    void removeZana();

    const std::vector<std::string>& myGamesArray() const { return myGames_; }
    const std::vector<std::string>& randomGamesArray() const { return queue_; }
    miniGame* currentGame() const { return current_.get(); }
    const std::string& currentGameName() const { return currentName_; }
    zana* myZana() const { return myZana_.get(); }
    glimmer::Clip* myAchivScreen() const { return myAchivScreen_.get(); }
    StarOn* particleBubble() const { return particleBubble_.get(); }

    // The queue of eleven names for a selection (selected games first, then random picks
    // never equal to the one before).
    static std::vector<std::string> buildQueue(const std::vector<std::string>& selected);
    // The longer side of an item of this category once fitted.
    static double fitSize(const std::string& nume);

private:
    void added();
    void removeCurrent();
    void giveReward();
    void showItem();
    void advanceNextAchiv();
    void closeAchivements();
    void dropReward();
    void end();
    int fairyIndex() const;

    std::function<void()> onComplete_;
    std::vector<std::string> myGames_;
    std::vector<std::string> queue_;
    std::shared_ptr<miniGame> current_;
    std::string currentName_;
    // The callbacks handed to a game act only while this token is the one they were given.
    std::shared_ptr<int> gameToken_;
    std::shared_ptr<zana> myZana_;
    glimmer::ClipPtr myAchivScreen_;
    std::shared_ptr<StarOn> particleBubble_;
    glimmer::ListenerId achivClickId_ = 0;
    glimmer::ListenerId closeBtnClickId_ = 0;
    bool started_ = false;
    bool ended_ = false;
};
