// What tarnix --check prints: the deck read whole, every period with every check,
// no result file written, and a summary a modeller reads before a long run.
#pragma once

#include <string>

namespace tarnix {

// Reads input.dat of folder dir ("" the working directory) with every check and
// prints the summary on standard output. Returns 0, or the status a run would
// stop with, after the run's message on standard error.
int check_deck(const std::string& dir);

} // namespace tarnix
