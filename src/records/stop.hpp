// The one way a run ends early: a Stop is thrown where the condition is found and
// carried to the program's entry, which flushes every result file, prints the
// message on standard error and returns the exit status. Nothing calls exit()
// from inside the simulator, so tests and fuzzing harnesses can run many decks
// in one process.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnix {

// Exit status of the program.
enum class Status : int {
    Normal = 0,     // normal end of the run
    Input = 1,      // missing or unreadable input.dat, conversion error, end of file, rejected deck
    Simulation = 2, // the simulation cannot go on (flow solver, move count)
    Output = 3,     // a result file cannot be created or written, or the folder is in use
    Interrupted = 128, // a signal stopped the run: the exit status is 128 + the signal
};

struct Stop : std::runtime_error {
    Status status;
    bool to_listing; // also write the message as the last line of the listing
    int signal;      // the signal of an interrupted run, 0 for every other stop
    Stop(Status s, const std::string& message, bool listing = false, int signo = 0)
        : std::runtime_error(message), status(s), to_listing(listing), signal(signo) {}
    // The program's exit status: 128 + the signal for an interrupted run, as shells expect.
    int exit_status() const { return int(status) + signal; }
};

} // namespace tarnix
