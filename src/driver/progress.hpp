// One updating progress line on standard error while a run goes on, shown only
// when standard error is a terminal; batch runs, CI and calibration tools see
// nothing. No result file is touched.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Decides whether the line is shown and starts the clock.
void progress_begin(Model& m);
// Refreshes the line (at most a few times a second): period, step, time, moves.
void progress_update(Model& m);
// Clears the line at the end of the run or at a stop.
void progress_end(Model& m);

} // namespace tarnix
