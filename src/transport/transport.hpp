// Particle transport: generation and regeneration of the particle sets, and what
// the particles do in the moves of a time step. The order of the moves, and of
// the steps of a move, is the run driver's (driver/particle_moves.hpp).
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Places the particles of set kp in every active cell of the transport subgrid,
// or, under a request in REGEN(kp), regenerates them from the present cell
// values. After the last set of the first generation, the initial printout.
void GENPT(Model& m, int kp);

// Start of a time step's moves: the slot offsets of replacement particles, the
// per-set displacement and decay factors of one move (with the half-life
// caution) and the cell tables of the step.
void step_factors(Model& m);

// The pass of set kp over its particles in move IMOV, with the regeneration of
// a full table, the filling of vacated slots and the particle-count line.
void move_set(Model& m, int kp);

// The observation-well records of move IMOV, when one is due.
void record_observations(Model& m);

} // namespace tarnix
