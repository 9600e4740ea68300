#pragma once
// The parental gate: before any link leaves the game, a question in words that an adult reads
// and a pre-reader cannot ("Tap nine plus four"), with four answers in digits. The right answer
// opens the link; a wrong one, the close button or BACK closes the gate and opens nothing. The
// gate lies over everything and takes every touch while it is up.
//
//   AppData::linkGate = std::make_shared<parentalGate>();
//   AppData::linkGate->request("market://search?q=pub:Quillon+media");
//
// requestAction puts the same question before another app's launch.
//
// Trace: {"kind":"gate","op":"open","answer":"answerN","for":<the link or "launch <id>">} (N the
// right one), then "pass" or "fail"; the link's own "url" record follows only a pass. The
// setting parentalGate = false (a deployment with its own check) opens links at once.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Display.h"
#include "platform/services/Url.h"

class parentalGate : public glimmer::LinkGate {
public:
    static constexpr int answers = 4;
    // Each addend is written as a word; their sum is shown in digits.
    static constexpr int lowest = 2, highest = 9;

    parentalGate() = default;
    ~parentalGate() override;

    void request(const std::string& url) override;
    void requestAction(const std::string& what, std::function<void()> action) override;

    bool isOpen() const { return clip_ != nullptr; }
    glimmer::Clip* clip() const { return clip_.get(); }
    const std::string& question() const { return question_; }
    int rightAnswer() const { return right_; }

    // "nine" for 9 (2 to 9).
    static std::string word(int n);

private:
    void tapped(glimmer::Event& e);
    void close(bool passed);

    glimmer::ClipPtr clip_;
    std::function<void()> action_;
    std::string question_;
    int right_ = 0;
    int rightSlot_ = 0;
    glimmer::ListenerId keyListener_ = 0;
};
