// An asset manifest from a broken build: it checks or is refused in one reason, and every
// symbol that passes builds, every frame of it, without an exception or an unbounded size.
#include <memory>
#include <string_view>

#include "Check.h"
#include "platform/core/Library.h"
#include "platform/core/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    ManifestCheck m = readManifest(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!m.error.empty()) return 0;
    auto lib = std::make_shared<Library>();
    FUZZ_CHECK(lib->loadManifest(m.manifest, "/pack"));
    for (const std::string& name : lib->symbolNames()) {
        ClipPtr c = lib->create(name);
        FUZZ_CHECK(c != nullptr);
        for (int f = 1; f <= c->totalFrames(); ++f) c->gotoAndStop(f);
    }
    // A name the manifest does not hold is an empty clip, never an error.
    FUZZ_CHECK(lib->create("\x01not a symbol")->numChildren() == 0);
    return 0;
}
