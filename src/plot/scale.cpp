// Colour ramps, tick spacing and number labels of the pictures.
#include "plot/scale.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnix::plot {

namespace {

// Perceptually ordered ramps, readable in grey print and by most colour-blind readers.
const Rgb head_stops[] = {{0x44, 0x01, 0x54}, {0x46, 0x32, 0x7e}, {0x36, 0x5c, 0x8d},
                          {0x27, 0x7f, 0x8e}, {0x1f, 0xa1, 0x87}, {0x4a, 0xc1, 0x6d},
                          {0xa0, 0xda, 0x39}, {0xfd, 0xe7, 0x25}};
const Rgb concentration_stops[] = {{0xff, 0xff, 0xcc}, {0xff, 0xed, 0xa0}, {0xfe, 0xd9, 0x76},
                                   {0xfe, 0xb2, 0x4c}, {0xfd, 0x8d, 0x3c}, {0xfc, 0x4e, 0x2a},
                                   {0xe3, 0x1a, 0x1c}, {0xbd, 0x00, 0x26}, {0x80, 0x00, 0x26}};
const Rgb biomass_stops[] = {{0xf7, 0xfc, 0xf5}, {0xe5, 0xf5, 0xe0}, {0xc7, 0xe9, 0xc0},
                             {0xa1, 0xd9, 0x9b}, {0x74, 0xc4, 0x76}, {0x41, 0xab, 0x5d},
                             {0x23, 0x8b, 0x45}, {0x00, 0x6d, 0x2c}, {0x00, 0x44, 0x1b}};

// The difference is taken in int, so it may be negative when the channel falls: from 70 to 54 at f
// = 0.25 gives 66. With f from 0 to 1 the result stays between a and b.
unsigned char mix(unsigned char a, unsigned char b, double f) {
    return static_cast<unsigned char>(std::lround(a + (b - a) * f));
}

} // namespace

// The stop count follows from the array itself. A ramp needs at least two stops, since a colour
// between the ends is mixed from a pair.
const ColourRamp head_ramp{head_stops, int(sizeof head_stops / sizeof head_stops[0])};
const ColourRamp concentration_ramp{
    concentration_stops, int(sizeof concentration_stops / sizeof concentration_stops[0])};
const ColourRamp biomass_ramp{biomass_stops, int(sizeof biomass_stops / sizeof biomass_stops[0])};

Rgb ramp_colour(const ColourRamp& ramp, double t) {
    if (!(t > 0)) return ramp.stops[0]; // also a NaN position
    if (t >= 1) return ramp.stops[ramp.n - 1];
    // The stops are evenly spaced. With the 8 head stops, t = 0.5 gives x = 3.5, halfway between
    // stops 3 and 4. Since t is below 1 here, k + 1 is still a valid stop.
    double x = t * (ramp.n - 1);
    int k = int(x);
    double f = x - k;
    const Rgb& a = ramp.stops[k];
    const Rgb& b = ramp.stops[k + 1];
    return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)};
}

std::string hex(Rgb c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
    return b;
}

double scale_position(double v, double lo, double hi) {
    // A range of zero width, or one with a NaN limit, puts every value at the low end instead of
    // dividing by zero. Values outside the range are not clamped here; ramp_colour does that.
    if (!(hi > lo)) return 0.0;
    return (v - lo) / (hi - lo);
}

double ValueScale::position(double v) const {
    if (!log) return scale_position(v, lo, hi);
    // Zero and negative values have no logarithm and take the low end.
    if (!(v > 0)) return 0.0;
    return scale_position(std::log10(v), std::log10(lo), std::log10(hi));
}

ValueScale value_scale(double lo, double hi, bool allow_log) {
    ValueScale s;
    s.lo = lo;
    s.hi = hi;
    // A log scale needs a positive low end and a wide enough range; otherwise the scale stays
    // linear.
    s.log = allow_log && lo > 0 && hi >= lo * log_ratio && std::isfinite(hi);
    return s;
}

std::vector<double> log_ticks(double lo, double hi) {
    std::vector<double> t;
    if (!(lo > 0) || !(hi > lo)) return t;
    int k0 = int(std::floor(std::log10(lo))), k1 = int(std::ceil(std::log10(hi)));
    // Ticks at 2 and 5 are added only when the range touches at most three decades. For 0.03 to 4,
    // k runs from -2 to 1 and the ticks are 0.05, 0.1, 0.2, 0.5, 1 and 2.
    bool fine = k1 - k0 <= 3;
    for (int k = k0; k <= k1; ++k)
        for (double m : {1.0, 2.0, 5.0}) {
            if (!fine && m != 1.0) continue;
            // the decimal text of m * 10^k read back, so the tick is the round number itself
            char b[32];
            std::snprintf(b, sizeof b, "%ge%d", m, k);
            double v = std::strtod(b, nullptr);
            if (v >= lo && v <= hi) t.push_back(v);
        }
    return t;
}

// Rounds the raw spacing to 1, 2, 5 or 10 times a power of ten. A span of 230 with target 5 gives
// raw 46, p = 10 and f = 4.6, hence a step of 50. The target is approximate, and unusable input
// gives 1.
double nice_step(double span, int target) {
    if (!(span > 0) || !std::isfinite(span) || target < 1) return 1.0;
    double raw = span / target;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / p;
    double m = f < 1.5 ? 1 : (f < 3.5 ? 2 : (f < 7.5 ? 5 : 10));
    return m * p;
}

std::vector<double> ticks_between(double lo, double hi, double step) {
    std::vector<double> t;
    if (!(step > 0) || !(hi >= lo)) return t;
    // The small tolerance keeps a tick that falls on an end of the range: 0.3 / 0.1 comes out just
    // below 3, and a plain floor would lose the tick at 0.3.
    double k0 = std::ceil(lo / step - 1e-9);
    double k1 = std::floor(hi / step + 1e-9);
    // A step far too small for the range yields no ticks at all, not a huge list.
    if (k1 - k0 > 1000) return t;
    for (double k = k0; k <= k1; k += 1) {
        // Multiplying afresh keeps rounding errors from adding up along the axis.
        double v = k * step;
        if (std::fabs(v) < step * 1e-9) v = 0; // an exact zero, not 1e-17
        t.push_back(v);
    }
    return t;
}

std::string tick_label(double v, double step) {
    char b[64];
    double big = std::fabs(v) > step ? std::fabs(v) : step;
    if (v == 0) return "0";
    if (big >= 1e6 || step < 1e-4) {
        // exponent form with enough mantissa digits to tell neighbouring ticks apart
        int digits = int(std::floor(std::log10(big))) - int(std::floor(std::log10(step)));
        if (digits < 0) digits = 0;
        if (digits > 8) digits = 8;
        std::snprintf(b, sizeof b, "%.*E", digits, v);
        return b;
    }
    // Steps of 1, 2 or 5 times a power of ten get just the decimals they need: 0.05 gives two. The
    // tolerance stops a rounding error in the logarithm from adding one more.
    int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

std::string value_label(double v) {
    char b[64];
    double a = std::fabs(v);
    // Magnitudes from 0.001 up to 100000 use the short form, as does zero; 0.00042 becomes
    // 4.2000E-04.
    if (v == 0 || (a >= 1e-3 && a < 1e5))
        std::snprintf(b, sizeof b, "%.5g", v);
    else
        std::snprintf(b, sizeof b, "%.4E", v);
    return b;
}

} // namespace tarnix::plot
