// Pieces of the concentration output that are worth checking on their own: when
// a move is a print point, how many observation records are due, the two
// mass-balance error estimates and the rounding of the change maps.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// The move is a print point of the concentration output.
bool is_print_point(const RunControl& run);

// Number of buffered observation records to write out after this move (0: none).
int observation_records_due(const Model& m);

// Residual of the chemical mass balance of solute ks and its two error estimates
// in percent: against all the mass that entered, and, when made (second), against
// the initial mass stored less the net inflow.
struct MassBalanceErrors {
    double CRES = 0;
    double ERR1 = 0;
    bool second = false;
    double ERR2 = 0;
};
MassBalanceErrors mass_balance_errors(const MassBalance& mb, int ks);

} // namespace tarnix
