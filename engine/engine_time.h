#pragma once
// Engine time is counted in whole ticks of 1/3,000,000 s. Frame intervals of
// 1/30, 1/60 and 1/120 s, the time scales 0.3 and 1, and durations given in
// hundredths of a second are all whole numbers of ticks, so three steps of
// 1/30 s add up to exactly 0.1 s and an action ends exactly on its last step.
#include <cmath>
#include <cstdint>

namespace eng {

using Ticks = int64_t;

constexpr Ticks kTicksPerSecond = 3000000;

// Rounds to the nearest tick; negative or NaN durations become 0.
inline Ticks SecondsToTicks(double seconds) {
    if (!(seconds > 0.0)) {
        return 0;
    }
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

inline double TicksToSeconds(Ticks ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

}  // namespace eng
