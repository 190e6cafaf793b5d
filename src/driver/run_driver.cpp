// The run driver: the program's main sequence and the time loop of the pumping
// periods. It detects nothing itself; stops found by the operations arrive here
// as a Stop and end the run with every result file flushed.
#include "driver/driver.hpp"

#include "driver/deck_reader.hpp"
#include "driver/final_grids.hpp"
#include "driver/particle_moves.hpp"
#include "driver/progress.hpp"
#include "driver/whole_deck.hpp"
#include "flow/flow.hpp"
#include "output/output.hpp"
#include "records/layout.hpp"
#include "records/run_timing.hpp"
#include "records/stop.hpp"
#include "state/parallel.hpp"
#include "transport/transport.hpp"
#include "velocity/velocity.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace tarnix {

namespace {

const Layout fmt_profile_header(
    "(' Col.' '  Solute Conc. (mg/L) C1 to Cnsol,' '  Biomass Conc. (mg/L) X1 to Xnpop')");
const Layout fmt_obs_header("('0' 'OBS.WELL NO.    X    Y' / / 4X I3 7X I4 1X I4 / / 2X 'N' 2X "
                            "'TIME (DAYS)' 2X 'Solute Conc. (mg/L) C1 to Cnsol,' '  Biomass "
                            "Conc. (mg/L) X1 to Xnpop')");

// Name of the k-th per-well, per-solute or per-population file: bioobs1.out, ...
std::string numbered_file(const char* stem, int k) {
    return stem + std::to_string(k) + ".out";
}

// Keeps the loops of prepare_run inside the file arrays and name tables even if the RDDECK in use
// has not checked the counts.
int clamp_count(int n, int cap) {
    return n < 0 ? 0 : (n > cap ? cap : n);
}

} // namespace

const Operations& simulator_operations() {
    static const Operations ops{check_whole_deck, RDDECK, GENPT,  SIPFLO,
                                HEDOUT,           VELDSP, MOVPTS, write_final_grids};
    return ops;
}

void open_start_files(Model& m) {
    auto& io = m.io;
    // input.dat first: a missing deck ends the run before anything is written
    io.input.open(run_file(m, "input.dat"), "input.dat");
    // one run per folder: a second run stops here, having written nothing
    if (!io.memory) io.lock.take(io.dir);
    open_result_file(m, io.listing, "tarnix.out");
    open_result_file(m, io.profile, "bioprof.out");
    open_result_file(m, io.head, "biohead.out");
}

void prepare_run(Model& m, const Operations& ops) {
    auto& run = m.run;
    auto& io = m.io;
    write_fixed(io.profile, fmt_profile_header, {});
    for (int k = 1; k <= clamp_count(run.NUMOBS, NOBSMAX); ++k) {
        open_result_file(m, io.obs[k - 1], numbered_file("bioobs", k));
        write_fixed(io.obs[k - 1], fmt_obs_header, {k, m.obs.IXOBS(k), m.obs.IYOBS(k)});
    }
    for (int ks = 1; ks <= clamp_count(run.nsol, NSOLMAX); ++ks)
        open_result_file(m, io.con[ks - 1], numbered_file("biocon", ks));
    for (int p = 1; p <= clamp_count(run.npop, NPOPMAX); ++p)
        open_result_file(m, io.pop[p - 1], numbered_file("biopop", p));
    // KPER is still 0: the last set's generation prints the initial concentrations
    for (int kp = 1; kp <= run.npset; ++kp) ops.GENPT(m, kp);
}

void run_periods(Model& m, const Operations& ops) {
    auto& run = m.run;
    auto& t = m.time;
    auto& drv = m.drv;
    auto& set = m.set;
    run.KPER = 1;
    for (int period = 1; period <= run.NPMP; ++period) {
        if (run.KPER >= 2) {
            drv.TSTART = drv.TSTART + t.PERLEN; // the length of the period just finished
            timing::Scope input(timing::Phase::Input);
            ops.RDDECK(m); // redefinition records, new PERLEN and TIM
        }
        drv.IPRT = 1.0;
        run.N = 1;
        if (run.NTIM >= 1) {
            for (;;) {
                const int N = run.N;
                // the step that reaches the end of the period is shortened to end on it
                double R = t.PERLEN - (t.SUMT - drv.TSTART);
                drv.DT = (R <= t.TIM(N)) ? R : t.TIM(N);
                t.TIM(N) = drv.DT;
                if (run.NPNT > 0) drv.IPRT = double(N % run.NPNT);
                t.SUMT = t.SUMT + drv.DT;
                run.ILAST = (t.SUMT >= drv.TSTART + t.PERLEN) ? 1 : 0;
                drv.MOVED = 0;
                {
                    timing::Scope flow(timing::Phase::Flow);
                    ops.SIPFLO(m);
                }
                if (run.ILAST == 1 || drv.IPRT == 0.0 || N == run.NTIM) {
                    timing::Scope output(timing::Phase::Output);
                    ops.HEDOUT(m);
                }
                // the mobile set with the smallest retardation governs the moves
                drv.KPSEL = 1;
                double rmin = 1.0E4;
                for (int kp = 1; kp <= run.npset; ++kp) {
                    if (set.IMMOB(kp) != 0) continue;
                    double r = set.RF(kp) * set.RF2MIN(kp);
                    if (r < rmin) {
                        rmin = r;
                        drv.KPSEL = kp;
                    }
                }
                // the threads of this step's sweeps, now that those of the last one
                // have long been asleep (the files do not depend on the number)
                follow_machine_load();
                {
                    timing::Scope velocity(timing::Phase::Velocity);
                    ops.VELDSP(m, drv.KPSEL);
                }
                ops.MOVPTS(m); // times its moves, cell updates and output itself
                ++drv.steps_run;
                progress_update(m);
                if (drv.TSTART + t.PERLEN <= t.SUMT) break;
                if (N >= run.NTIM) break;
                run.N = N + 1;
            }
        }
        run.KPER = run.KPER + 1;
    }
}

void run(Model& m, const Operations& ops) {
    open_start_files(m);
    m.drv.TSTART = 0;
    m.run.KPER = 0;
    {
        timing::Scope input(timing::Phase::Input);
        // Every period's records are checked before the first time step. The first
        // deck is still read and echoed before a later period's fault stops the
        // run, as the listing would have it had that period been reached; the
        // check has given every warning of the reading once.
        std::exception_ptr later;
        try {
            ops.check_deck(m);
        } catch (const Stop&) {
            later = std::current_exception();
        }
        m.io.input.mute_warnings();
        ops.RDDECK(m);
        if (later) std::rethrow_exception(later);
    }
    prepare_run(m, ops);
    run_periods(m, ops);
    timing::Scope output(timing::Phase::Output);
    ops.write_final_grids(m);
}

void flush_all(Model& m) noexcept {
    m.io.each_result_file([](TextOut& f) { f.flush_quietly(); });
}

namespace {

// Flushes and closes every result file, reporting the first write error.
void close_all(Model& m) {
    m.io.each_result_file([](TextOut& f) { f.close(); });
}

} // namespace

bool deck_fits_one_thread(const std::string& dir) {
    try {
        const std::string path = dir.empty() ? "input.dat" : dir + "/input.dat";
        // a pipe or device would give the run what is read here no more
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return false;
        TextIn f;
        f.mute_warnings(); // the run itself gives them
        f.open(path, "input.dat");
        std::string_view title;
        if (!f.next_line(title)) return false;
        int NTIM = 0, NPMP = 0, NX = 0, NY = 0, NPMAX = 0, NPNT = 0, NITP = 0, NUMOBS = 0;
        int ITMAX = 0, NREC = 0, NPTPND = 0;
        read_free(f, "control record",
                  {NTIM, NPMP, NX, NY, NPMAX, NPNT, NITP, NUMOBS, ITMAX, NREC, NPTPND});
        // a negative NX announces a subgrid inside the grid of -NX columns
        const long cells = long(std::abs(NX)) * std::max(NY, 0);
        const long particles = std::min(long(std::max(NPMAX, 0)), cells * std::max(NPTPND, 0));
        // a sweep of the nodes takes no more threads than one of the cells
        return cells > 0 && threads_for_cells(cells) < 2 && threads_for(particles) < 2;
    } catch (const std::exception&) {
        return false;
    }
}

int run_in_directory(const std::string& dir) {
    std::unique_ptr<Model> model = make_model();
    Model& m = *model;
    m.io.dir = dir;
    int status = int(Status::Normal);
    progress_begin(m);
    timing::begin();
    try {
        run(m, simulator_operations());
        {
            timing::Scope output(timing::Phase::Output);
            close_all(m);
        }
        progress_summary(m);
        timing::report(stderr);
        return int(Status::Normal);
    } catch (const Stop& stop) {
        progress_end(m);
        std::fprintf(stderr, "tarnix: %s\n", stop.what());
        // a run stopped by a signal keeps every observation record it took
        if (stop.signal != 0) {
            try {
                write_observations_taken(m);
            } catch (...) {}
        }
        if (stop.to_listing && m.io.listing.is_open()) {
            try {
                m.io.listing.put_line(std::string(" *** STOP ***  ") + stop.what());
            } catch (...) {}
        }
        status = stop.exit_status();
    } catch (const std::bad_alloc&) {
        progress_end(m);
        std::fprintf(stderr, "tarnix: out of memory\n");
        status = int(Status::Simulation);
    } catch (const std::exception& e) {
        progress_end(m);
        std::fprintf(stderr, "tarnix: internal error: %s\n", e.what());
        status = int(Status::Simulation);
    }
    flush_all(m);
    try {
        close_all(m);
    } catch (const Stop& stop) {
        std::fprintf(stderr, "tarnix: %s\n", stop.what());
        if (status == int(Status::Normal)) status = stop.exit_status();
    }
    return status;
}

} // namespace tarnix
