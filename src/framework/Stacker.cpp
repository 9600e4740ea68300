/*
 * Runs queued calls in order of arrival, keeping each call and its parameters at the same index of
 * two deques.
 */
#include "framework/Stacker.h"

namespace vessa {

bool Stacker::stackFunction(Call fun, Params param) {
    functions.push_back(std::move(fun));
    parameters.push_back(std::move(param));
    if (inProgress) return false;
    fireStack();
    return true;
}

void Stacker::fireStack() {
    if (inProgress || functions.empty()) return;
    // Set before the call, so a function that stacks another only queues it.
    inProgress = true;
    Call fun = std::move(functions.front());
    Params param = std::move(parameters.front());
    functions.pop_front();
    parameters.pop_front();
    if (fun) fun(*this, param);
}

void Stacker::endProgress() {
    inProgress = false;
    fireStack();
}

}  // namespace vessa
