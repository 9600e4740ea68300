#pragma once
// One game round: ten mini-games from the child's selection, the fairy above them, and the
// reward that unlocks the next dress-up item.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Display.h"

class miniGame;

class gameGenerator : public glimmer::Clip {
public:
    explicit gameGenerator(std::function<void()> onComplete);
    ~gameGenerator() override;

    static const std::vector<std::string> gamesArray;
    static constexpr int totalGames = 10;

    void zanaManagement(const std::string& action, double timp = 1000);
    void levelFinished();
    void closeGame();
    void removeZana();

    const std::vector<std::string>& myGamesArray() const { return myGames_; }
    const std::vector<std::string>& randomGamesArray() const { return queue_; }
    miniGame* currentGame() const { return current_.get(); }

    // The queue of eleven names for a selection (selected games first, then random picks
    // never equal to the one before).
    static std::vector<std::string> buildQueue(const std::vector<std::string>& selected);

private:
    void added();
    void removeCurrent();
    void finishRound();

    std::function<void()> onComplete_;
    std::vector<std::string> myGames_;
    std::vector<std::string> queue_;
    std::shared_ptr<miniGame> current_;
    bool started_ = false;
    bool ended_ = false;
};
