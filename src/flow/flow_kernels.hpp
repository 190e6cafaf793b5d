// Small pure pieces of the flow solver and the water budget, kept apart so that
// they can be checked on their own.
#pragma once

#include <cmath>

namespace tarnix {

// Iteration parameters of the strongly implicit procedure for an NX x NY grid:
// M = NITP/2 values spread geometrically between 0 and 1 - 10*BMIN, where BMIN
// follows from the smallest eigenvalue of the grid's Laplacian (pi^2/2 over the
// squared number of nodes along the stiffer direction), listed twice; with an odd
// NITP the last entry repeats the M-th. Writes ITPAR(1..NITP) into itpar[0..].
// Needs 4 <= NITP (fewer cannot form the geometric spread).
inline void sip_iteration_parameters(int NITP, int NX, int NY, double XDEL, double YDEL,
                                     double ANFCTR, double* itpar) {
    const int M = NITP / 2;
    const double R = XDEL * XDEL * ANFCTR / (YDEL * YDEL);
    const double PX = double(NX * NX) * (1 + R);
    const double PY = double(NY * NY) * (1 + 1 / R);
    const double P = (PX < PY) ? PY : PX;
    const double BMIN = 4.9348022 / P;
    for (int k = 0; k <= M - 1; ++k) {
        itpar[k] = 1 - std::pow(10 * BMIN, double(k) / double(M - 1));
        itpar[M + k] = itpar[k];
    }
    if (M >= 1) itpar[NITP - 1] = itpar[M - 1];
}

// A node's wells and diffuse flux in the water budget: withdrawals (positive
// rates) are added to `out`, recharge and injection (zero or negative) to `in`,
// the well first.
inline void add_well_and_diffuse(double REC, double RECH, double AREA, double& out, double& in) {
    if (REC > 0)
        out = out + REC;
    else
        in = in + REC;
    if (RECH > 0)
        out = out + AREA * RECH;
    else
        in = in + AREA * RECH;
}

// Leakage rate into the aquifer at a node (L^3/s; negative when water leaves).
inline double leakage_rate(double AREA, double LEAK, double WT, double HEAD) {
    return AREA * LEAK * (WT - HEAD);
}

} // namespace tarnix
