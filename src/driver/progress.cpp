/*
 * Shows the state of a run on standard error as one line rewritten in place, and a summary at the
 * end. The start call decides once whether standard error is a terminal; if not, the later calls
 * return at once and print nothing. The calls share the driver state: the start time, and the time
 * of the last drawing, which is negative while no line is shown. The start call must come first,
 * because elapsed times count from it.
 */
#include "driver/progress.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tarnix {

namespace {

double seconds_now() {
    using clock = std::chrono::steady_clock;
    // A steady clock, so that a change of the system time cannot distort elapsed times.
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Clears the progress line, if one is shown.
void clear_line(Driver& drv) {
    if (drv.progress_shown < 0) return;
    std::fprintf(stderr, "\r\033[K");
    drv.progress_shown = -1.0;
}

const char* plural(int n) {
    return n == 1 ? "" : "s";
}

} // namespace

// With NMOV = 5 the finished loop leaves IMOV = 6, and the smaller of the two gives 5.
int moves_done(const RunControl& run) {
    // the move loop leaves IMOV one past NMOV when the step's moves are done
    const int done = run.IMOV < run.NMOV ? run.IMOV : run.NMOV;
    return done < 0 ? 0 : done;
}

int warning_lines(const std::string& listing_path) {
    std::ifstream in(listing_path);
    int n = 0;
    // A listing that cannot be opened yields no lines and so a count of 0.
    for (std::string line; std::getline(in, line);)
        if (line.find("*** WARNING") != std::string::npos) ++n;
    return n;
}

void progress_begin(Model& m) {
    auto& drv = m.drv;
    drv.progress = isatty(STDERR_FILENO) == 1;
    drv.progress_start = seconds_now();
    drv.progress_shown = -1.0;
}

void progress_update(Model& m) {
    auto& drv = m.drv;
    if (!drv.progress) return;
    double now = seconds_now();
    // Redraws at most five times a second; after a clearing the next call draws at once.
    if (drv.progress_shown >= 0 && now - drv.progress_shown < 0.2) return;
    drv.progress_shown = now;
    std::fprintf(stderr,
                 "\r tarnix  period %d of %d  step %d of %d  time %.4e s  moves %d of %d"
                 "  elapsed %.1f s\033[K",
                 m.run.KPER, m.run.NPMP, m.run.N, m.run.NTIM, m.time.SUMT, moves_done(m.run),
                 m.run.NMOV, now - drv.progress_start);
    std::fflush(stderr);
}

void progress_end(Model& m) {
    auto& drv = m.drv;
    if (!drv.progress) return;
    clear_line(drv);
    std::fflush(stderr);
}

void progress_summary(Model& m) {
    auto& drv = m.drv;
    if (!drv.progress) return;
    clear_line(drv);
    const int periods = m.run.NPMP;
    const int warnings =
        warning_lines(m.io.dir.empty() ? std::string("tarnix.out") : m.io.dir + "/tarnix.out");
    std::string chemical = "none printed";
    if (drv.chem_error_solute > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3g %% (solute %d)", drv.chem_error,
                      drv.chem_error_solute);
        chemical = text;
    }
    std::fprintf(stderr,
                 " tarnix  done  simulated %.4e s (%.4g d)  %d period%s, %d step%s  wall %.1f s"
                 "  largest errors: water %.3g %%, chemical %s  %d warning line%s in "
                 "tarnix.out\n",
                 m.time.SUMT, m.time.SUMT / 86400.0, periods, plural(periods), drv.steps_run,
                 plural(drv.steps_run), seconds_now() - drv.progress_start, drv.water_error,
                 chemical.c_str(), warnings, plural(warnings));
    std::fflush(stderr);
}

} // namespace tarnix
