// Concentration output: maps, profile records, the chemical mass balance and the
// observation-well files.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void CONOUT(Model& m);

} // namespace tarnix
