// Final grid files: heads, concentrations and microbial mass at the end of the run.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Writes biohead.out, the concentration files and the population files; cells
// outside the aquifer are first set to -999.0 in HEAD, CONC and BIOM.
void write_final_grids(Model& m);

} // namespace tarnix
