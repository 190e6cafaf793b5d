// Where the time of a run goes: flow, velocities, particle moves, cell update,
// output and the rest. Asked for by setting the environment variable
// TARNIX_TIMING (to anything but 0); the table goes to standard error at the end
// of the run and no result file changes. When it is not asked for, a phase
// scope costs one test of a flag.
#pragma once

#include <cstdio>

namespace tarnix::timing {

enum class Phase : int {
    Other,
    Input,
    Generation,
    Flow,
    Velocity,
    Moves,
    CellUpdate,
    Output,
    Count
};

// True when the run measures its phases (set by begin()).
extern bool enabled;

// Reads TARNIX_TIMING and starts the clock of the run.
void begin();
// Makes p the phase that the time from now on belongs to; returns the previous one.
Phase switch_to(Phase p);
// Writes the wall time and the share of every phase to f.
void report(std::FILE* f);
// Seconds spent so far in phase p (for the benchmarks).
double seconds(Phase p);

// The time of a block, nested blocks excluded, belongs to phase p.
class Scope {
  public:
    explicit Scope(Phase p) {
        if (enabled) previous_ = switch_to(p);
    }
    ~Scope() {
        if (enabled) switch_to(previous_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Phase previous_ = Phase::Other;
};

} // namespace tarnix::timing
