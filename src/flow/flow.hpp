// Flow: heads of one time step by the strongly implicit procedure, and the head,
// drawdown and water-budget printout.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void SIPFLO(Model& m);
void HEDOUT(Model& m);

} // namespace tarnix
