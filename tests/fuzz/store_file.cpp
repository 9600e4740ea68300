// One stored copy's bytes, as a damaged disk or a hand edit leaves them: the copy checks or it
// does not, and what checks is a one-level store that survives a write and a read unchanged.
#include <string_view>

#include "Check.h"
#include "platform/services/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The game's four stores: a copy checks as at most one of them.
    int checked = 0;
    for (const char* name : {"myDataGlimmerdell", "myDataWavelarkglimmerdell", "notifications", "glimmerdellInstall"}) {
        std::string why;
        auto copy = checkStoreCopy(name, bytes, &why);
        if (!copy) {
            FUZZ_CHECK(!why.empty());
            continue;
        }
        ++checked;
        FUZZ_CHECK(copy->payload.is_object());
        StoreValues values = storeValuesFromJson(copy->payload);
        FUZZ_CHECK(storeValuesFromJson(storeValuesToJson(values)) == values);
    }
    FUZZ_CHECK(checked <= 1);
    return 0;
}
