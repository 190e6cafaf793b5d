// Marching squares: the line lies where the field, interpolated along the square
// edges, equals the level; squares with an inactive corner carry no line;
// saddles follow their centre value.
#include "plot/contours.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tarnix::plot {
namespace {

struct Field {
    int nx, ny;
    std::vector<double> v;
    std::vector<unsigned char> on;
    Field(int nx_, int ny_, double (*f)(double, double)) : nx(nx_), ny(ny_) {
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) v.push_back(f(i, j));
        on.assign(v.size(), 1);
    }
    double at(int i, int j) const { return v[std::size_t((i - 1) + (j - 1) * nx)]; }
    // linear interpolation along the grid edge a point lies on
    double on_edge(double x, double y) const {
        int i = int(std::floor(x)), j = int(std::floor(y));
        double fx = x - i, fy = y - j;
        if (fx > 1e-12) return at(i, j) + fx * (at(i + 1, j) - at(i, j));
        if (fy > 1e-12) return at(i, j) + fy * (at(i, j + 1) - at(i, j));
        return at(i, j);
    }
};

TEST(Contours, PointsLieOnTheLevelAlongSquareEdges) {
    // a cone of drawdown around node (5,4): closed rings
    Field f(9, 7, [](double x, double y) { return std::hypot(x - 5, y - 4); });
    for (double level : {0.5, 1.7, 2.5}) {
        auto segs = contour_segments(f.v.data(), f.on.data(), f.nx, f.ny, level);
        ASSERT_FALSE(segs.empty());
        for (const auto& s : segs) {
            EXPECT_NEAR(f.on_edge(s.x1, s.y1), level, 1e-12);
            EXPECT_NEAR(f.on_edge(s.x2, s.y2), level, 1e-12);
        }
        // a ring inside the grid is closed: every end point is shared by two segments
        for (const auto& s : segs) {
            int shared = 0;
            for (const auto& t : segs)
                shared += (std::hypot(t.x1 - s.x1, t.y1 - s.y1) < 1e-12) +
                          (std::hypot(t.x2 - s.x1, t.y2 - s.y1) < 1e-12);
            EXPECT_EQ(shared, 2) << level;
        }
    }
}

TEST(Contours, StraightFieldGivesStraightLinesAndInactiveNodesCutThem) {
    // heads falling by 1 per column: the level 3.25 runs down between columns 3 and 4
    Field f(6, 5, [](double x, double) { return 7.0 - x; });
    auto segs = contour_segments(f.v.data(), f.on.data(), f.nx, f.ny, 3.25);
    ASSERT_EQ(segs.size(), 4u); // one per row of squares
    for (const auto& s : segs) {
        EXPECT_DOUBLE_EQ(s.x1, 3.75);
        EXPECT_DOUBLE_EQ(s.x2, 3.75);
        EXPECT_EQ(std::fabs(s.y2 - s.y1), 1.0);
    }
    f.on[std::size_t((4 - 1) + (3 - 1) * f.nx)] = 0; // node (4,3) outside the aquifer
    EXPECT_EQ(contour_segments(f.v.data(), f.on.data(), f.nx, f.ny, 3.25).size(), 2u);
    // a level on a node value counts the node as above: no doubled lines
    EXPECT_EQ(contour_segments(f.v.data(), f.on.data(), f.nx, f.ny, 4.0).size(), 2u);
}

TEST(Contours, SaddleFollowsTheCentreValue) {
    // corners 1 0 / 0 1 (upper left and lower right high); centre 0.5
    double v[] = {1, 0, 0, 1};
    unsigned char on[] = {1, 1, 1, 1};
    auto below = contour_segments(v, on, 2, 2, 0.6); // centre below: the high corners are cut off
    ASSERT_EQ(below.size(), 2u);
    EXPECT_DOUBLE_EQ(below[0].x1, 1.0); // left edge ...
    EXPECT_DOUBLE_EQ(below[0].y2, 1.0); // ... to top edge, around the upper left corner
    auto above = contour_segments(v, on, 2, 2, 0.4); // centre above: the low corners are cut off
    ASSERT_EQ(above.size(), 2u);
    EXPECT_DOUBLE_EQ(above[0].y1, 1.0); // top edge ...
    EXPECT_DOUBLE_EQ(above[0].x2, 2.0); // ... to right edge, around the upper right corner
}

TEST(Contours, LevelsAreRoundAndInsideTheRange) {
    EXPECT_EQ(contour_levels(91.3, 99.2, 10),
              (std::vector<double>{92, 93, 94, 95, 96, 97, 98, 99}));
    EXPECT_EQ(contour_levels(0, 1, 5), (std::vector<double>{0.2, 0.4, 0.6000000000000001, 0.8}));
    EXPECT_TRUE(contour_levels(5, 5, 10).empty());
}

} // namespace
} // namespace tarnix::plot
