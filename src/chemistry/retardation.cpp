// Placeholder until this operation is built.
#include "chemistry/chemistry.hpp"

namespace tarnix {

void RETFAC(const ParticleSets&, int, double, double& RFD, double& RFC) { RFD = RFC = 1.0; }
double SORBED(const ParticleSets&, int, double) { return 0.0; }
double QROOT(double, double, double, double) { return 0.0; }

} // namespace tarnix
