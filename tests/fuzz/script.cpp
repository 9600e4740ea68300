// A script written on any system: it reads into steps or names its first bad line, and no step
// it accepts can run for more than a day of virtual time.
#include <sstream>
#include <string>

#include "Check.h"
#include "platform/sdl/ScriptParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ParsedScript ps = parseScript(in);
    FUZZ_CHECK((ps.errorLine == 0) == ps.error.empty());
    int line = 0;
    for (const Step& st : ps.steps) {
        FUZZ_CHECK(st.line > line);
        line = st.line;
        FUZZ_CHECK(!st.text.empty());
        FUZZ_CHECK(st.ms >= 0 && st.ms <= kMaxStepMs);
        // Frame counts are bounded; `expect frame` takes any frame number, it only fails to match.
        FUZZ_CHECK(st.count >= 0 && (st.kind != Step::Kind::Frames || st.count <= kMaxStepFrames));
        // The step as kept reads back as the same step.
        std::istringstream again(st.text);
        ParsedScript one = parseScript(again);
        FUZZ_CHECK(one.errorLine == 0 && one.steps.size() == 1 && one.steps[0].kind == st.kind);
    }
    if (ps.errorLine) FUZZ_CHECK(ps.errorLine > line);
    return 0;
}
