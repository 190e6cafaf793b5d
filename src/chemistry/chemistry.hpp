// Concentrations and reactions: the cell update after each move, sorption and
// exchange retardation, biodegradation and the chemical mass balance.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Start of a time step: the retardation factors RFD, RFC and the particle decay
// factor DECF of one move in every cell, for every solute, the factors of the
// cells' changes (step_change_factors) and what each cell's water does
// (step_cell_water).
void step_cell_factors(Model& m);
// What the water of each cell does in every move of the step (the heads, wells,
// recharge and leakage stay until the next): whether it is a source or sink
// whose particles take the cell value, whether it exchanges water, and whether
// every one of its fluxes is zero (Sweeps::source_cell, cell_water).
void step_cell_water(Model& m);
// The factor TIMV/(RF*THCK) of every change of a mobile, linearly sorbing set kp
// in each active cell, the same in every move of the step; nothing for another set.
void step_change_factors(Model& m, int kp);

// Cell concentrations of solute ks after a move (called for ks = 1..nsol in
// order). A set left with more void cells than NZCRIT gets REGEN_VOID_CELLS.
void CELCON(Model& m, int ks);
// The same for every solute of set kp at once (called for kp = 1..npset in order).
void update_set_cells(Model& m, int kp);

// Differential and chord retardation factors of set kp at dissolved concentration C.
void RETFAC(const ParticleSets& s, int kp, double C, double& RFD, double& RFC);
// Adsorbed concentration of set kp at C.
double SORBED(const ParticleSets& s, int kp, double C);
// A root of a*x*x + b*x + c = 0; sgn = +1 or -1 chooses the sign of the square root.
double QROOT(double a, double b, double c, double sgn);

// One biodegradation step over the move: multiplicative and minimum Monod.
void BIOMUL(Model& m, double TIMV, const SoluteReal& CAVG);
void BIOMIN(Model& m, double TIMV, const SoluteReal& CAVG);

} // namespace tarnix
