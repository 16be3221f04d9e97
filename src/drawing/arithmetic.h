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

// Rounding half away from zero: the integer part of x, one away from zero from a half on,
// then truncate_to_int32. Inside the 64-bit range the cast is the truncation, and x less its
// truncation is the exact fraction, so the common case needs no call of trunc.
inline int32_t round_half_away(double x) {
    if (x > -9.2e18 && x < 9.2e18) {
        auto whole = static_cast<int64_t>(x);
        double fraction = x - static_cast<double>(whole);
        whole += static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
        return wrap_to_int32(whole);
    }
    double i = std::trunc(x);
    double f = x - i;
    if (f >= 0.5) i += 1.0;
    else if (f <= -0.5) i -= 1.0;
    return truncate_to_int32(i);
}

// value / divisor rounded half away from zero: the writers' conversion from micrometres to
// device units.
inline int32_t round_quotient(int32_t value, double divisor) {
    return round_half_away(static_cast<double>(value) / divisor);
}

// round_quotient by a divisor that is a whole number from 1 to 65536, known when compiled:
// the remainder says which way the quotient rounds, and the division is a multiplication.
// The real quotient rounds the same way: a fraction that is not a half lies at least
// 1/(2 divisor) from one, far more than the real division's error on a 32-bit value.
// Without a branch: which way a coordinate rounds follows no pattern.
template <int32_t divisor>
inline int32_t round_quotient_by(int32_t value) {
    static_assert(divisor >= 1 && divisor <= 65536);
    int32_t whole = value / divisor;
    int32_t rest = value % divisor;          // the sign of value, or 0
    int32_t sign = rest >> 31;               // -1 for a negative rest, else 0
    int32_t size = (rest ^ sign) - sign;     // |rest|
    int32_t away = 2 * size >= divisor;      // 1 when the quotient rounds away from zero
    return whole + ((away ^ sign) - sign);   // away toward the sign of the rest
}

// Rounding half away from zero of a real, on the low 32 bits of its truncation.
inline int32_t round_to_long(double value) {
    if (value > -9.2e18 && value < 9.2e18) {
        auto whole = static_cast<int64_t>(value);
        double fraction = value - static_cast<double>(whole);
        auto result = static_cast<uint32_t>(static_cast<uint64_t>(whole));
        result += static_cast<uint32_t>(fraction >= 0.5) - static_cast<uint32_t>(fraction <= -0.5);
        return static_cast<int32_t>(result);
    }
    double whole = std::trunc(value);
    double fraction = value - whole;
    uint32_t result = static_cast<uint32_t>(truncate_to_int32(whole));
    if (fraction >= 0.5) result += 1u;
    else if (fraction <= -0.5) result -= 1u;
    return static_cast<int32_t>(result);
}
