#pragma once
// The 32-bit arithmetic of coordinates: sums and differences wrap as on the plotter's host
// instead of overflowing, and reals become the low 32 bits of their truncated 64-bit value.
#include <cmath>
#include <cstdint>

inline int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrapping_subtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrap_to_int32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Beyond the 64-bit range the value stops at its limit; NaN gives 0.
inline int32_t truncate_to_int32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return wrap_to_int32(INT64_MAX);
    if (value <= -9.2e18) return wrap_to_int32(INT64_MIN);
    return wrap_to_int32(static_cast<int64_t>(value));
}
