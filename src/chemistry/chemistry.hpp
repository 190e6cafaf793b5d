// Concentrations and reactions: the cell update after each move, sorption and
// exchange retardation, biodegradation and the chemical mass balance.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Cell concentrations of solute ks after a move (called for ks = 1..nsol in order).
void CELCON(Model& m, int ks);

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
