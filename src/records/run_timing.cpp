/*
 * Charges the run's time to one current phase after another, so the phases never overlap and their
 * totals add up to the elapsed time. begin() comes first: it sets the flag and both time points.
 * Scope objects then call switch_to on entry and exit, and report prints the totals. The state is
 * shared without a lock, so two threads must not switch at once.
 */
#include "records/run_timing.hpp"

#include "state/parallel.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tarnix::timing {

bool enabled = false;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int nphases = int(Phase::Count);
// Same order as Phase, because report() indexes names and spent with one number.
const char* const names[nphases] = {"other",    "input", "generation",  "flow",
                                    "velocity", "moves", "cell update", "output"};

double spent[nphases];
Phase current = Phase::Other;
Clock::time_point since, start;

} // namespace

void begin() {
    const char* v = std::getenv("TARNIX_TIMING");
    // Unset, empty and exactly "0" leave timing off; "00" or "no" turns it on.
    enabled = v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
    for (double& s : spent) s = 0.0;
    current = Phase::Other;
    start = since = Clock::now();
}

Phase switch_to(Phase p) {
    const Clock::time_point now = Clock::now();
    // With since at 1.5 s and now at 2.0 s, the phase being left gains 0.5 s.
    spent[int(current)] += std::chrono::duration<double>(now - since).count();
    since = now;
    const Phase previous = current;
    current = p;
    return previous;
}

double seconds(Phase p) {
    return spent[int(p)];
}

void report(std::FILE* f) {
    if (!enabled) return;
    // Switching to the phase already current books its open interval, which spent would otherwise
    // lack.
    switch_to(current);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(f, "tarnix timing: wall %.3f s\n", wall);
    for (int k = 0; k < nphases; ++k)
        std::fprintf(f, "tarnix timing: %-12s %9.3f s %6.1f %%\n", names[k], spent[k],
                     wall > 0 ? 100.0 * spent[k] / wall : 0.0);
    int fewest = 1, most = 1;
    threads_used(fewest, most);
    if (fewest == most)
        std::fprintf(f, "tarnix timing: threads %d\n", most);
    else
        std::fprintf(f, "tarnix timing: threads %d to %d\n", fewest, most);
    // the peak of this program's own pages (VmHWM): unlike the resource usage the
    // parent sees, it does not count what the parent held before it started us
    if (std::FILE* st = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Stays -1 when no VmHWM line is found, and the memory line is then left out.
        long kb = -1;
        while (std::fgets(line, sizeof line, st))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(st);
        if (kb >= 0) std::fprintf(f, "tarnix timing: resident memory peak %.1f MB\n", kb / 1024.0);
    }
}

} // namespace tarnix::timing
