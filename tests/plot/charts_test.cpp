// Breakthrough curves: one line per solute and population whose points are the
// file's records, placed by the axes' own tick labels.
#include "plot/charts.hpp"
#include "plot/fixtures.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace tarnix::test {
namespace {

// Pixel position = a + b * value, fitted through the first and last tick of an axis
// from their labels; the labels must all lie on that line.
struct AxisMap {
    double a = 0, b = 0;
    double at(double v) const { return a + b * v; }
};

AxisMap axis_map(const XmlElement& svg, const char* axis_class, const char* coord) {
    const XmlElement* axis = svg.first_with_class(axis_class);
    EXPECT_NE(axis, nullptr) << axis_class;
    AxisMap m;
    if (!axis) return m;
    std::vector<std::pair<double, double>> ticks; // value, pixel
    for (const auto* t : axis->with_class("tick"))
        ticks.push_back({number(t->text), number(t->attr(coord))});
    EXPECT_GE(ticks.size(), 3u) << axis_class;
    if (ticks.size() < 2) return m;
    auto [v0, p0] = ticks.front();
    auto [v1, p1] = ticks.back();
    m.b = (p1 - p0) / (v1 - v0);
    m.a = p0 - m.b * v0;
    for (auto [v, p] : ticks) EXPECT_NEAR(m.at(v), p, 0.02) << axis_class << " tick " << v;
    return m;
}

std::vector<std::pair<double, double>> points_of(const XmlElement& line) {
    std::vector<std::pair<double, double>> pts;
    std::istringstream in(line.attr("points"));
    std::string xy;
    while (in >> xy) {
        auto comma = xy.find(',');
        pts.push_back({number(xy.substr(0, comma)), number(xy.substr(comma + 1))});
    }
    return pts;
}

TEST(Charts, CurvePointsAreTheRecordsOnTheLabelledAxes) {
    TempDir dir;
    write_small_results(dir);
    plot::RunGeometry g = small_geometry();
    plot::ObsSeries s = plot::read_obs_series(dir.file("bioobs1.out"), "bioobs1.out", 2, 1);
    ASSERT_EQ(s.records.size(), 7u);
    XmlElement svg = parse_or_fail(plot::breakthrough_svg(g, s));
    AxisMap x = axis_map(svg, "x-axis", "x");
    AxisMap y = axis_map(svg, "y-axis", "y");
    AxisMap y2 = axis_map(svg, "y2-axis", "y");
    EXPECT_GT(x.b, 0);
    EXPECT_LT(y.b, 0); // larger values higher up
    auto curves = svg.with_class("curve");
    ASSERT_EQ(curves.size(), 3u);
    const char* names[] = {"solute 1", "solute 2", "population 1"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curves[k]->attr("data-series"), names[k]);
        auto pts = points_of(*curves[k]);
        ASSERT_EQ(pts.size(), s.records.size()) << names[k];
        const AxisMap& vy = k < 2 ? y : y2;
        for (std::size_t r = 0; r < pts.size(); ++r) {
            EXPECT_NEAR(pts[r].first, x.at(s.records[r].days), 0.02) << names[k] << " " << r;
            EXPECT_NEAR(pts[r].second, vy.at(s.records[r].values[k]), 0.02) << names[k] << " " << r;
        }
    }
    // axis titles carry the units
    std::string text;
    for (const auto* t : svg.with_class("axis-title")) text += t->text + "|";
    EXPECT_EQ(text, "time (days)|concentration (mg/L)|biomass (mg/L)|");
}

TEST(Charts, WellOutsideTheSubgridAndAnEmptyFile) {
    TempDir dir;
    write_small_results(dir);
    plot::RunGeometry g = small_geometry();
    plot::ObsSeries s = plot::read_obs_series(dir.file("bioobs2.out"), "bioobs2.out", 2, 1);
    std::string doc = plot::breakthrough_svg(g, s);
    parse_or_fail(doc);
    EXPECT_NE(doc.find("outside the transport subgrid"), std::string::npos);

    s.records.clear();
    g.nsol = 0; // biomass only: it takes the left axis
    XmlElement empty = parse_or_fail(plot::breakthrough_svg(g, s));
    EXPECT_EQ(empty.with_class("curve").size(), 1u);
    EXPECT_EQ(empty.first_with_class("y2-axis"), nullptr);
    EXPECT_NE(empty.first_with_class("y-axis"), nullptr);
}

} // namespace
} // namespace tarnix::test
