// Particle transport: generation and regeneration of the particle sets, and the
// particle moves of one time step.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void GENPT(Model& m, int kp);
void MOVPTS(Model& m);

} // namespace tarnix
