#pragma once
// A small deterministic generator, so every run of a benchmark measures the same input.

#include <cstdint>

namespace vorlix::bench {

struct Lcg {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // A number in [lo, hi).
    double next(double lo, double hi)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

} // namespace vorlix::bench
