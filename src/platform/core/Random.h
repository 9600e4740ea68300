#pragma once
// The one source of chance: uniform in [0, 1), seedable, injected everywhere.
#include <cstdint>

namespace glimmer {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { reseed(seed); }
    void reseed(uint64_t seed) {
        state_ = seed;
        seed_ = seed;
    }
    uint64_t seed() const { return seed_; }
    // splitmix64: tiny, fast, and the same on every platform.
    uint64_t nextBits() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double next() { return double(nextBits() >> 11) * (1.0 / 9007199254740992.0); }
    // A whole number by truncation: uniform over [0, n).
    int below(int n) { return n <= 0 ? 0 : int(next() * n); }

private:
    uint64_t state_ = 0;
    uint64_t seed_ = 0;
};

}  // namespace glimmer
