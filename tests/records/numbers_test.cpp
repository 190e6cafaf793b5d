// The rounding of reals for the integer fields of the maps.
#include "records/numbers.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace tarnix {
namespace {

TEST(NearestInt, HalvesAwayFromZeroAndOutOfRange) {
    const struct {
        double v;
        int expected;
    } cases[] = {
        {0.5, 1},
        {-0.5, -1},
        {0.49, 0},
        {2.5, 3},
        {-2.5, -3},
        {9999.4, 9999},
        {-1e300, INT_MIN},
        {1e300, INT_MAX},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_int(c.v), c.expected) << c.v;
}

} // namespace
} // namespace tarnix
