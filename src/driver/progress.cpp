#include "driver/progress.hpp"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace tarnix {

namespace {

double seconds_now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

} // namespace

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
    if (drv.progress_shown >= 0 && now - drv.progress_shown < 0.2) return;
    drv.progress_shown = now;
    std::fprintf(stderr,
                 "\r tarnix  period %d of %d  step %d of %d  time %.4e s  moves %d of %d"
                 "  elapsed %.1f s\033[K",
                 m.run.KPER, m.run.NPMP, m.run.N, m.run.NTIM, m.time.SUMT, m.run.IMOV, m.run.NMOV,
                 now - drv.progress_start);
    std::fflush(stderr);
}

void progress_end(Model& m) {
    auto& drv = m.drv;
    if (!drv.progress || drv.progress_shown < 0) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drv.progress_shown = -1.0;
}

} // namespace tarnix
