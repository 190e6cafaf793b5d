// The maps' content: one rectangle per cell, active cells coloured by value on a
// scale spanning exactly the data range, cells outside the aquifer hatched, wells
// and observation wells at their nodes, and contour lines within the head range.
#include "plot/fixtures.hpp"
#include "plot/maps.hpp"
#include "plot/scale.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

using plot::GridValues;
using plot::RunGeometry;

GridValues subgrid_values(int ks) {
    GridValues v;
    v.nx = 4;
    v.ny = 4;
    for (int jj = 1; jj <= 4; ++jj)
        for (int ii = 1; ii <= 4; ++ii) v.v.push_back(conc_at(ks, ii, jj));
    return v;
}

GridValues head_values() {
    GridValues v;
    v.nx = 7;
    v.ny = 6;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 7; ++i) v.v.push_back(head_at(i, j));
    return v;
}

// The map's frame, from its outline: where cell (1,1) starts and how big a cell is.
struct MapFrame {
    double left, top, cw, ch;
};

MapFrame frame_of(const XmlElement& svg, int nx, int ny) {
    const XmlElement* o = svg.first_with_class("outline");
    EXPECT_NE(o, nullptr);
    if (!o) return {0, 0, 1, 1};
    return {number(o->attr("x")), number(o->attr("y")), number(o->attr("width")) / nx,
            number(o->attr("height")) / ny};
}

// Column and row of the primary grid at a marker's position (a node centre).
std::pair<int, int> node_at(const MapFrame& f, int i0, int j0, const XmlElement& e) {
    double i = (number(e.attr("x")) - f.left) / f.cw - 0.5 + i0;
    double j = (number(e.attr("y")) - f.top) / f.ch - 0.5 + j0;
    EXPECT_NEAR(i, std::round(i), 0.01);
    EXPECT_NEAR(j, std::round(j), 0.01);
    return {int(std::lround(i)), int(std::lround(j))};
}

std::vector<std::pair<int, int>> nodes_of(const XmlElement& svg, const MapFrame& f, int i0, int j0,
                                          const char* cls) {
    std::vector<std::pair<int, int>> r;
    for (const auto* e : svg.with_class(cls)) r.push_back(node_at(f, i0, j0, *e));
    return r;
}

using Nodes = std::vector<std::pair<int, int>>;

TEST(Maps, ConcentrationCellsScaleAndWells) {
    RunGeometry g = small_geometry();
    GridValues c = subgrid_values(1);
    XmlElement svg = parse_or_fail(plot::subgrid_map_svg(g, c, plot::MapKind::Concentration, 1));
    // the data range over the active cells, worked out from the fixture's values
    double lo = 1e300, hi = -1e300;
    for (int jj = 1; jj <= 4; ++jj)
        for (int ii = 1; ii <= 4; ++ii)
            if (!(ii == 3 && jj == 2)) {
                lo = std::min(lo, conc_at(1, ii, jj));
                hi = std::max(hi, conc_at(1, ii, jj));
            }
    ASSERT_EQ(lo, 11.0);
    ASSERT_EQ(hi, 44.0);

    MapFrame f = frame_of(svg, 4, 4);
    EXPECT_DOUBLE_EQ(f.cw / f.ch, 2.0); // XDEL 100 by YDEL 50: true proportions
    const XmlElement* cells = svg.first_with_class("cells");
    const XmlElement* inactive = svg.first_with_class("inactive");
    ASSERT_TRUE(cells && inactive);
    ASSERT_EQ(cells->children.size(), 15u);
    ASSERT_EQ(inactive->children.size(), 1u);
    EXPECT_EQ(inactive->attr("fill"), "url(#hatch)");
    // each coloured cell sits at its place with the colour of its value
    std::set<std::pair<int, int>> seen;
    for (const auto& r : cells->children) {
        int ii = int(std::lround(number(r.attr("x")) / f.cw)) + 1;
        int jj = int(std::lround(number(r.attr("y")) / f.ch)) + 1;
        EXPECT_TRUE(seen.insert({ii, jj}).second);
        double t = (conc_at(1, ii, jj) - lo) / (hi - lo);
        EXPECT_EQ(r.attr("fill"), plot::hex(plot::ramp_colour(plot::concentration_ramp, t)))
            << ii << "," << jj;
    }
    const auto& hole = inactive->children[0];
    EXPECT_EQ(std::lround(number(hole.attr("x")) / f.cw), 2);
    EXPECT_EQ(std::lround(number(hole.attr("y")) / f.ch), 1);

    // the colour scale's ends are the data range, the highest value at the top
    const XmlElement* smin = svg.first_with_class("scale-min");
    const XmlElement* smax = svg.first_with_class("scale-max");
    ASSERT_TRUE(smin && smax);
    EXPECT_EQ(number(smin->text), lo);
    EXPECT_EQ(number(smax->text), hi);
    EXPECT_GT(number(smin->attr("y")), number(smax->attr("y")));
    for (const auto* t : svg.with_class("scale-tick")) {
        double v = number(t->text);
        EXPECT_TRUE(v > lo && v < hi) << t->text;
    }

    // wells inside the subgrid only; (6,2) and observation well 2 lie outside it
    EXPECT_EQ(nodes_of(svg, f, 2, 2, "pumping"), (Nodes{{5, 3}}));
    EXPECT_EQ(nodes_of(svg, f, 2, 2, "injection"), (Nodes{{2, 4}}));
    EXPECT_EQ(nodes_of(svg, f, 2, 2, "idle"), (Nodes{{3, 5}}));
    EXPECT_EQ(nodes_of(svg, f, 2, 2, "obs-well"), (Nodes{{3, 3}}));
    // the title is escaped, not markup
    EXPECT_NE(svg.all("title")[0]->text.find("<test> & friends"), std::string::npos);
}

TEST(Maps, HeadMapWithContoursOnThePrimaryGrid) {
    RunGeometry g = small_geometry();
    XmlElement svg = parse_or_fail(plot::head_map_svg(g, head_values()));
    ASSERT_EQ(svg.first_with_class("cells")->children.size(), 19u);
    ASSERT_EQ(svg.first_with_class("inactive")->children.size(), 42u - 19u);
    double lo = head_at(6, 5), hi = head_at(2, 2);
    EXPECT_EQ(number(svg.first_with_class("scale-min")->text), lo);
    EXPECT_EQ(number(svg.first_with_class("scale-max")->text), hi);
    MapFrame f = frame_of(svg, 7, 6);
    EXPECT_EQ(nodes_of(svg, f, 1, 1, "pumping"), (Nodes{{6, 2}, {5, 3}}));
    EXPECT_EQ(nodes_of(svg, f, 1, 1, "obs-well"), (Nodes{{3, 3}, {6, 4}}));
    // the transport subgrid is outlined
    const XmlElement* sub = svg.first_with_class("subgrid");
    ASSERT_NE(sub, nullptr);
    EXPECT_NEAR(number(sub->attr("x")), f.left + f.cw, 0.01);
    EXPECT_NEAR(number(sub->attr("width")), 4 * f.cw, 0.01);
    auto contours = svg.with_class("contour");
    ASSERT_GE(contours.size(), 3u);
    for (const auto* c : contours) {
        double level = number(c->attr("data-level"));
        EXPECT_TRUE(level > lo && level < hi) << level;
        EXPECT_FALSE(c->attr("d").empty());
    }
    // labels name levels that are drawn, each at most once
    std::set<std::string> drawn, labelled;
    for (const auto* c : contours) drawn.insert(c->attr("data-level"));
    for (const auto& t : svg.first_with_class("contour-labels")->children) {
        EXPECT_TRUE(drawn.count(t.attr("data-level"))) << t.text;
        EXPECT_TRUE(labelled.insert(t.attr("data-level")).second) << t.text;
        EXPECT_EQ(number(t.text), number(t.attr("data-level")));
    }
    EXPECT_FALSE(labelled.empty());
}

TEST(Maps, BiomassOverOrdersOfMagnitudeOnALogScale) {
    RunGeometry g = small_geometry();
    GridValues b = subgrid_values(1);
    for (auto& v : b.v)
        if (v != -999.0) v = 0.01; // the floor everywhere but in two cells
    b.at(1, 1) = 4.0;
    b.at(2, 1) = 0.2;
    XmlElement svg = parse_or_fail(plot::subgrid_map_svg(g, b, plot::MapKind::Biomass, 1));
    EXPECT_TRUE(svg.first_with_class("colour-scale")->has_class("log"));
    EXPECT_EQ(number(svg.first_with_class("scale-min")->text), 0.01);
    EXPECT_EQ(number(svg.first_with_class("scale-max")->text), 4.0);
    MapFrame f = frame_of(svg, 4, 4);
    for (const auto& r : svg.first_with_class("cells")->children) {
        int ii = int(std::lround(number(r.attr("x")) / f.cw)) + 1;
        int jj = int(std::lround(number(r.attr("y")) / f.ch)) + 1;
        double t = std::log10(b.at(ii, jj) / 0.01) / std::log10(4.0 / 0.01);
        EXPECT_EQ(r.attr("fill"), plot::hex(plot::ramp_colour(plot::biomass_ramp, t)));
    }
    // the round values between the ends sit at their logarithmic places
    const XmlElement* ramp = svg.first_with_class("ramp");
    double top = number(ramp->attr("y")), h = number(ramp->attr("height"));
    auto ticks = svg.with_class("scale-tick");
    ASSERT_FALSE(ticks.empty());
    for (const auto* t : ticks) {
        double v = number(t->text);
        double frac = std::log10(v / 0.01) / std::log10(4.0 / 0.01);
        EXPECT_NEAR(number(t->attr("y")), top + h - frac * h, 0.02) << t->text;
    }
    // concentrations keep a linear scale whatever their spread
    XmlElement conc = parse_or_fail(plot::subgrid_map_svg(g, b, plot::MapKind::Concentration, 1));
    EXPECT_FALSE(conc.first_with_class("colour-scale")->has_class("log"));
}

TEST(Maps, UniformFieldAndNoActiveCells) {
    RunGeometry g = small_geometry();
    GridValues c = subgrid_values(1);
    for (auto& v : c.v) v = 0.0;
    XmlElement flat = parse_or_fail(plot::subgrid_map_svg(g, c, plot::MapKind::Biomass, 1));
    const XmlElement* label = flat.first_with_class("scale-max");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "0");
    EXPECT_TRUE(label->has_class("scale-min"));
    for (const auto& r : flat.first_with_class("cells")->children)
        EXPECT_EQ(r.attr("fill"), plot::hex(plot::biomass_ramp.stops[0]));

    std::fill(g.active.begin(), g.active.end(), 0);
    XmlElement none = parse_or_fail(plot::head_map_svg(g, head_values()));
    EXPECT_TRUE(none.first_with_class("cells")->children.empty());
    EXPECT_EQ(none.first_with_class("inactive")->children.size(), 42u);
    EXPECT_TRUE(none.with_class("contour").empty());
    EXPECT_EQ(none.first_with_class("scale-min"), nullptr);
}

} // namespace
} // namespace tarnix::test
