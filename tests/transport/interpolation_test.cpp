// Velocity at a particle: uniform and linear fields, and the substitutions next
// to sources and inactive cells.
#include "transport/particle_kernels.hpp"
#include "transport/transport_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnix {
namespace {

using test::make_tracker;

struct Point {
    double x, y;
};

// nodes, faces, lines through the node, the four quadrants, and cell corners
const Point positions[] = {{4, 4},       {4.2, 3.7},   {3.5, 4.5},  {4, 3.6},  {3.75, 4},
                           {4.49, 4.49}, {3.51, 3.51}, {4.5, 4},    {4, 4.5},  {3.5, 3.5},
                           {4.3, 4.3},   {3.6, 4.4},   {4.25, 3.5}, {3.9, 4.0}};

TEST(Interpolation, ReproducesAUniformFieldAnywhere) {
    auto t = make_tracker(7, 7, 4, 2.0);
    Model& m = t->m();
    test::set_uniform_flow(m, 0.6, -0.2);
    for (const auto& p : positions) {
        double vx, vy;
        ASSERT_TRUE(interpolate_velocity(m.pg, 7, 7, p.x, p.y, vx, vy));
        EXPECT_DOUBLE_EQ(vx, 0.3) << p.x << "," << p.y;
        EXPECT_DOUBLE_EQ(vy, -0.1) << p.x << "," << p.y;
    }
}

// A field linear in x and y: x flow a + b x + e y at nodes (x = i) and faces
// (x = i + 1/2), y flow c + d y + f x likewise.
TEST(Interpolation, ReproducesNodeAndFaceValuesOfALinearField) {
    auto t = make_tracker(7, 7, 4, 2.0);
    Model& m = t->m();
    const double a = 0.5, b = 0.25, e = -0.125, c = -0.3, d = 0.75, f = 0.0625;
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) {
            m.pg.VX(i, j) = a + b * i + e * j;
            m.pg.QFX(i, j) = a + b * (i + 0.5) + e * j;
            m.pg.VY(i, j) = c + d * j + f * i;
            m.pg.QFY(i, j) = c + d * (j + 0.5) + f * i;
        }
    for (const auto& p : positions) {
        double vx, vy;
        ASSERT_TRUE(interpolate_velocity(m.pg, 7, 7, p.x, p.y, vx, vy));
        EXPECT_NEAR(vx, (a + b * p.x + e * p.y) / 2.0, 1e-14) << p.x << "," << p.y;
        EXPECT_NEAR(vy, (c + d * p.y + f * p.x) / 2.0, 1e-14) << p.x << "," << p.y;
    }
}

// Unit flows everywhere except the node values at (4,4), which are 100: a
// particle that uses them shows it.
struct SubstitutionCase {
    const char* name;
    double x, y;
    double rec, leak;
    double vx, vy; // expected
};

const SubstitutionCase source_cases[] = {
    {"no source, quadrant 1", 3.8, 3.7, 0, 0, 42.58, 32.68},
    {"well, quadrant 1: node corners take the face values", 3.8, 3.7, -1, 0, 1, 1},
    {"well, particle on its node: no substitution", 4, 4, 5, 0, 100, 100},
    {"leak 0.09 inside a quadrant is a source", 3.8, 3.7, 0, 0.09, 1, 1},
    {"leak 0.09 on the row line is not", 3.8, 4.0, 0, 0.09, 60.4, 0.2 * 1 + 0.8 * 100},
    {"leak above 0.09 on the row line: x corner only", 3.8, 4.0, 0, 0.0900001, 1,
     0.2 * 1 + 0.8 * 100},
    {"leak above 0.09 on the column line: y corner only", 4.0, 3.7, 0, 0.1, 70.3, 1},
};

TEST(Interpolation, SourceNodeSubstitution) {
    for (const auto& sc : source_cases) {
        SCOPED_TRACE(sc.name);
        auto t = make_tracker(7, 7, 4);
        Model& m = t->m();
        test::set_uniform_flow(m, 1.0, 1.0);
        m.pg.VX(4, 4) = m.pg.VY(4, 4) = 100.0;
        m.pg.REC(4, 4) = sc.rec;
        m.pg.LEAK(4, 4) = sc.leak;
        double vx, vy;
        ASSERT_TRUE(interpolate_velocity(m.pg, 7, 7, sc.x, sc.y, vx, vy));
        EXPECT_NEAR(vx, sc.vx, 1e-12);
        EXPECT_NEAR(vy, sc.vy, 1e-12);
    }
}

// x flows equal to the row number, y flows equal to the column number; particles
// in quadrant 1 of cell (4,4) next to one inactive cell.
struct InactiveCase {
    const char* name;
    int i, j; // the inactive cell
    double x, y;
    double vx, vy;
};

const InactiveCase inactive_cases[] = {
    {"all active", 0, 0, 3.8, 3.7, 0.3 * 3 + 0.7 * 4, 0.2 * 3 + 0.8 * 4},
    // upper neighbour inactive: the x velocity no longer depends on y
    // (and the y face corner of the left column takes the value of the own column)
    {"upper inactive", 4, 3, 3.8, 3.7, 4, 0.2 * (0.6 * 4 + 0.4 * 3) + 0.8 * 4},
    {"upper inactive, other y", 4, 3, 3.6, 3.9, 4, 0.4 * (0.2 * 4 + 0.8 * 3) + 0.6 * 4},
    // left neighbour inactive: the y velocity no longer depends on x
    {"left inactive", 3, 4, 3.8, 3.7, 0.3 * (0.4 * 4 + 0.6 * 3) + 0.7 * 4, 4},
    // diagonal alone: face corners carried over, node corners kept
    {"diagonal inactive", 3, 3, 3.8, 3.7, 0.3 * (0.4 * 4 + 0.6 * 3) + 0.7 * 4,
     0.2 * (0.6 * 4 + 0.4 * 3) + 0.8 * 4},
};

TEST(Interpolation, InactiveNeighbourSubstitution) {
    for (const auto& ic : inactive_cases) {
        SCOPED_TRACE(ic.name);
        auto t = make_tracker(7, 7, 4);
        Model& m = t->m();
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 7; ++j) {
                m.pg.VX(i, j) = m.pg.QFX(i, j) = j;
                m.pg.VY(i, j) = m.pg.QFY(i, j) = i;
            }
        if (ic.i) m.pg.THCK(ic.i, ic.j) = 0.0;
        double vx, vy;
        ASSERT_TRUE(interpolate_velocity(m.pg, 7, 7, ic.x, ic.y, vx, vy));
        EXPECT_NEAR(vx, ic.vx, 1e-12);
        EXPECT_NEAR(vy, ic.vy, 1e-12);
    }
}

TEST(Interpolation, OffsetsThatAreNotNumbersGiveNoVelocity) {
    auto t = make_tracker(7, 7, 4);
    Model& m = t->m();
    test::set_uniform_flow(m, 1.0, 1.0);
    double vx = 5, vy = 5;
    EXPECT_FALSE(
        interpolate_velocity(m.pg, 7, 7, 4.2, std::numeric_limits<double>::quiet_NaN(), vx, vy));
    EXPECT_EQ(vx, 0.0);
    EXPECT_EQ(vy, 0.0);
}

// A border cell holding water (warned when the deck is read): the flows beyond
// the grid count as zero, nothing is read outside the arrays.
TEST(Interpolation, BeyondTheGridCountsAsNoFlow) {
    auto t = make_tracker(5, 5, 4);
    Model& m = t->m();
    test::set_uniform_flow(m, 1.0, 1.0);
    m.pg.THCK(1, 3) = 1.0;
    double vx, vy;
    ASSERT_TRUE(interpolate_velocity(m.pg, 5, 5, 0.75, 3.0, vx, vy));
    // face value beyond the grid is 0, node value 1: halfway between
    EXPECT_NEAR(vx, 0.5, 1e-15);
    EXPECT_TRUE(std::isfinite(vy));
}

} // namespace
} // namespace tarnix
