// Face flows, node velocities, the velocity file, the stability criteria that fix
// the number of particle moves, and the dispersion coefficients.
#pragma once

#include "state/model.hpp"

namespace tarnix {

void VELDSP(Model& m, int KPSEL);

} // namespace tarnix
