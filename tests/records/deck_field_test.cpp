// The test decks' field writer: every value written reads back under its layout.
#include "records/layout.hpp"
#include "support/deck_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix {
namespace {

// Writes each value into a field of w characters with fixed_field, then reads it through
// read_fixed under the G layout built from the same w and d, so writer and reader are checked
// against each other.
TEST(DeckFields, ReadBackUnderTheirLayouts) {
    struct Case {
        double v;
        int w, d;
    } cases[] = {{0.25, 5, 0},    {86400, 5, 0},
                 {1e-3, 5, 0},    {31557600, 5, 0},
                 {1e-8, 4, 1},    {5e-7, 4, 1},
                 {-0.5, 4, 1},    {0.01, 10, 3},
                 {3.3e-5, 10, 3}, {100, 3, 0},
                 {99.5, 12, 0},   {-0.05, 10, 2},
                 {1.5, 4, 0},     {0.3333333333333333, 10, 2}};
    for (const auto& c : cases) {
        std::string f = test::fixed_field(c.v, c.w, c.d);
        ASSERT_EQ(int(f.size()), c.w);
        TextIn in;
        in.assign(f + "\n", "deck");
        double back = 0;
        std::string layout = "(G" + std::to_string(c.w) + "." + std::to_string(c.d) + ")";
        read_fixed(in, Layout(layout), "field", {back});
        // The tolerance is 2% of the value because narrow fields cannot hold every digit, and
        // being relative it still rejects 1e-8 read back as zero.
        EXPECT_NEAR(back, c.v, std::fabs(c.v) * 0.02) << f << " under " << layout;
    }
}

} // namespace
} // namespace tarnix
