#pragma once
// What every mini-game of a round shares: the three callbacks (level finished, fairy action,
// close game), the frame clip `gameScreen` with its caption and close button, and the praise
// and wrong-answer sounds. A game does nothing until it is added to the display; it ends by
// removing its own children and calling exactly one of its two ending callbacks, once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Display.h"

class StarOn;

class miniGame : public glimmer::Clip {
public:
    using Callback = std::function<void()>;
    using ZanaAction = std::function<void(const std::string& action, double timp)>;

    // `name`: the game's entry in the table of games, which gives its caption frame.
    miniGame(Callback onComplete, ZanaAction zanaAction, Callback deconstructGameFunction, std::string_view name);
    ~miniGame() override;

    bool ended() const { return ended_; }
    glimmer::Clip* gameScreen() const { return gameScreen_.get(); }
    // The spoken instruction of the game's start, from the table of games.
    const std::string& instruction() const { return instruction_; }

    static constexpr int congratzSounds = 12;

protected:
    // Called once, when the game is first added to the display, after `gameScreen` is in place.
    virtual void startGame() = 0;
    // The close button was tapped: stop what this game must stop, then call closeLevel().
    virtual void closeClicked() { closeLevel(); }

    // Removes every child of the game (the game's own art first, then `gameScreen`).
    virtual void removeGameChildren();
    // The level is done: remove the children, then level finished. Only the first call acts.
    void finishLevel();
    // The game is closed: remove the children, then close game. Only the first call acts.
    void closeLevel();

    // Runs `fn` once, `ms` from now, while this game lives: the scheduler drops it with the game
    // and keeps the game alive while it runs, so `fn` needs no check of its own. The id is for
    // cancelTimer.
    uint64_t later(double ms, std::function<void()> fn) { return after(ms, std::move(fn)); }
    void zana(const std::string& action, double timp = 1000);
    // A burst of stars at `at` (this game's units), drawn over the game; the teardown above
    // stops it. The game's one burst starts again at the new point, unless `overlapping`: then
    // this burst has stars of its own, so bursts close together all play out (a pair of cards).
    void burstAt(glimmer::Point at, bool overlapping = false);
    // A right answer's item swells and settles back to its own scale where it stays (popSeconds
    // in all). An item already in a tween of its own (a flip, a shrink) is left to it.
    void pop(glimmer::DisplayObject& item);
    static constexpr double popSeconds = 0.2;
    static constexpr double popScale = 1.18;
    // "congratz" 1..12 and "wrongMp3" 1..2, drawn uniformly, each played once.
    void playPraise();
    void playWrong();
    // A whole number drawn uniformly from lo to hi (both included).
    static int randomInt(int lo, int hi);
    // A deck kept for the app's run: when empty it is filled with `items` in a random order
    // (each item in turn into a slot drawn again while taken), then dealt from the front.
    template <class T>
    static T deal(std::vector<T>& deck, const std::vector<T>& items) {
        if (deck.empty()) {
            const int n = int(items.size());
            if (n == 0) return T{};
            std::vector<T> shuffled(items.size());
            std::vector<bool> taken(items.size(), false);
            for (const T& item : items) {
                int slot = randomInt(0, n - 1);
                while (taken[slot]) slot = randomInt(0, n - 1);
                taken[slot] = true;
                shuffled[slot] = item;
            }
            deck = std::move(shuffled);
        }
        T first = deck.front();
        deck.erase(deck.begin());
        return first;
    }
    // The numbers 1 to n, the usual deck filling.
    static std::vector<int> oneTo(int n);
    static double random();

private:
    void added();
    Callback onComplete_;
    ZanaAction zanaAction_;
    Callback close_;
    int textsFrame_ = 1;
    std::string instruction_;
    bool started_ = false;
    bool ended_ = false;
    glimmer::ClipPtr gameScreen_;
    std::shared_ptr<StarOn> burst_;                // the game's one burst
    std::vector<std::shared_ptr<StarOn>> bursts_;  // overlapping ones
};
