// Head, concentration and biomass maps.
#include "plot/maps.hpp"

#include "plot/contours.hpp"
#include "plot/scale.hpp"
#include "plot/svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnix::plot {

namespace {

// The map is fitted into this box, keeping the cells' proportions.
constexpr double box_w = 720, box_h = 500;
// The left margin has to hold the y tick labels and the rotated caption at x = 24, and the top
// margin the two title lines at y = 24 and 42, so these values change together with draw_title and
// draw_axes.
constexpr double margin_left = 78, margin_top = 64, margin_right = 24;
// bar_label_w reserves room for the value labels right of the colour bar. It is a fixed allowance
// and is not measured from the text.
constexpr double bar_gap = 26, bar_w = 18, bar_label_w = 96;
// axis_h must stay larger than the 34 px at which draw_axes puts the x caption, or the legend row
// would run into it.
constexpr double axis_h = 48, legend_row_h = 20;
constexpr double min_scale_h = 220; // a thin map still gets a readable colour scale

// Where a map sits on the picture and how big its cells are.
struct Frame {
    double left = 0, top = 0; // px of the map's upper-left corner
    double cw = 0, ch = 0;    // px of one cell
    double w = 0, h = 0;      // px of the whole map
    double s = 0;             // px per length unit
    int i0 = 1, j0 = 1;       // primary column and row of the map's cell (1,1)
    int nx = 0, ny = 0;       // cells shown
    double x0 = 0, y0 = 0;    // distance of the map's left and upper edge from the grid's
};

// Zero, negative, infinite and NaN spacings all become 1, so make_frame divides by a positive
// finite length and the map is still drawn, with square cells if both spacings are unusable.
double positive_or_one(double d) {
    return (d > 0 && std::isfinite(d)) ? d : 1.0;
}

// Fits nx by ny cells into the box with one scale for both directions. For 40 x 20 cells of 100 x
// 100 the map is 4000 x 2000 long, the candidate scales are 720/4000 = 0.18 and 500/2000 = 0.25,
// and the smaller gives 18 px cells and a map of 720 x 360 px.
Frame make_frame(const RunGeometry& g, int i0, int j0, int nx, int ny) {
    Frame f;
    double dx = positive_or_one(g.XDEL), dy = positive_or_one(g.YDEL);
    f.i0 = i0;
    f.j0 = j0;
    f.nx = nx;
    f.ny = ny;
    f.x0 = (i0 - 1) * dx;
    f.y0 = (j0 - 1) * dy;
    // Counting at least one cell keeps the divisions below finite for an empty map; f.w or f.h
    // still becomes 0 then.
    double lx = std::max(nx, 1) * dx, ly = std::max(ny, 1) * dy;
    f.s = std::min(box_w / lx, box_h / ly);
    f.cw = dx * f.s;
    f.ch = dy * f.s;
    f.w = nx * f.cw;
    f.h = ny * f.ch;
    f.left = margin_left;
    f.top = margin_top;
    return f;
}

// Centre of node (i, j) of the primary grid in picture pixels.
double node_x(const Frame& f, double i) {
    // Takes a double because contour points lie between nodes. With left = 78, i0 = 1 and cw = 18,
    // node 1 is at 87 px and the point 1.5 at 96 px, on the border between the first two cells.
    return f.left + (i - f.i0 + 0.5) * f.cw;
}
// Rows count downwards like the picture's y coordinate, so no flip is needed.
double node_y(const Frame& f, double j) {
    return f.top + (j - f.j0 + 0.5) * f.ch;
}

// Writes the reference in both forms: plain href is the SVG 2 attribute, while older renderers
// understand only xlink:href.
std::string use_ref(const char* id) {
    std::string ref = std::string("#") + id;
    return attr("href", ref) + attr("xlink:href", ref);
}

// Defines everything the other drawing functions refer to by id: "hatch", "ramp" and the four well
// symbols. An id changed here must be changed where it is used, or the reference draws nothing.
// The ramp passed in must be the one given to draw_cells, or the colour scale would not match the
// map.
void define_symbols(SvgWriter& svg, const ColourRamp& ramp) {
    svg.open("defs");
    // cells outside the aquifer: grey with dark hatching, continuous across cells
    svg.open("pattern", attr("id", "hatch") + attr("patternUnits", "userSpaceOnUse") +
                            attr("width", "6") + attr("height", "6"));
    svg.element("rect", attr("width", "6") + attr("height", "6") + attr("fill", "#d9d9d9"));
    // The long stroke is the tile's diagonal. The two short ones fill the upper-left and
    // lower-right corners, which are touched by the diagonals of neighbouring tiles; without them
    // the hatching would show gaps at the tile corners.
    svg.element("path", attr("d", "M-1,1 l2,-2 M0,6 l6,-6 M5,7 l2,-2") + attr("stroke", "#7f7f7f") +
                            attr("stroke-width", "1"));
    svg.close();
    // The gradient runs from y = 1 to y = 0, that is from bottom to top, so the first colour stop
    // sits at the low end of the scale, where draw_colour_scale labels the minimum.
    svg.open("linearGradient", attr("id", "ramp") + attr("x1", "0") + attr("y1", "1") +
                                   attr("x2", "0") + attr("y2", "0"));
    // Stops are spread evenly, for example at 0, 0.25, 0.5, 0.75 and 1 for five colours. The
    // division needs a ramp of at least two stops.
    for (int k = 0; k < ramp.n; ++k)
        svg.element("stop", attr("offset", px(double(k) / (ramp.n - 1))) +
                                attr("stop-color", hex(ramp.stops[k])));
    svg.close();
    // pumping: a triangle pointing down (water taken out); injection: pointing up
    svg.element("path", attr("id", "pumping-well") + attr("d", "M-6,-4.5 L6,-4.5 L0,6 Z") +
                            attr("fill", "#d62728") + attr("stroke", "#ffffff") +
                            attr("stroke-width", "1.5"));
    svg.element("path", attr("id", "injection-well") + attr("d", "M-6,4.5 L6,4.5 L0,-6 Z") +
                            attr("fill", "#1f77b4") + attr("stroke", "#ffffff") +
                            attr("stroke-width", "1.5"));
    // Like the other symbols it is drawn around (0,0), so the x and y of a use element put its
    // middle on the node.
    svg.element("rect", attr("id", "idle-well") + attr("x", "-4") + attr("y", "-4") +
                            attr("width", "8") + attr("height", "8") + attr("fill", "#ffffff") +
                            attr("stroke", "#404040") + attr("stroke-width", "1.5"));
    svg.open("g", attr("id", "obs-well"));
    svg.element("circle", attr("r", "4.5") + attr("fill", "#ffffff") + attr("stroke", "#000000") +
                              attr("stroke-width", "1.5"));
    svg.element("circle", attr("r", "1.5") + attr("fill", "#000000"));
    svg.close();
    svg.close();
}

void draw_title(SvgWriter& svg, const std::string& heading, const std::string& sub) {
    svg.text(margin_left, 24, heading, attr("font-size", "16") + attr("font-weight", "bold"));
    svg.text(margin_left, 42, sub, attr("font-size", "12") + attr("fill", "#404040"));
}

// Colours the cells of one map in two passes with opposite conditions, so each cell gets exactly
// one rectangle, coloured or hatched. With any false, the scale has no meaningful range and the
// whole map is hatched. The values are indexed by map cell, the activity by primary cell.
void draw_cells(SvgWriter& svg, const Frame& f, const RunGeometry& g, const GridValues& v,
                const ColourRamp& ramp, bool any, const ValueScale& scale) {
    // The group is moved to the map's corner, so the cells are placed relative to it. crispEdges
    // turns off the smoothing that would leave faint seams between neighbouring rectangles.
    svg.open("g", attr("class", "cells") +
                      attr("transform", "translate(" + px(f.left) + "," + px(f.top) + ")") +
                      attr("shape-rendering", "crispEdges"));
    for (int jj = 1; jj <= f.ny; ++jj)
        for (int ii = 1; ii <= f.nx; ++ii) {
            // Both numberings start at 1, hence the -1: in a map with i0 = 5, cell 1 is primary
            // column 5 and cell 3 is column 7.
            if (!any || !g.is_active(f.i0 + ii - 1, f.j0 + jj - 1)) continue;
            std::string fill = hex(ramp_colour(ramp, scale.position(v.at(ii, jj))));
            svg.element("rect", attr("x", (ii - 1) * f.cw) + attr("y", (jj - 1) * f.ch) +
                                    attr("width", f.cw) + attr("height", f.ch) +
                                    attr("fill", fill));
        }
    svg.close();
    svg.open("g", attr("class", "inactive") +
                      attr("transform", "translate(" + px(f.left) + "," + px(f.top) + ")") +
                      attr("fill", "url(#hatch)") + attr("shape-rendering", "crispEdges"));
    for (int jj = 1; jj <= f.ny; ++jj)
        for (int ii = 1; ii <= f.nx; ++ii) {
            if (any && g.is_active(f.i0 + ii - 1, f.j0 + jj - 1)) continue;
            // No fill is given here because the rectangles inherit the hatch from their group.
            svg.element("rect", attr("x", (ii - 1) * f.cw) + attr("y", (jj - 1) * f.ch) +
                                    attr("width", f.cw) + attr("height", f.ch));
        }
    svg.close();
    // Drawn after the cells, since later SVG elements paint over earlier ones and the cells would
    // otherwise cover the inner half of the line.
    svg.element("rect", attr("class", "outline") + attr("x", f.left) + attr("y", f.top) +
                            attr("width", f.w) + attr("height", f.h) + attr("fill", "none") +
                            attr("stroke", "#000000") + attr("stroke-width", "1"));
}

// Distance axes below and left of the map, in the deck's length unit.
void draw_axes(SvgWriter& svg, const Frame& f, const RunNames& names) {
    // Dividing pixels by the scale recovers the map's lengths, including any spacing of 1 that
    // make_frame substituted.
    double lx = f.w / f.s, ly = f.h / f.s;
    svg.open("g", attr("class", "x-axis") + attr("font-size", "11"));
    double sx = nice_step(lx, 6);
    // Ticks are distances from the edge of the primary grid, even on a subgrid map. With cells 100
    // long, a map starting at column 5 has x0 = 400, so its axis begins at 400 and not at 0.
    for (double d : ticks_between(f.x0, f.x0 + lx, sx)) {
        double x = f.left + (d - f.x0) * f.s;
        svg.element("line", attr("x1", x) + attr("y1", f.top + f.h) + attr("x2", x) +
                                attr("y2", f.top + f.h + 5) + attr("stroke", "#000000"));
        svg.text(x, f.top + f.h + 17, tick_label(d, sx), attr("text-anchor", "middle"));
    }
    svg.text(f.left + f.w / 2, f.top + f.h + 34, names.length_label("x"),
             attr("text-anchor", "middle"));
    svg.close();
    svg.open("g", attr("class", "y-axis") + attr("font-size", "11"));
    double sy = nice_step(ly, 6);
    for (double d : ticks_between(f.y0, f.y0 + ly, sy)) {
        double y = f.top + (d - f.y0) * f.s;
        svg.element("line", attr("x1", f.left - 5) + attr("y1", y) + attr("x2", f.left) +
                                attr("y2", y) + attr("stroke", "#000000"));
        svg.text(f.left - 8, y, tick_label(d, sy),
                 attr("text-anchor", "end") + attr("dominant-baseline", "middle"));
    }
    double yc = f.top + f.h / 2;
    // The text is turned about its own anchor point (24, yc), which keeps it centred on the map's
    // height; a rotation without that centre would swing it around the picture's origin.
    svg.text(24, yc, names.length_label("y from the upper edge"),
             attr("text-anchor", "middle") + attr("transform", "rotate(-90 24 " + px(yc) + ")"));
    svg.close();
}

// The colour scale right of the map: the ramp from the lowest to the highest value,
// both labelled, with round values between them.
void draw_colour_scale(SvgWriter& svg, const Frame& f, double h, const std::string& caption,
                       const ColourRamp& ramp, bool any, const ValueScale& scale) {
    const double lo = scale.lo, hi = scale.hi;
    double x = f.left + f.w + bar_gap, top = f.top, bottom = f.top + h;
    svg.open("g", attr("class", scale.log ? "colour-scale log" : "colour-scale") +
                      attr("font-size", "11"));
    svg.text(x, top - 14, caption, attr("font-size", "12"));
    if (any && scale.log) svg.text(x, bottom + 16, "log scale", attr("fill", "#404040"));
    if (!any) {
        svg.text(x, top + 14, "no active cells");
        svg.close();
        return;
    }
    // Written as a negation so that a NaN end also takes this branch. Past it, hi > lo holds,
    // which the step and tick calculations below rely on.
    if (!(hi > lo)) {
        // one value everywhere: a single swatch
        svg.element("rect", attr("x", x) + attr("y", top) + attr("width", bar_w) +
                                attr("height", bar_w) + attr("fill", hex(ramp.stops[0])) +
                                attr("stroke", "#000000"));
        svg.text(x + bar_w + 6, top + bar_w / 2, value_label(lo),
                 attr("class", "scale-min scale-max") + attr("dominant-baseline", "middle"));
        svg.text(x, top + bar_w + 16, "all active cells");
        svg.close();
        return;
    }
    svg.element("rect", attr("class", "ramp") + attr("x", x) + attr("y", top) +
                            attr("width", bar_w) + attr("height", h) + attr("fill", "url(#ramp)") +
                            attr("stroke", "#000000"));
    // Position 0 falls on the bottom of the bar and 1 on its top, in line with the direction of
    // the gradient. With top = 64 and h = 360, position 0.25 is at 424 - 90 = 334 px. Cells and
    // ticks use the same scale.position, so the labels hold for a logarithmic scale too.
    auto y_of = [&](double v) { return bottom - scale.position(v) * h; };
    auto tick = [&](double v, const std::string& label, const char* cls) {
        double y = y_of(v);
        svg.element("line", attr("x1", x + bar_w) + attr("y1", y) + attr("x2", x + bar_w + 4) +
                                attr("y2", y) + attr("stroke", "#000000"));
        svg.text(x + bar_w + 7, y, label, attr("class", cls) + attr("dominant-baseline", "middle"));
    };
    // The two ends are labelled unconditionally; the round values further down give way to them.
    tick(hi, value_label(hi), "scale-max");
    tick(lo, value_label(lo), "scale-min");
    double step = nice_step(hi - lo, 5);
    std::vector<double> round = scale.log ? log_ticks(lo, hi) : ticks_between(lo, hi, step);
    // Far outside the picture, so the first round value is not rejected for lack of distance to a
    // previous one.
    double last_y = 1e300;
    for (double v : round) {
        // round values too close to an end or to each other would overprint labels
        double y = y_of(v);
        if (std::fabs(y - y_of(lo)) < 16 || std::fabs(y - y_of(hi)) < 16) continue;
        if (std::fabs(y - last_y) < 14) continue;
        // Updated only for ticks that are drawn, so a skipped value does not push out the one
        // after it.
        last_y = y;
        tick(v, scale.log ? value_label(v) : tick_label(v, step), "scale-tick");
    }
    svg.close();
}

// Records what really appears on the map. draw_wells and any_inactive fill it and draw_legend
// reads it, so the legend has to be drawn after the wells.
struct LegendUse {
    bool pumping = false, injection = false, idle = false, obs = false, inactive = false;
};

// Drops the sign, because the tooltip already says pumping or injection: a rate of -0.0125 reads
// as "injection well ..., 0.0125".
std::string describe_rate(double q) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4G", std::fabs(q));
    return b;
}

// Places the well markers and notes each kind in used. Wells outside the shown cells are skipped
// before they are noted, so a subgrid map does not explain a symbol it does not contain.
void draw_wells(SvgWriter& svg, const Frame& f, const RunGeometry& g, LegendUse& used) {
    auto inside = [&](int i, int j) {
        // The ranges are half open: with i0 = 5 and nx = 10, columns 5 to 14 are inside.
        return i >= f.i0 && i < f.i0 + f.nx && j >= f.j0 && j < f.j0 + f.ny;
    };
    svg.open("g", attr("class", "wells"));
    for (const auto& w : g.wells) {
        if (!inside(w.i, w.j)) continue;
        const char* id;
        const char* cls;
        std::string tip;
        std::string where = " at column " + std::to_string(w.i) + ", row " + std::to_string(w.j);
        // A positive rate takes water out and a negative one puts it in. Only the final rate
        // counts, so a well that pumped earlier but ended at zero is shown as idle.
        if (w.final_rate > 0) {
            id = "pumping-well";
            cls = "well pumping";
            tip = "pumping well" + where + ", " + describe_rate(w.final_rate) + " L3/s";
            used.pumping = true;
        } else if (w.final_rate < 0) {
            id = "injection-well";
            cls = "well injection";
            tip = "injection well" + where + ", " + describe_rate(w.final_rate) + " L3/s";
            used.injection = true;
        } else {
            id = "idle-well";
            cls = "well idle";
            tip = "well" + where + ", idle in the last pumping period";
            used.idle = true;
        }
        // Opened as a container because the title inside it is what viewers show as a tooltip.
        svg.open("use", attr("class", cls) + use_ref(id) + attr("x", node_x(f, w.i)) +
                            attr("y", node_y(f, w.j)));
        svg.element("title", {}, tip);
        svg.close();
    }
    svg.close();
    // A separate, later group, so an observation well at the same node as a pumping well is
    // painted on top of it.
    svg.open("g", attr("class", "observation-wells"));
    for (const auto& o : g.obs) {
        if (!inside(o.i, o.j)) continue;
        used.obs = true;
        double x = node_x(f, o.i), y = node_y(f, o.j);
        svg.open("use",
                 attr("class", "obs-well") + use_ref("obs-well") + attr("x", x) + attr("y", y));
        svg.element("title", {},
                    "observation well " + std::to_string(o.number) + " at column " +
                        std::to_string(o.i) + ", row " + std::to_string(o.j));
        svg.close();
        // The number sits up and to the right of the marker. paint-order puts the white outline
        // behind the glyphs; in the default order the 3 px stroke would cover part of them.
        svg.text(x + 6, y - 6, std::to_string(o.number),
                 attr("class", "obs-label") + attr("font-size", "11") +
                     attr("font-weight", "bold") + attr("stroke", "#ffffff") +
                     attr("stroke-width", "3") + attr("paint-order", "stroke"));
    }
    svg.close();
}

// Lays out the entries in one row from left to right. The lambda captures x by reference and moves
// it on, so an unused symbol leaves no gap.
void draw_legend(SvgWriter& svg, double x, double y, const LegendUse& used) {
    svg.open("g", attr("class", "legend") + attr("font-size", "11"));
    auto entry = [&](const char* id, const char* label) {
        svg.element("use", use_ref(id) + attr("x", x + 6) + attr("y", y));
        svg.text(x + 16, y, label, attr("dominant-baseline", "middle"));
        // The text width is estimated at 5.3 px a character for this font size: "pumping well" has
        // 12 characters and moves x by 30 + 63.6 = 93.6 px. The length counts bytes, which equals
        // characters for these plain ASCII labels.
        x += 30 + 5.3 * std::char_traits<char>::length(label);
    };
    if (used.pumping) entry("pumping-well", "pumping well");
    if (used.injection) entry("injection-well", "injection well");
    if (used.idle) entry("idle-well", "well idle in the last period");
    if (used.obs) entry("obs-well", "observation well");
    // The last entry, so x is not moved on; an entry added after it would need that step.
    if (used.inactive) {
        svg.element("rect", attr("x", x) + attr("y", y - 6) + attr("width", "12") +
                                attr("height", "12") + attr("fill", "url(#hatch)") +
                                attr("stroke", "#7f7f7f"));
        svg.text(x + 16, y, "outside the aquifer", attr("dominant-baseline", "middle"));
    }
    svg.close();
}

// Looks only at the cells of the frame, so inactive cells elsewhere in the primary grid do not
// bring the hatch into a subgrid map's legend.
bool any_inactive(const RunGeometry& g, const Frame& f) {
    for (int jj = 1; jj <= f.ny; ++jj)
        for (int ii = 1; ii <= f.nx; ++ii)
            if (!g.is_active(f.i0 + ii - 1, f.j0 + jj - 1)) return true;
    return false;
}

double scale_height(const Frame& f) {
    return std::max(f.h, min_scale_h);
}

// Adds up the columns from left to right: a map 720 px wide gives 78 + 720 + 26 + 18 + 96 + 24 =
// 962 px.
double picture_width(const Frame& f) {
    return f.left + f.w + bar_gap + bar_w + bar_label_w + margin_right;
}

// Uses the taller of map and colour scale. A map 360 px high gives 64 + 360 + 48 + 20 + 12 = 504
// px; one of 100 px counts as 220 and gives 364 px.
double picture_height(const Frame& f) {
    return f.top + std::max(f.h, scale_height(f)) + axis_h + legend_row_h + 12;
}

std::string format_length(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6g", d);
    return b;
}

// Prints the spacings as the run gives them, not the substitutes make_frame may have used for
// scaling.
std::string grid_words(const RunGeometry& g, int nx, int ny) {
    return std::to_string(nx) + " \u00d7 " + std::to_string(ny) + " cells of " +
           format_length(g.XDEL) + " \u00d7 " + format_length(g.YDEL) + g.names.length_suffix();
}

// Contour lines of the heads with a label on each level, over a white halo so they
// read on dark and light colours alike.
void draw_contours(SvgWriter& svg, const Frame& f, const RunGeometry& g, const GridValues& heads,
                   double lo, double hi, double& interval) {
    // Must use the same range and target as the contour_levels call below, which derives its step
    // in the same way; otherwise the interval handed back for the subtitle would not be the one
    // drawn.
    interval = nice_step(hi - lo, 10);
    std::vector<double> levels = contour_levels(lo, hi, 10);
    std::vector<std::vector<Segment>> lines;
    // lines[k] belongs to levels[k] and may be empty. The segments come back in node coordinates
    // of the whole primary grid, so heads must hold NX x NY values.
    for (double level : levels)
        lines.push_back(contour_segments(heads.v.data(), g.active.data(), g.NX, g.NY, level));
    // The halo refers to the paths defined in the next group, which SVG allows. Drawing all halos
    // first keeps the halo of one level from covering the line of another.
    svg.open("g", attr("class", "contour-halo") + attr("fill", "none") + attr("stroke", "#ffffff") +
                      attr("stroke-width", "3") + attr("stroke-opacity", "0.55"));
    for (std::size_t k = 0; k < levels.size(); ++k)
        if (!lines[k].empty())
            svg.element("use", use_ref(("contour-" + std::to_string(k + 1)).c_str()));
    svg.close();
    svg.open("g", attr("class", "contours") + attr("fill", "none") + attr("stroke", "#1a1a1a") +
                      attr("stroke-width", "1.1"));
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (lines[k].empty()) continue;
        std::string d;
        // The segments come in grid order, not in order along the line, so each is written as its
        // own move and line instead of being chained.
        for (const auto& s : lines[k])
            d += 'M' + px(node_x(f, s.x1)) + ',' + px(node_y(f, s.y1)) + 'L' + px(node_x(f, s.x2)) +
                 ',' + px(node_y(f, s.y2));
        svg.element("path", attr("id", "contour-" + std::to_string(k + 1)) +
                                attr("class", "contour") +
                                attr("data-level", value_label(levels[k])) + attr("d", d));
    }
    svg.close();
    svg.open("g", attr("class", "contour-labels") + attr("font-size", "10") +
                      attr("text-anchor", "middle") + attr("dominant-baseline", "middle") +
                      attr("stroke", "#ffffff") + attr("stroke-width", "3") +
                      attr("paint-order", "stroke"));
    // each label goes where it is farthest from the well markers, the labels already
    // placed and the map's edges (labels are about twice as wide as high), nearest
    // the middle of the map among equally good places; a level with no free place
    // (the tight rings around a well) goes without a label
    constexpr double enough = 40, too_tight = 9;
    // Pixel positions that labels must avoid. It starts with the wells and grows with every label
    // placed, so lower levels get the first choice of places.
    std::vector<std::pair<double, double>> taken;
    for (const auto& w : g.wells) taken.push_back({node_x(f, w.i), node_y(f, w.j)});
    for (const auto& o : g.obs) taken.push_back({node_x(f, o.i), node_y(f, o.j)});
    const double cx = f.left + f.w / 2, cy = f.top + f.h / 2;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // A midpoint on the map has room of at least 0 and beats -1. A level without segments
        // keeps -1 and is passed over by the too_tight test.
        double best = -1, best_centre = 0, bx = 0, by = 0;
        for (const auto& s : lines[k]) {
            double x = node_x(f, (s.x1 + s.x2) / 2), y = node_y(f, (s.y1 + s.y2) / 2);
            // room is the smallest distance to any obstacle, with horizontal distances halved: 30
            // px beside a well counts as 15, 30 px above it as 30. Capping it at enough makes all
            // roomy places exactly equal, which lets the distance to the middle decide between
            // them.
            double room = std::min(
                {(x - f.left) / 2, (f.left + f.w - x) / 2, y - f.top, f.top + f.h - y, enough});
            for (const auto& t : taken)
                room = std::min(room, std::hypot((x - t.first) / 2, y - t.second));
            double centre = std::hypot(x - cx, y - cy);
            if (room > best || (room == best && centre < best_centre)) {
                best = room;
                best_centre = centre;
                bx = x;
                by = y;
            }
        }
        // With the limit of 9, a label needs 9 px of room above and below or 18 px to the sides.
        if (best < too_tight) continue;
        taken.push_back({bx, by});
        svg.text(bx, by, tick_label(levels[k], interval),
                 attr("data-level", value_label(levels[k])));
    }
    svg.close();
}

// Lowest and highest value over the active cells of a map whose cell (1,1) is
// primary cell (i0, j0); false when no cell is active.
bool active_range(const RunGeometry& g, const GridValues& v, int i0, int j0, double& lo,
                  double& hi) {
    // Also marks whether lo and hi have been set: the first active value starts both, so no
    // artificial starting value can enter the range. Without an active cell they keep what the
    // caller put in.
    bool any = false;
    for (int jj = 1; jj <= v.ny; ++jj)
        for (int ii = 1; ii <= v.nx; ++ii) {
            if (!g.is_active(i0 + ii - 1, j0 + jj - 1)) continue;
            double x = v.at(ii, jj);
            if (!any) {
                lo = hi = x;
                any = true;
            } else {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    return any;
}

} // namespace

// Draws the heads of the primary grid. The order of the calls is the stacking order: cells,
// contours, subgrid outline, then wells, so the markers stay visible on top.
std::string head_map_svg(const RunGeometry& g, const GridValues& heads) {
    Frame f = make_frame(g, 1, 1, heads.nx, heads.ny);
    double lo = 0, hi = 0;
    bool any = active_range(g, heads, 1, 1, lo, hi);
    SvgWriter svg(picture_width(f), picture_height(f), "Final heads: " + g.title);
    define_symbols(svg, head_ramp);
    const ValueScale scale = value_scale(lo, hi, /*allow_log=*/false);
    draw_cells(svg, f, g, heads, head_ramp, any, scale);
    double interval = 0;
    std::string sub = "Primary grid, " + grid_words(g, heads.nx, heads.ny);
    // Contours need a real range; a uniform head field gets neither lines nor an interval in the
    // subtitle.
    if (any && hi > lo) {
        draw_contours(svg, f, g, heads, lo, hi, interval);
        sub += "; contour interval " + tick_label(interval, interval) + g.names.length_suffix();
    }
    if (g.NMX < g.NX || g.NMY < g.NY) {
        // the transport subgrid, where the concentration maps are drawn
        svg.element("rect", attr("class", "subgrid") + attr("x", f.left + (g.IX1 - 1) * f.cw) +
                                attr("y", f.top + (g.IY1 - 1) * f.ch) +
                                attr("width", g.NMX * f.cw) + attr("height", g.NMY * f.ch) +
                                attr("fill", "none") + attr("stroke", "#ffffff") +
                                attr("stroke-width", "1.5") + attr("stroke-dasharray", "6 4"));
    }
    LegendUse used;
    used.inactive = any_inactive(g, f);
    draw_wells(svg, f, g, used);
    draw_axes(svg, f, g.names);
    draw_colour_scale(svg, f, scale_height(f), g.names.length_label("head"), head_ramp, any, scale);
    draw_title(svg, "Final heads", sub);
    draw_legend(svg, f.left, f.top + std::max(f.h, scale_height(f)) + axis_h + 6, used);
    return svg.finish();
}

// Draws one solute or population on the transport subgrid; k is the number used to look up its
// name and units. The frame starts at (IX1, IY1), so wells and activity are still addressed by
// primary column and row.
std::string subgrid_map_svg(const RunGeometry& g, const GridValues& values, MapKind kind, int k) {
    Frame f = make_frame(g, g.IX1, g.IY1, values.nx, values.ny);
    double lo = 0, hi = 0;
    bool any = active_range(g, values, g.IX1, g.IY1, lo, hi);
    const bool conc = kind == MapKind::Concentration;
    // One choice of ramp serves the gradient, the cells and the colour scale, which keeps the
    // three in agreement.
    const ColourRamp& ramp = conc ? concentration_ramp : biomass_ramp;
    const RunNames& names = g.names;
    std::string heading = conc ? "Final concentration of " + names.solute_name(k)
                               : "Final microbial mass of " + names.population_name(k);
    SvgWriter svg(picture_width(f), picture_height(f), heading + ": " + g.title);
    define_symbols(svg, ramp);
    // concentrations are shown on a linear scale, as plumes are read; microbial mass,
    // which never falls below its initial floor, on a logarithmic one when it spans
    // orders of magnitude
    const ValueScale scale = value_scale(lo, hi, /*allow_log=*/!conc);
    draw_cells(svg, f, g, values, ramp, any, scale);
    LegendUse used;
    used.inactive = any_inactive(g, f);
    draw_wells(svg, f, g, used);
    draw_axes(svg, f, g.names);
    draw_colour_scale(svg, f, scale_height(f),
                      conc ? "concentration (" + names.solute_units(k) + ")"
                           : "biomass (" + names.population_units(k) + ")",
                      ramp, any, scale);
    // The range names primary cells, both ends included: IX1 = 5 with 20 columns reads as columns
    // 5–24.
    std::string sub = "Transport subgrid, " + grid_words(g, values.nx, values.ny) + " (columns " +
                      std::to_string(g.IX1) + "\u2013" + std::to_string(g.IX1 + values.nx - 1) +
                      ", rows " + std::to_string(g.IY1) + "\u2013" +
                      std::to_string(g.IY1 + values.ny - 1) + ")";
    draw_title(svg, heading, sub);
    draw_legend(svg, f.left, f.top + std::max(f.h, scale_height(f)) + axis_h + 6, used);
    return svg.finish();
}

} // namespace tarnix::plot
