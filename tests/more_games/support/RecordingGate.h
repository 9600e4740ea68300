#pragma once
// A parental gate that holds each request until the test answers it as the adult would.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/Url.h"

class RecordingGate : public glimmer::LinkGate {
public:
    void request(const std::string& url) override {
        requestAction(url, [this, url] { opened.push_back(url); });
    }
    void requestAction(const std::string& what, std::function<void()> action) override {
        asked.push_back(what);
        waiting_ = std::move(action);
    }
    // The adult answers the question now up: right (`passed`) or wrong, or closes it.
    void answer(bool passed) {
        auto action = std::move(waiting_);
        waiting_ = nullptr;
        if (passed && action) action();
    }
    bool isUp() const { return waiting_ != nullptr; }

    std::vector<std::string> asked;   // every question, by what it stands before
    std::vector<std::string> opened;  // links let through

private:
    std::function<void()> waiting_;
};
