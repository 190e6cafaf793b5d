// One updating progress line on standard error while a run goes on, and one
// summary line in its place at the normal end, shown only when standard error is
// a terminal; batch runs, CI and calibration tools see nothing. No result file is
// touched.
#pragma once

#include "state/model.hpp"

#include <string>

namespace tarnix {

// Decides whether the line is shown and starts the clock.
void progress_begin(Model& m);
// Refreshes the line (at most a few times a second): period, step, time, moves.
void progress_update(Model& m);
// Clears the line at a stop.
void progress_end(Model& m);
// Replaces the line by the run's summary at its normal end: simulated time,
// periods and steps, wall time, the largest water and chemical mass-balance
// errors printed, and the number of warning lines in the listing.
void progress_summary(Model& m);

// Moves of the current time step done so far.
int moves_done(const RunControl& run);
// Lines of the listing file at listing_path that carry a warning (0 when unreadable).
int warning_lines(const std::string& listing_path);

} // namespace tarnix
