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

// Number of solutes carried by set kp, within what a particle and the solute
// arrays can hold (the deck reader refuses larger counts).
inline int set_solutes(const Model& m, int kp) {
    int nc = m.set.nconc(kp);
    const int room = NSOLMAX - first_solute(m, kp) + 1;
    if (nc > room) nc = room;
    if (nc > NCONCMAX) nc = NCONCMAX;
    return nc < 0 ? 0 : nc;
}

// Node of a coordinate in node units: the integer part of c + 0.5, so that a
// particle on a face belongs to the cell on its higher side. Coordinates whose
// node cannot be represented (not a number, beyond any grid) give -1.
inline int node_of(double c) {
    const double t = c + 0.5;
    if (!(t > -1.0e6 && t < 1.0e6)) return -1;
    return static_cast<int>(t);
}

// Seepage velocity (L/s) at (x, y) (node units, y positive) from the face flows
// and the flux-form node values of the primary grid. Values outside the grid
// count as zero flow and as inactive cells. Returns false, with a zero
// velocity, when the particle's offsets from its node are not numbers.
bool interpolate_velocity(const PrimaryGrid& pg, int NX, int NY, double x, double y, double& VXP,
                          double& VYP);

// The same for particle ip of the model, writing the quadrant warning to the
// listing when the offsets are not numbers.
void particle_velocity(Model& m, int ip, double x, double y, double& VXP, double& VYP);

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

// Replacement in the old cell and removal of the departing particle. Returns
// TableFull, having changed nothing, when a new particle number is needed while
// the set's table is full and the set has not yet been regenerated in this move.
CellChange handle_cell_change(Model& m, SetPass& pass, const Departure& d);

// Removes particle ip of set kp and records its slot in the vacancy list.
void remove_particle(Model& m, int kp, int ip);

// Start of a time step: the slot offsets of replacement particles, the per-set
// displacement and decay factors of one move and the per-cell retardation and
// decay factors (with the half-life caution).
void step_factors(Model& m);

// The pass of set kp over its particles in move IMOV, with the regeneration of
// a full table, the filling of vacated slots and the particle-count line.
void move_set(Model& m, int kp);

} // namespace tarnix
