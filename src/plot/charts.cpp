// Breakthrough-curve charts of the observation wells.
#include "plot/charts.hpp"

#include "plot/scale.hpp"
#include "plot/svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnix::plot {

namespace {

// The plot rectangle spans x 84 to 664 and y 62 to 362. The 116 units left of the width on its
// right hold the ticks, labels and title of a second value axis, whose title stands at x 730, so a
// wider plot needs a wider chart.
constexpr double width = 780;
constexpr double left = 84, top = 62, plot_w = 580, plot_h = 300;
constexpr double max_markers = 60; // beyond this many records the points would blur the line

// Curves and legend pick from these tables with literal moduli, 5 and 2, which must follow any
// change in the number of entries.
const char* const solute_colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"};
const char* const population_colours[] = {"#8c564b", "#17becf"};

// An axis from lo to hi, widened to round values.
struct Axis {
    // After make_axis both ends are multiples of step and hi lies above lo, which x_of and y_of
    // need because they divide by the difference.
    double lo = 0, hi = 1, step = 1;
};

Axis make_axis(double lo, double hi, int target) {
    // An empty range is opened upwards first: 0 to 0 becomes 0 to 1, and 50 to 50 becomes 50 to
    // 55.
    if (!(hi > lo)) hi = lo + (lo == 0 ? 1.0 : std::fabs(lo) * 0.1);
    Axis a;
    a.step = nice_step(hi - lo, target);
    // The slack absorbs rounding in the division: a quotient of 2.9999999999 counts as 3 instead
    // of falling to 2, which would add an empty interval below the data. The upper end does the
    // same in the other direction.
    a.lo = std::floor(lo / a.step + 1e-9) * a.step;
    a.hi = std::ceil(hi / a.step - 1e-9) * a.step;
    if (!(a.hi > a.lo)) a.hi = a.lo + a.step;
    return a;
}

double x_of(const Axis& a, double t) {
    return left + (t - a.lo) / (a.hi - a.lo) * plot_w;
}
// SVG y grows downwards, so the value is subtracted from the bottom edge: on an axis from 0 to 20,
// the value 5 lands at 362 - 75 = 287.
double y_of(const Axis& a, double v) {
    return top + plot_h - (v - a.lo) / (a.hi - a.lo) * plot_h;
}

// Range of the values v[first..first+n-1] of all records; the axis starts at 0
// unless a value lies below it.
Axis value_axis(const ObsSeries& s, int first, int n) {
    // Starting both ends at 0 keeps zero on the axis. With no records, n of 0 or only zeros the
    // range stays 0 to 0, which make_axis opens.
    double lo = 0, hi = 0;
    for (const auto& r : s.records)
        for (int k = first; k < first + n; ++k) {
            lo = std::min(lo, r.values[k]);
            hi = std::max(hi, r.values[k]);
        }
    return make_axis(lo, hi, 6);
}

void draw_value_axis(SvgWriter& svg, const Axis& a, bool right, const std::string& title) {
    double x = right ? left + plot_w : left;
    svg.open("g", attr("class", right ? "y2-axis" : "y-axis") + attr("font-size", "11"));
    for (double v : ticks_between(a.lo, a.hi, a.step)) {
        double y = y_of(a, v);
        svg.element("line", attr("x1", right ? x : x - 5) + attr("y1", y) +
                                attr("x2", right ? x + 5 : x) + attr("y2", y) +
                                attr("stroke", "#000000"));
        svg.text(right ? x + 8 : x - 8, y, tick_label(v, a.step),
                 attr("class", "tick") + attr("text-anchor", right ? "start" : "end") +
                     attr("dominant-baseline", "middle"));
    }
    // The title is turned about its own anchor point; a rotation without a centre would swing it
    // around the chart's origin.
    double tx = right ? x + 66 : 22, ty = top + plot_h / 2;
    svg.text(tx, ty, title,
             attr("class", "axis-title") + attr("text-anchor", "middle") +
                 attr("transform", "rotate(-90 " + px(tx) + " " + px(ty) + ")"));
    svg.close();
}

// The distinct units of series first..first+n-1 (1-based within their kind), in order.
std::string units_of(const RunNames& names, bool solutes, int n) {
    // A linear search keeps the order of first appearance, so mg/L, mg/L, ug/L gives "mg/L, ug/L".
    std::vector<std::string> units;
    for (int k = 1; k <= n; ++k) {
        std::string u = solutes ? names.solute_units(k) : names.population_units(k);
        if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
    }
    std::string out;
    for (const auto& u : units) out += (out.empty() ? "" : ", ") + u;
    return out;
}

// Here k is the 0-based position in a record's values, solutes first, while the names count from 1
// within each kind: with two solutes, k = 2 is population 1.
std::string series_name(const RunNames& names, int nsol, int k) {
    return k < nsol ? names.solute_name(k + 1) : names.population_name(k - nsol + 1);
}

// The argument is already in the run's time unit, which need not be days.
std::string days_label(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6g", d);
    return b;
}

} // namespace

// Later SVG elements paint over earlier ones, so the grid comes first and the curves follow the
// frame and axes. Each group opened must be closed before the next part, or that part would
// inherit its attributes.
std::string breakthrough_svg(const RunGeometry& g, const ObsSeries& s) {
    const int nsol = g.nsol, npop = g.npop;
    const int nseries = nsol + npop;
    // Rounds up to rows of four entries: five series take two rows, giving a height of 62 + 300 +
    // 56 + 40 + 10 = 468.
    const int legend_rows = (nseries + 3) / 4;
    const double height = top + plot_h + 56 + 20 * std::max(legend_rows, 1) + 10;
    std::string heading = "Observation well " + std::to_string(s.well);
    std::string where = "column " + std::to_string(s.ix) + ", row " + std::to_string(s.iy);
    SvgWriter svg(width, height, heading + " (" + where + "): " + g.title);

    // times in the run's time unit (days unless the side file says otherwise)
    const RunNames& names = g.names;
    // Records hold days; with 365 days per unit, a record at 730 days is drawn at 2. The divisor
    // must not be zero.
    const double per = names.days_per_time_unit;
    auto when = [per](const ObsRecord& r) { return r.days / per; };
    // The time axis includes 0 even when the first record is later, so a single record at a
    // positive time still has a range.
    double t0 = 0, t1 = 0;
    for (const auto& r : s.records) {
        t0 = std::min(t0, when(r));
        t1 = std::max(t1, when(r));
    }
    Axis xa = make_axis(t0, t1, 6);
    // Each record must hold nsol + npop values, the solutes before the populations.
    Axis ya = value_axis(s, 0, nsol);
    Axis ba = value_axis(s, nsol, npop);

    svg.text(left, 24, heading + " at " + where,
             attr("font-size", "16") + attr("font-weight", "bold"));
    std::string sub = std::to_string(s.records.size()) + " records";
    // The first and last records exist only in a non-empty series, and they give the true span
    // only if the records are in time order.
    if (!s.records.empty())
        sub += " from " + days_label(when(s.records.front())) + " to " +
               days_label(when(s.records.back())) + " " + names.time_unit;
    bool outside = !g.in_subgrid(s.ix, s.iy);
    if (outside) sub += "; the well lies outside the transport subgrid, so its records carry zeros";
    svg.text(left, 42, sub, attr("font-size", "12") + attr("fill", "#404040"));

    // grid lines at the ticks, then the frame
    svg.open("g", attr("class", "grid") + attr("stroke", "#e0e0e0") + attr("stroke-width", "1"));
    for (double t : ticks_between(xa.lo, xa.hi, xa.step))
        svg.element("line", attr("x1", x_of(xa, t)) + attr("y1", top) + attr("x2", x_of(xa, t)) +
                                attr("y2", top + plot_h));
    // Horizontal grid lines follow one axis only, so ticks on the right axis need not meet them.
    const Axis& la = nsol > 0 ? ya : ba; // the axis on the left
    if (nseries > 0)
        for (double v : ticks_between(la.lo, la.hi, la.step))
            svg.element("line", attr("x1", left) + attr("y1", y_of(la, v)) +
                                    attr("x2", left + plot_w) + attr("y2", y_of(la, v)));
    svg.close();
    svg.element("rect", attr("class", "frame") + attr("x", left) + attr("y", top) +
                            attr("width", plot_w) + attr("height", plot_h) + attr("fill", "none") +
                            attr("stroke", "#000000"));

    svg.open("g", attr("class", "x-axis") + attr("font-size", "11"));
    for (double t : ticks_between(xa.lo, xa.hi, xa.step)) {
        double x = x_of(xa, t);
        svg.element("line", attr("x1", x) + attr("y1", top + plot_h) + attr("x2", x) +
                                attr("y2", top + plot_h + 5) + attr("stroke", "#000000"));
        svg.text(x, top + plot_h + 18, tick_label(t, xa.step),
                 attr("class", "tick") + attr("text-anchor", "middle"));
    }
    svg.text(left + plot_w / 2, top + plot_h + 38, "time (" + names.time_unit + ")",
             attr("class", "axis-title") + attr("text-anchor", "middle"));
    svg.close();
    if (nsol > 0)
        draw_value_axis(svg, ya, false, "concentration (" + units_of(names, true, nsol) + ")");
    // Biomass takes the left side when there are no solutes; the grid, the data-axis attribute and
    // the legend label apply the same rule and must change together.
    if (npop > 0)
        draw_value_axis(svg, ba, /*right=*/nsol > 0,
                        "biomass (" + units_of(names, false, npop) + ")");

    // one line per solute and population, the points exactly the file's records
    for (int k = 0; k < nseries; ++k) {
        const bool solute = k < nsol;
        const Axis& a = solute ? ya : ba;
        const char* colour = solute ? solute_colours[k % 5] : population_colours[(k - nsol) % 2];
        std::string name = series_name(names, nsol, k);
        std::string points;
        for (const auto& r : s.records) {
            if (!points.empty()) points += ' ';
            points += px(x_of(xa, when(r))) + "," + px(y_of(a, r.values[k]));
        }
        svg.element("polyline", attr("class", "curve") + attr("data-series", name) +
                                    attr("data-axis", solute || nsol == 0 ? "left" : "right") +
                                    attr("points", points) + attr("fill", "none") +
                                    attr("stroke", colour) + attr("stroke-width", "1.8") +
                                    (solute ? std::string() : attr("stroke-dasharray", "7 3")));
        // A lone record gives a polyline with no length, so its marker is what shows it. Sixty
        // records still get markers, 61 do not.
        if (s.records.size() <= max_markers) {
            svg.open("g", attr("class", "markers") + attr("fill", colour));
            for (const auto& r : s.records)
                svg.element("circle", attr("cx", x_of(xa, when(r))) +
                                          attr("cy", y_of(a, r.values[k])) + attr("r", "2.5"));
            svg.close();
        }
    }
    if (s.records.empty())
        svg.text(left + plot_w / 2, top + plot_h / 2, "no records in the file",
                 attr("text-anchor", "middle") + attr("fill", "#7f7f7f"));

    svg.open("g", attr("class", "legend") + attr("font-size", "11"));
    for (int k = 0; k < nseries; ++k) {
        const bool solute = k < nsol;
        // The integer division picks the row: k = 5 goes to column 1 of the second row, at x 234
        // and y 444.
        double x = left + (k % 4) * 150, y = top + plot_h + 62 + 20 * (k / 4);
        // The colour choice and dash pattern repeat those of the curve loop and must stay equal to
        // them, or the legend would point to the wrong curve.
        const char* colour = solute ? solute_colours[k % 5] : population_colours[(k - nsol) % 2];
        svg.element("line", attr("x1", x) + attr("y1", y) + attr("x2", x + 24) + attr("y2", y) +
                                attr("stroke", colour) + attr("stroke-width", "2") +
                                (solute ? std::string() : attr("stroke-dasharray", "7 3")));
        std::string label =
            series_name(names, nsol, k) + (!solute && nsol > 0 ? " (right axis)" : "");
        svg.text(x + 30, y, label, attr("dominant-baseline", "middle"));
    }
    svg.close();
    return svg.finish();
}

} // namespace tarnix::plot
