// Velocity at a particle. Within the quadrant of its cell that holds the
// particle, the x flow varies linearly from the flow across the quadrant's x face
// to the node value and linearly between the two bracketing rows; the y flow
// likewise with x and y exchanged. Next to wells and strongly leaky nodes the
// node value (a mean of the very different flows on both sides of the source)
// is replaced by the face flow, and toward inactive cells the values of the
// particle's own row or column are carried over, so that no flow is
// interpolated out of cells that carry none. The flow divided by the effective
// volume THCK of the particle's cell is its seepage velocity.
#include "records/layout.hpp"
#include "transport/particle_kernels.hpp"

#include <cmath>

namespace tarnix {

namespace {

// Primary-grid values with the grid's surroundings reading as zero flow and as
// cells outside the aquifer.
struct GridView {
    const PrimaryGrid& pg;
    int NX, NY;
    bool inside(int i, int j) const { return i >= 1 && i <= NX && j >= 1 && j <= NY; }
    double get(const PrimaryReal& a, int i, int j) const { return inside(i, j) ? a(i, j) : 0.0; }
    bool active(int i, int j) const { return get(pg.THCK, i, j) != 0.0; }
    // a well or strong leakage at the node: the limit included, except (`strict`)
    // for particles on the node's lines
    bool source(int i, int j, bool strict) const {
        if (!inside(i, j)) return false;
        const double leak = pg.LEAK(i, j);
        return pg.REC(i, j) != 0.0 || (strict ? leak > STRONG_LEAKANCE : leak >= STRONG_LEAKANCE);
    }
};

[[gnu::always_inline]] inline void corners_of(const PrimaryGrid& pg, int NX, int NY, int IX, int IY,
                                              int sx, int sy, OnLine line, double T[8]) {
    const GridView g{pg, NX, NY};
    const int IXo = IX + sx, IYo = IY + sy;
    // the columns and rows that bracket the quadrant
    const int I1 = sx < 0 ? IX - 1 : IX, J1 = sy < 0 ? IY - 1 : IY;

    // node and face values of the particle's own row (column) and of the other
    // row (column) of the quadrant
    double xnode_own = g.get(pg.VX, IX, IY), xnode_oth = g.get(pg.VX, IX, IYo);
    double xface_own = g.get(pg.QFX, I1, IY), xface_oth = g.get(pg.QFX, I1, IYo);
    double ynode_own = g.get(pg.VY, IX, IY), ynode_oth = g.get(pg.VY, IXo, IY);
    double yface_own = g.get(pg.QFY, IX, J1), yface_oth = g.get(pg.QFY, IXo, J1);

    const bool V_active = g.active(IX, IYo);
    const bool H_active = g.active(IXo, IY);
    const bool G_active = g.active(IXo, IYo);

    // At a source the node value averages the flows on both sides of the source;
    // toward the particle's side the face flow is the better value, where the
    // cells across the face and beyond the node both carry flow.
    if (line == OnLine::Column) {
        // on the node's column line only the y value at the node is considered
        if (g.source(IX, IY, true) && V_active && g.active(IX, IY - sy)) ynode_own = yface_own;
    } else if (line == OnLine::Row) {
        // on the node's row line only the x value at the node
        if (g.source(IX, IY, true) && H_active && g.active(IX - sx, IY)) xnode_own = xface_own;
    } else {
        if (g.source(IX, IYo, false) && G_active && g.active(IX - sx, IYo)) xnode_oth = xface_oth;
        if (g.source(IX, IY, false) && H_active && g.active(IX - sx, IY)) xnode_own = xface_own;
        if (g.source(IX, IY, false) && V_active && g.active(IX, IY - sy)) ynode_own = yface_own;
        if (g.source(IXo, IY, false) && G_active && g.active(IXo, IY - sy)) ynode_oth = yface_oth;
    }

    // toward inactive cells the particle's own row (column) values are carried over
    if (!V_active) xnode_oth = xnode_own;
    if (!H_active) ynode_oth = ynode_own;
    if (!V_active || !H_active || !G_active) {
        xface_oth = xface_own;
        yface_oth = yface_own;
    }

    // corners: x values of rows J1 (T1, T2) and J2 (T3, T4) from left to right,
    // y values of columns I1 (T5, T7) and I2 (T6, T8) from top to bottom
    const bool row1_own = sy > 0, col1_own = sx > 0;
    const double xn1 = row1_own ? xnode_own : xnode_oth, xf1 = row1_own ? xface_own : xface_oth;
    const double xn2 = row1_own ? xnode_oth : xnode_own, xf2 = row1_own ? xface_oth : xface_own;
    const double yn1 = col1_own ? ynode_own : ynode_oth, yf1 = col1_own ? yface_own : yface_oth;
    const double yn2 = col1_own ? ynode_oth : ynode_own, yf2 = col1_own ? yface_oth : yface_own;
    T[0] = sx < 0 ? xf1 : xn1; // T1
    T[1] = sx < 0 ? xn1 : xf1; // T2
    T[2] = sx < 0 ? xf2 : xn2; // T3
    T[3] = sx < 0 ? xn2 : xf2; // T4
    T[4] = sy < 0 ? yf1 : yn1; // T5
    T[5] = sy < 0 ? yf2 : yn2; // T6
    T[6] = sy < 0 ? yn1 : yf1; // T7
    T[7] = sy < 0 ? yn2 : yf2; // T8
}

} // namespace

void quadrant_corners(const PrimaryGrid& pg, int NX, int NY, int IX, int IY, int sx, int sy,
                      OnLine line, double T[8]) {
    corners_of(pg, NX, NY, IX, IY, sx, sy, line, T);
}

void cell_corners(const PrimaryGrid& pg, int NX, int NY, int IX, int IY, double off[4][8],
                  double on[4][8]) {
    // formed in locals, which the compiler knows no store to alias, so that the
    // values the quadrants share are read once
    double T[8][8];
    for (int q = 0; q < 4; ++q)
        corners_of(pg, NX, NY, IX, IY, (q & 1) ? 1 : -1, (q & 2) ? 1 : -1, OnLine::None, T[q]);
    __builtin_memcpy(off, T[0], sizeof(double[4][8]));
    if (on == nullptr) return;
    // on the node's lines a zero offset counts as positive
    corners_of(pg, NX, NY, IX, IY, 1, -1, OnLine::Column, T[4]);
    corners_of(pg, NX, NY, IX, IY, 1, 1, OnLine::Column, T[5]);
    corners_of(pg, NX, NY, IX, IY, -1, 1, OnLine::Row, T[6]);
    corners_of(pg, NX, NY, IX, IY, 1, 1, OnLine::Row, T[7]);
    __builtin_memcpy(on, T[4], sizeof(double[4][8]));
}

bool interpolate_velocity(const PrimaryGrid& pg, int NX, int NY, double x, double y, double& VXP,
                          double& VYP) {
    const GridView g{pg, NX, NY};
    VXP = 0.0;
    VYP = 0.0;
    const int IX = node_of(x);
    const int IY = node_of(y);
    const double DX = x - IX;
    const double DY = y - IY;
    if (std::isnan(DX) || std::isnan(DY) || IX < 0 || IY < 0) return false;
    const double thck = g.get(pg.THCK, IX, IY);
    if (thck == 0.0) return true; // no water to move in

    if (DX == 0.0 && DY == 0.0) {
        VXP = g.get(pg.VX, IX, IY) / thck;
        VYP = g.get(pg.VY, IX, IY) / thck;
        return true;
    }

    // quadrant: a zero offset counts as positive
    const int sx = DX < 0.0 ? -1 : 1;
    const int sy = DY < 0.0 ? -1 : 1;
    const OnLine line = DX == 0.0 ? OnLine::Column : (DY == 0.0 ? OnLine::Row : OnLine::None);
    double T[8];
    quadrant_corners(pg, NX, NY, IX, IY, sx, sy, line, T);
    blend_corners(x, y, T, thck, VXP, VYP);
    return true;
}

} // namespace tarnix
