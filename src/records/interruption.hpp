// Interruption of a run by SIGTERM (schedulers at their time limit, timeout,
// kill), SIGINT (Ctrl-C) or SIGHUP (the terminal closed). The handler only notes
// the signal; the run looks at the note at least once per particle move and once
// per flow-solver iteration, always outside a parallel region, and stops there
// through its normal stop path, so every result file keeps what was taken. A
// second signal while the run winds down ends the process at once.
#pragma once

#include <csignal>

namespace tarnix {

// The signal caught, 0 while none.
extern volatile std::sig_atomic_t interruption_signal;

// Installs the handler for SIGTERM, SIGINT and SIGHUP (the program only, not the
// harnesses that run decks in one process).
void catch_interruptions();

// Name of the signal: "SIGTERM", "SIGINT", "SIGHUP".
const char* signal_name(int signo);

// Throws the Stop of an interrupted run: the signal, the pumping period, the time
// step and the particle moves of the step completed.
[[noreturn]] void stop_interrupted(int KPER, int N, int moves_done);

} // namespace tarnix
