// Concentration output: maps, profile records, the chemical mass balance and the
// observation-well files.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void CONOUT(Model& m);

// Writes the observation records taken and not yet written (a run stopped by a
// signal keeps every record up to its last completed move).
void write_observations_taken(Model& m);

} // namespace tarnix
