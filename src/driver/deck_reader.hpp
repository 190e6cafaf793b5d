// The deck reader: the first deck (KPER <= 1) or the redefinition records of a
// later pumping period (KPER >= 2), with the input echo and the time-step table.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void RDDECK(Model& m);

} // namespace tarnix
