// Contour lines of a field given at the nodes of a grid (heads at the cell
// centres), by marching squares: each square of four neighbouring active nodes
// is crossed by the line where the field, interpolated linearly along the
// square's edges, equals the contour level.
#pragma once

#include <vector>

namespace tarnix::plot {

// A piece of contour line in node coordinates: x = column i, y = row j (both
// 1-based, fractional between nodes).
struct Segment {
    double x1, y1, x2, y2;
};

// Segments of the line v = level. v and active hold nx*ny node values, column
// fastest; a square with an inactive corner carries no line. A node exactly at
// the level counts as above it; a saddle square is resolved by its centre value
// (the mean of its corners).
std::vector<Segment> contour_segments(const double* v, const unsigned char* active, int nx, int ny,
                                      double level);

// Round contour levels strictly between lo and hi, about `target` intervals.
std::vector<double> contour_levels(double lo, double hi, int target);

} // namespace tarnix::plot
