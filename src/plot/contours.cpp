// Marching squares over the node values of a grid.
#include "plot/contours.hpp"

#include "plot/scale.hpp"

#include <utility>

namespace tarnix::plot {

namespace {

// Where the line crosses an edge from value a to value b, as a fraction of the edge.
double crossing(double a, double b, double level) {
    return (level - a) / (b - a); // a and b lie on opposite sides, so b != a
}

} // namespace

std::vector<Segment> contour_segments(const double* v, const unsigned char* active, int nx, int ny,
                                      double level) {
    std::vector<Segment> out;
    auto at = [&](int i, int j) { return v[(i - 1) + (j - 1) * nx]; };
    auto on = [&](int i, int j) { return active[(i - 1) + (j - 1) * nx] != 0; };
    for (int j = 1; j < ny; ++j) {
        for (int i = 1; i < nx; ++i) {
            if (!on(i, j) || !on(i + 1, j) || !on(i + 1, j + 1) || !on(i, j + 1)) continue;
            // corners: a upper left, b upper right, c lower right, d lower left
            double a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            int index = (a >= level ? 1 : 0) | (b >= level ? 2 : 0) | (c >= level ? 4 : 0) |
                        (d >= level ? 8 : 0);
            if (index == 0 || index == 15) continue;
            // crossing points on the four edges
            auto top = [&] { return std::pair{i + crossing(a, b, level), double(j)}; };
            auto right = [&] { return std::pair{double(i + 1), j + crossing(b, c, level)}; };
            auto bottom = [&] { return std::pair{i + crossing(d, c, level), double(j + 1)}; };
            auto left = [&] { return std::pair{double(i), j + crossing(a, d, level)}; };
            auto add = [&](std::pair<double, double> p, std::pair<double, double> q) {
                out.push_back({p.first, p.second, q.first, q.second});
            };
            bool centre_above = (a + b + c + d) / 4 >= level;
            switch (index) {
            case 1:
            case 14:
                add(left(), top());
                break;
            case 2:
            case 13:
                add(top(), right());
                break;
            case 3:
            case 12:
                add(left(), right());
                break;
            case 4:
            case 11:
                add(right(), bottom());
                break;
            case 6:
            case 9:
                add(top(), bottom());
                break;
            case 7:
            case 8:
                add(left(), bottom());
                break;
            case 5: // a and c above: joined through the centre when it is above too
                if (centre_above) {
                    add(top(), right());
                    add(left(), bottom());
                } else {
                    add(left(), top());
                    add(right(), bottom());
                }
                break;
            case 10: // b and d above
                if (centre_above) {
                    add(left(), top());
                    add(right(), bottom());
                } else {
                    add(top(), right());
                    add(left(), bottom());
                }
                break;
            default:
                break;
            }
        }
    }
    return out;
}

std::vector<double> contour_levels(double lo, double hi, int target) {
    std::vector<double> levels;
    if (!(hi > lo)) return levels;
    for (double t : ticks_between(lo, hi, nice_step(hi - lo, target)))
        if (t > lo && t < hi) levels.push_back(t);
    return levels;
}

} // namespace tarnix::plot
