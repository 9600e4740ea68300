#pragma once
// A queue of calls served one at a time: a call taken off the queue holds it until somebody
// ends its progress, which starts the next.
#include <deque>
#include <functional>

#include "framework/TweenEngine.h"

namespace vessa {

class Stacker {
public:
    using Call = std::function<void(Stacker&, const Params&)>;

    // Appends the call; starts it at once and returns true when nothing is in progress.
    bool stackFunction(Call fun, Params param = {});
    void fireStack();
    bool checkProgress() const { return inProgress; }
    void startProgress() { inProgress = true; }
    void endProgress();
    size_t waiting() const { return functions.size(); }

    std::deque<Call> functions;
    std::deque<Params> parameters;
    bool inProgress = false;
};

}  // namespace vessa
