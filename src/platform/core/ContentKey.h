#pragma once
// Keys named by content: what would draw the same pixels gets the same key, whichever object
// asks. 64-bit FNV-1a; each kind of leaf starts with its own tag, so kinds never meet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace glimmer {

class ContentKey {
public:
    explicit ContentKey(std::string_view tag) { add(tag); }
    ContentKey& bytes(const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ c[i]) * 1099511628211ull;
        return *this;
    }
    ContentKey& add(uint64_t v) { return bytes(&v, sizeof v); }
    ContentKey& add(int v) { return add(uint64_t(int64_t(v))); }
    ContentKey& add(double v) {
        if (v == 0) v = 0;  // -0 and 0 draw alike
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return add(u);
    }
    ContentKey& add(std::string_view s) {
        add(uint64_t(s.size()));
        return bytes(s.data(), s.size());
    }
    // Never 0, which means "nothing to draw".
    uint64_t value() const { return h_ ? h_ : 1; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

}  // namespace glimmer
