// Pieces of the particle tracker shared by generation, the mover and the
// source/sink handling: the placement pattern of a cell, the slot offsets used
// again for replacement particles, the velocity at a particle, and what happens
// to a particle that leaves its cell.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// 1/3 as the placement tables hold it.
inline constexpr double ONE_THIRD = 0.3333333333333333;

// Placement pattern of NPTPND particles per cell: the diagonal offset PTOFF1,
// the edge offset PTOFF2, the number NPAV of non-centre particles, and whether
// the model has a single active row or column of cells (ONED).
struct PlacementPattern {
    double PTOFF1;
    double PTOFF2;
    int NPAV;
    bool ONED;
};
PlacementPattern placement_pattern(int NPTPND, int NX, int NY);

// Offset (ox, oy) of slot `code` from its node: the sixteen-slot table when
// NPTPND is 16, otherwise the nine-slot table. Returns false (and the node
// itself) for code 5 and for codes outside the table: such a slot is the node.
bool slot_offset(int code, int NPTPND, double PTOFF1, double PTOFF2, double& ox, double& oy);

// Node of a coordinate in node units: the integer part of c + 0.5, so that a
// particle on a face belongs to the cell on its higher side. Coordinates whose
// node cannot be represented (not a number, beyond any grid) give -1.
inline int node_of(double c) {
    const double t = c + 0.5;
    if (!(t > -1.0e6 && t < 1.0e6)) return -1;
    return static_cast<int>(t);
}

// Where a particle lies relative to the lines through its node: off both, on the
// node's column line (x offset 0) or on its row line (y offset 0, x offset not 0).
enum class OnLine { None, Column, Row };

// Corner values T1..T8 (T[0..7]) of the velocity interpolation in quadrant (sx, sy)
// of node (IX, IY), after the substitutions next to sources and inactive cells.
// They depend only on the node, the quadrant and `line`, so that they can be
// formed once per time step for every cell and quadrant.
void quadrant_corners(const PrimaryGrid& pg, int NX, int NY, int IX, int IY, int sx, int sy,
                      OnLine line, double T[8]);

// The same for the four quadrants of node (IX, IY), off the node's lines (off, by
// quadrant as in Sweeps::corners) and on them (on, as in Sweeps::line_corners;
// not formed when on is null).
void cell_corners(const PrimaryGrid& pg, int NX, int NY, int IX, int IY, double off[4][8],
                  double on[4][8]);

// Two doubles handled as one vector; each lane is rounded as a scalar would be.
typedef double Pair __attribute__((vector_size(16)));

// Seepage velocity at (x, y) from the corner values of its quadrant: linear
// across the half cell from the quadrant's face to the node and between the two
// bracketing rows (columns), divided by the effective volume thck of its cell.
inline void blend_corners(double x, double y, const double T[8], double thck, double& VXP,
                          double& VYP) {
    const int I1 = static_cast<int>(x), J1 = static_cast<int>(y);
    const double ax = 2.0 * (x - I1), ay = 2.0 * (y - J1);
    const double fx = ax - static_cast<int>(ax); // face to node across the half cell in x
    const double fy = ay - static_cast<int>(ay);
    const double wy = y - J1; // weight of row J2
    const double wx = x - I1; // weight of column I2
    const double QXP =
        (1.0 - wy) * ((1.0 - fx) * T[0] + fx * T[1]) + wy * ((1.0 - fx) * T[2] + fx * T[3]);
    const double QYP =
        (1.0 - wx) * ((1.0 - fy) * T[4] + fy * T[6]) + wx * ((1.0 - fy) * T[5] + fy * T[7]);
    // both divisions in one instruction where the processor has two-wide vectors
    const Pair v = Pair{QXP, QYP} / Pair{thck, thck};
    VXP = v[0];
    VYP = v[1];
}

// Seepage velocity (L/s) at (x, y) (node units, y positive) from the face flows
// and the flux-form node values of the primary grid. Values outside the grid
// count as zero flow and as inactive cells. Returns false, with a zero
// velocity, when the particle's offsets from its node are not numbers.
bool interpolate_velocity(const PrimaryGrid& pg, int NX, int NY, double x, double y, double& VXP,
                          double& VYP);

// State of one set's pass over its particles during a move.
struct SetPass {
    int kp;
    bool regenerated = false; // the table filled up once already in this move
    bool skip_noted = false;  // the note on a skipped replacement has been written
};

// A particle whose node changed during its move: old node (IX, IY) and subgrid
// cell (ii, jj), new node (IXn, IYn) and cell (iin, jjn), new position (xn, yn)
// with yn positive; resident when it was still in the cell of its placement.
struct Departure {
    int ip;
    int IX, IY, ii, jj;
    int IXn, IYn, iin, jjn;
    double xn, yn;
    bool resident;
    bool outside; // left the transport subgrid (or the grid)
};

enum class CellChange { Done, TableFull };

// What a particle's departure leaves in its old cell: nothing, a particle at the
// slot the departing one was placed at (a source), one at the node that is counted
// at once (a sink), or one at the departing particle's place in the border cell of
// an explicit subgrid, also counted at once (an inflow boundary).
enum class CellKind { Ordinary, Source, Sink, InflowBoundary };

// The replacement the departure d calls for (Ordinary: none).
CellKind replacement_for(const Model& m, const Departure& d);
// Places that replacement as particle np of set kp.
void place_replacement(Model& m, int kp, const Departure& d, CellKind kind, int np);
// Counts it in the old cell (sinks and inflow boundaries).
void count_replacement(Model& m, int kp, const Departure& d, CellKind kind);
// For a particle that reached a sink that still absorbs arrivals (NPOLD > 0):
// undoes its count in the new cell and returns true; it is then to be removed.
bool take_out_on_arrival(Model& m, int kp, const Departure& d);
// True when `more` particles fit behind particle NNOW.
bool table_has_room(const Model& m, int NNOW, int more);

// What a subgrid cell does to the particles that leave or reach it during the
// moves of a time step (Sweeps::cell_kind): a departure from a source or sink
// cell, or inward across an outer face of an explicit subgrid through which
// water flows in, may be replaced; an arrival at a sink may be taken out.
constexpr unsigned char CELL_SOURCE = 1;
constexpr unsigned char CELL_SINK = 2;
constexpr unsigned char CELL_INFLOW_WEST = 4;
constexpr unsigned char CELL_INFLOW_EAST = 8;
constexpr unsigned char CELL_INFLOW_NORTH = 16;
constexpr unsigned char CELL_INFLOW_SOUTH = 32;
constexpr unsigned char CELL_ARRIVAL_SINK = 64;

// The kind of subgrid cell (ii, jj), primary node (IX, IY), for the heads, wells,
// leakage and face flows of the present step.
unsigned char cell_kind_of(const Model& m, int IX, int IY, int ii, int jj);

// Start of a time step: the velocity corners, thicknesses and kinds of every
// subgrid cell for the moves of the step (Sweeps).
void prepare_cell_tables(Model& m);
// Whether the corners on the nodes' lines may be formed (a check switches them
// off, so that every particle on a line is moved from the node values; the files
// are the same).
void set_line_corners(bool on);

// Replacement in the old cell and removal of the departing particle. Returns
// TableFull, having changed nothing, when a new particle number is needed while
// the set's table is full and the set has not yet been regenerated in this move.
CellChange handle_cell_change(Model& m, SetPass& pass, const Departure& d);

// Removes particle ip of set kp and records its slot in the vacancy list.
void remove_particle(Model& m, int kp, int ip);

} // namespace tarnix
