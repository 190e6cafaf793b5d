// Colour ramps of the maps and the numbers on their scales and axes: evenly
// spaced "round" tick values (1, 2 or 5 times a power of ten) and the labels
// written at them.
#pragma once

#include <string>
#include <vector>

namespace tarnix::plot {

struct Rgb {
    unsigned char r, g, b;
};

// A sequential ramp: colours at evenly spaced positions from 0 (lowest value) to 1.
struct ColourRamp {
    const Rgb* stops;
    int n;
};

extern const ColourRamp head_ramp;          // heads: dark blue (low) to yellow (high)
extern const ColourRamp concentration_ramp; // solutes: pale yellow (none) to dark red
extern const ColourRamp biomass_ramp;       // populations: pale green to dark green

// Colour at position t (clamped to 0..1), linear between neighbouring stops.
Rgb ramp_colour(const ColourRamp& ramp, double t);
std::string hex(Rgb c); // "#rrggbb"

// Position of v on a scale from lo to hi (0..1); 0 when the scale has no extent.
double scale_position(double v, double lo, double hi);

// The values a colour ramp spans: linear, or logarithmic for positive values that
// spread over orders of magnitude (a microbial population thriving in a few cells
// beside a thin fringe), so that the fringe does not vanish in the palest colour.
struct ValueScale {
    double lo = 0, hi = 0;
    bool log = false;
    double position(double v) const; // 0 at lo, 1 at hi
};
// Linear unless `allow_log`, lo > 0 and hi/lo at least log_ratio.
ValueScale value_scale(double lo, double hi, bool allow_log);
inline constexpr double log_ratio = 100;
// Values 1, 2 and 5 times a power of ten from lo to hi (only powers of ten when the
// scale spans more than three decades).
std::vector<double> log_ticks(double lo, double hi);

// Tick spacing giving about `target` intervals over the span: 1, 2 or 5 times 10^k.
double nice_step(double span, int target);
// Multiples of step from lo to hi, ends included when they are multiples.
std::vector<double> ticks_between(double lo, double hi, double step);

// Label of a tick value with just enough decimals for the spacing of its axis.
std::string tick_label(double v, double step);
// A data value with five significant digits, the precision of the result files.
std::string value_label(double v);

} // namespace tarnix::plot
