/*
 * Puts a sum in words before an action and runs the action once the right answer is tapped.
 * requestAction draws the sum and the wrong answers, shows the art and keeps the action in
 * action_; the click listener and the BACK listener both end in close(), which takes the gate down
 * and then runs or drops the action. clip_ doubles as the open flag, being set just while a
 * question is up. A setting can turn the question off, and then the action runs at once.
 */
#include "screens/parentalGate.h"

#include <algorithm>
#include <array>

#include "platform/base/Trace.h"
#include "platform/core/Library.h"
#include "platform/core/Runtime.h"
#include "platform/services/Settings.h"
#include "shared/Services.h"
#include "shared/screenGuard.h"

using namespace glimmer;

namespace {

constexpr std::array<const char*, 10> kWords = {"zero", "one", "two",   "three", "four",
                                                "five", "six", "seven", "eight", "nine"};

void openNow(const std::string& url) {
    UrlOpener* urls = AppServices::get().urls;
    if (!urls) {
        trace("no way to open " + url);
        return;
    }
    if (!urls->open(url)) trace("could not open " + url);
}

void setText(Clip* parent, const std::string& name, const std::string& text) {
    if (!parent) return;
    if (auto* t = dynamic_cast<TextField*>(parent->child(name))) t->setText(text);
}

}  // namespace

// A number outside 0 to 9 comes back in digits: word(12) gives "12".
std::string parentalGate::word(int n) { return n >= 0 && n < int(kWords.size()) ? kWords[n] : std::to_string(n); }

parentalGate::~parentalGate() {
    if (clip_) {
        // The stage can outlive the gate and the key listener captures a bare `this`, so it has to
        // come off here. With the runtime gone there is no stage to ask.
        if (Runtime::exists() && keyListener_) Runtime::get().stage().off(keyListener_);
        clip_->removeFromParent();
    }
}

void parentalGate::request(const std::string& url) {
    requestAction(url, [url] { openNow(url); });
}

void parentalGate::requestAction(const std::string& what, std::function<void()> action) {
    auto* settings = AppServices::get().settings;
    // Without settings the question is still put; it takes a setting that reads false to skip it.
    if (settings && !settings->getBool("parentalGate")) {
        if (action) action();
        return;
    }
    if (clip_ || !Runtime::exists()) return;  // one question at a time
    Runtime& rt = Runtime::get();
    Random& rnd = rt.random();
    const int span = highest - lowest + 1;
    // With 2 and 9 the span is 8, so each addend is 2 to 9 and the sum 4 to 18.
    const int a = lowest + rnd.below(span), b = lowest + rnd.below(span);
    right_ = a + b;
    question_ = "Tap " + word(a) + " plus " + word(b);
    // Three other sums near the right one, each shown once.
    std::array<int, answers> shown{};
    rightSlot_ = rnd.below(answers);
    shown[rightSlot_] = right_;
    for (int slot = 0; slot < answers; ++slot) {
        if (slot == rightSlot_) continue;
        int n;
        // Drawn from 4 to 18, the range of the real sums. The right answer already sits in its
        // slot, and unfilled slots hold 0, which is below that range, so the search rejects just
        // true repeats.
        do n = 2 * lowest + rnd.below(2 * highest - 2 * lowest + 1);
        while (std::find(shown.begin(), shown.end(), n) != shown.end());
        shown[slot] = n;
    }

    action_ = std::move(action);
    clip_ = rt.library().create("parentalGate");
    clip_->setName("parentalGate");
    setText(clip_.get(), "questionTxt", question_);
    for (int slot = 0; slot < answers; ++slot)
        if (auto* btn = clip_->clip("answer" + std::to_string(slot + 1)))
            setText(btn, "label", std::to_string(shown[slot]));
    // Over everything, the more-games panel included.
    rt.stage().addChild(clip_);
    screenGuard::arm();
    clip_->on(ev::Click, [this](Event& e) { tapped(e); });
    // BACK closes the gate before anything beneath it hears the key.
    keyListener_ = rt.stage().on(
        ev::KeyDown,
        [this](Event& e) {
            if (e.keyCode != key::Back || !clip_) return;
            e.preventDefault();
            e.stopImmediatePropagation();
            close(false);
        },
        true, 1000, clip_);
    Trace::get().record("gate", {{"op", "open"}, {"answer", "answer" + std::to_string(rightSlot_ + 1)}, {"for", what}});
}

void parentalGate::tapped(Event& e) {
    auto* t = e.targetObject();
    if (!t || !clip_) return;
    const std::string& n = t->name();
    if (n == "gateClose") {
        close(false);
    } else if (n.rfind("answer", 0) == 0 && n.size() == 7) {
        // Slots count from 0 and names from 1: with rightSlot_ at 2, "answer3" passes.
        close(n == "answer" + std::to_string(rightSlot_ + 1));
    }
    // Any other touch on the gate does nothing, and reaches nothing beneath it.
}

void parentalGate::close(bool passed) {
    if (!clip_) return;
    // Moving clip_ out marks the gate closed at once, while `gate` keeps the art alive to the end
    // of this method.
    auto gate = std::move(clip_);
    if (Runtime::exists() && keyListener_) Runtime::get().stage().off(keyListener_);
    keyListener_ = 0;
    gate->offType(ev::Click);
    gate->removeFromParent();
    screenGuard::arm();
    Trace::get().record("gate", {{"op", passed ? "pass" : "fail"}});
    // Taken out and run last, so the action may itself ask a new question: clip_ and action_ are
    // empty by then.
    auto action = std::move(action_);
    action_ = nullptr;
    if (passed && action) action();
}
