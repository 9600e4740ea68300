// A settings file a parent edits by hand, and the same bytes as a --set on the command line:
// refused whole or read key by key, never deeper or larger than the bounds.
#include <string_view>

#include "Check.h"
#include "platform/services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto flat = parseSettingsText(text, &why);
    FUZZ_CHECK(flat.has_value() == why.empty());
    if (flat) {
        MemorySettings s;
        for (auto& [k, v] : *flat) {
            bool kept = s.set(k, v);
            FUZZ_CHECK(!kept || findSettingKey(k));
        }
        for (auto& k : settingKeys()) {
            if (k.type == SettingType::Integer) {
                int64_t v = s.getInt(k.key);
                FUZZ_CHECK(v == k.intDefault || (v >= k.min && v <= k.max));
            }
        }
    }
    // A refused override leaves the settings as they were.
    MemorySettings s;
    bool ok = checkOverride(text).empty();
    FUZZ_CHECK(s.applyOverride(text) == ok);
    if (!ok) FUZZ_CHECK(s.values().empty());
    return 0;
}
