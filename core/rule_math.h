#pragma once
// Small arithmetic helpers shared by the game rules' sources.
#include <climits>
#include <cmath>

namespace rules {

// The multiplier of a percent bonus: 1 + p / 100, in single precision.
inline float PercentFactor(float percent) {
    return 1.0f + percent / 100.0f;
}

// Truncation toward zero into an int. Values beyond the int range clamp to
// its ends and NaN gives 0, where a plain conversion would be undefined.
inline int TruncInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT_MAX;
    }
    if (value <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// A 64-bit sum clamped into the int range.
inline int ClampInt(long long value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace rules
