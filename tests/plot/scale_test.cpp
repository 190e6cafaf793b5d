// Tick spacing, labels and colour ramps.
#include "plot/fixtures.hpp"
#include "plot/scale.hpp"

#include <gtest/gtest.h>

namespace tarnix::plot {
namespace {

TEST(Scale, RoundTickSpacingAndLabels) {
    struct Case {
        double span;
        int target;
        double step;
    } cases[] = {{10, 5, 2},   {1, 5, 0.2},     {700, 6, 100}, {0.0032, 5, 0.0005},
                 {9.9, 10, 1}, {1e-7, 4, 2e-8}, {0, 5, 1},     {-3, 5, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(nice_step(c.span, c.target), c.step) << c.span;

    // ticks land on exact multiples, zero is a plain zero
    auto t = ticks_between(-0.3, 0.45, 0.1);
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[3], 0.0);
    EXPECT_EQ(tick_label(t[0], 0.1), "-0.3");
    EXPECT_EQ(tick_label(t[7], 0.1), "0.4");
    EXPECT_EQ(tick_label(1500, 500), "1500");
    EXPECT_EQ(tick_label(0.0025, 0.0005), "0.0025");
    EXPECT_EQ(tick_label(4e-8, 2e-8), "4E-08");
    EXPECT_EQ(tick_label(3.5e6, 5e5), "3.5E+06");
    EXPECT_TRUE(ticks_between(1, 0, 1).empty());
}

TEST(Scale, ValueLabelsKeepTheFilesFiveDigits) {
    // a value read from a 1P E12.4 field prints back as the same number
    for (const char* field :
         {"1.2346E-05", "-9.8765E+02", "1.0000E+00", "3.3333E+07", "5.0000E-03"}) {
        double v = std::strtod(field, nullptr);
        EXPECT_EQ(test::number(value_label(v)), v) << field << " -> " << value_label(v);
    }
    EXPECT_EQ(value_label(12.5), "12.5");
    EXPECT_EQ(value_label(0), "0");
}

TEST(Scale, LogarithmicScaleForWideSpreads) {
    EXPECT_FALSE(value_scale(0.0, 5.0, true).log); // a zero has no logarithm
    EXPECT_FALSE(value_scale(0.1, 9.9, true).log); // under two decades
    EXPECT_FALSE(value_scale(0.01, 4.0, false).log);
    ValueScale s = value_scale(0.01, 10.0, true);
    ASSERT_TRUE(s.log);
    EXPECT_DOUBLE_EQ(s.position(0.1), 1.0 / 3);
    EXPECT_EQ(log_ticks(0.01, 4.0), (std::vector<double>{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2}));
    EXPECT_EQ(log_ticks(3e-6, 5.0), (std::vector<double>{1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1}));
}

TEST(Scale, RampEndsAndMidpoints) {
    EXPECT_EQ(hex(ramp_colour(concentration_ramp, 0)), "#ffffcc");
    EXPECT_EQ(hex(ramp_colour(concentration_ramp, 1)), "#800026");
    EXPECT_EQ(hex(ramp_colour(concentration_ramp, -1)), "#ffffcc");
    EXPECT_EQ(hex(ramp_colour(concentration_ramp, 7)), "#800026");
    // halfway between the first two of nine stops (1/16 of the way)
    EXPECT_EQ(hex(ramp_colour(concentration_ramp, 1.0 / 16)), "#fff6b6");
    EXPECT_EQ(scale_position(5, 5, 5), 0.0);
    EXPECT_EQ(scale_position(7.5, 5, 10), 0.5);
}

} // namespace
} // namespace tarnix::plot
