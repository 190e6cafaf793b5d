// The units of time the listing and the result files print besides seconds, and
// the rounding of a real for an integer field of a map.
#pragma once

#include <climits>
#include <cmath>

namespace tarnix {

inline constexpr double seconds_per_day = 86400.0;
inline constexpr double days_per_year = 365.25;
inline constexpr double seconds_per_year = 31557600.0; // seconds_per_day * days_per_year, exact

// Nearest whole number, halves away from zero. A value beyond the integer range,
// or not a number (the heads of a diverged solution), gives the extreme integer of
// its sign (NaN the negative one), which no integer field of the maps can hold, so
// it prints as asterisks.
inline int nearest_int(double v) {
    if (v > -2147483648.5 && v < 2147483647.5) return int(std::round(v));
    return v > 0 ? INT_MAX : INT_MIN;
}

} // namespace tarnix
