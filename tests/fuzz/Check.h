#pragma once
// A property a fuzz target holds on every input: a broken one aborts with its reason, which
// libFuzzer keeps as a finding and the replay test reports as a failure.
#include <cstdio>
#include <cstdlib>

#include "platform/base/Trace.h"

// The readers trace what they refuse; a run of millions of inputs keeps none of it, or the
// trace's history alone would exhaust the memory limit.
inline const bool fuzzTraceHistoryOff = [] {
    glimmer::Trace::get().setKeepHistory(false);
    return true;
}();

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: does not hold: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
