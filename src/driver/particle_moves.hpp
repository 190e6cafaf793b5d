// The transport of a time step, move by move, in the order of its steps.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// The NMOV particle moves of the time step, after the factors of the step.
void MOVPTS(Model& m);

// One particle move: every set's pass, the cell update of every solute, the
// regeneration of the sets it asks for, the observation records, the printout.
void particle_move(Model& m);

} // namespace tarnix
