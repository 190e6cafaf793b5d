// Where the result files of a run go: the run's folder, or, for harnesses that
// run many decks in one process, one string in memory.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Creates (or overwrites) the result file `name` of the run and attaches f to it.
void open_result_file(Model& m, TextOut& f, const char* name);

} // namespace tarnix
