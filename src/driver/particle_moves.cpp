// The transport part of a time step: NMOV moves of TIMV seconds. In each move
// the particles of every set are carried with the groundwater (transport/); the
// cells then take the mean of the particles they hold and the change that
// sources, sinks, dispersion and reactions bring, which is handed back to the
// particles (chemistry/); a set whose particles have left too many cells empty is
// placed afresh from the new cell values; then the observation wells are sampled
// and the concentration printout gets its chance (output/).
#include "driver/particle_moves.hpp"

#include "chemistry/chemistry.hpp"
#include "driver/progress.hpp"
#include "output/output.hpp"
#include "records/layout.hpp"
#include "records/run_timing.hpp"
#include "records/stop.hpp"
#include "transport/transport.hpp"

#include <cmath>
#include <cstdio>

namespace tarnix {

namespace {

const Layout fmt_moves_required(
    "('0' 10X 'NO. OF PARTICLE MOVES REQUIRED TO COMPLETE THIS TIME STEP  = ' I4 / /)");

const Layout fmt_solute_not_finite(
    "('0' 5X '*** SIMULATION STOPPED: CONCENTRATION OF SOLUTE ' I1 ' IS NOT FINITE AT NODE (' I3 "
    "',' I3 '), PUMPING PERIOD ' I3 ', TIME STEP ' I4 ', MOVE ' I4 ' ***')");
const Layout fmt_population_not_finite(
    "('0' 5X '*** SIMULATION STOPPED: MICROBIAL MASS OF POPULATION ' I1 ' IS NOT FINITE AT NODE (' "
    "I3 ',' I3 '), PUMPING PERIOD ' I3 ', TIME STEP ' I4 ', MOVE ' I4 ' ***')");

// The first active subgrid cell, rows outer and columns inner, whose value in
// plane k of `a` is not a finite number; false when there is none.
template <class A> bool find_not_finite(const Model& m, const A& a, int k, int& ii, int& jj) {
    const auto& g = m.grid;
    for (jj = 1; jj <= g.NMY; ++jj)
        for (ii = 1; ii <= g.NMX; ++ii)
            if (!std::isfinite(a(ii, jj, k)) && m.pg.THCK(g.IX1 + ii - 1, g.IY1 + jj - 1) != 0)
                return true;
    return false;
}

[[noreturn]] void stop_not_finite(Model& m, bool solute, int k, int ii, int jj) {
    const auto& run = m.run;
    const int IX = m.grid.IX1 + ii - 1, IY = m.grid.IY1 + jj - 1;
    write_fixed(m.io.listing, solute ? fmt_solute_not_finite : fmt_population_not_finite,
                {k, IX, IY, run.KPER, run.N, run.IMOV});
    char b[200];
    std::snprintf(b, sizeof b,
                  "simulation stopped: the %s %d is not finite at node (%d,%d), pumping period "
                  "%d, time step %d, move %d",
                  solute ? "concentration of solute" : "microbial mass of population", k, IX, IY,
                  run.KPER, run.N, run.IMOV);
    throw Stop(Status::Simulation, b);
}

// A concentration or microbial mass that overflowed in the cell update would
// only spread as NaN through every later move and map: the run stops instead.
// The cell update notes which solutes and populations it left not finite in some
// cell; only those are searched for the first such cell.
void stop_when_not_finite(Model& m) {
    const auto& sw = m.sw;
    int ii = 0, jj = 0;
    for (int ks = 1; ks <= m.run.nsol; ++ks)
        if (sw.conc_not_finite[ks - 1] && find_not_finite(m, m.sg.CONC, ks, ii, jj))
            stop_not_finite(m, true, ks, ii, jj);
    // without solutes there is no cell update to note anything
    for (int p = 1; p <= m.run.npop; ++p)
        if ((m.run.nsol < 1 || sw.biom_not_finite[p - 1]) &&
            find_not_finite(m, m.sg.BIOM, p, ii, jj))
            stop_not_finite(m, false, p, ii, jj);
}

} // namespace

void particle_move(Model& m) {
    // reads and writes what MOVPTS does, for move IMOV
    auto& run = m.run;
    auto& set = m.set;
    stop_if_interrupted(m); // between moves, outside every parallel region
    for (int kp = 1; kp <= run.npset; ++kp) move_set(m, kp);
    {
        timing::Scope cells(timing::Phase::CellUpdate);
        for (int kp = 1; kp <= run.npset; ++kp) {
            update_set_cells(m, kp);
            // a set that lost its particles from too many cells starts the next
            // move from its new cell values
            if (set.REGEN(kp) == REGEN_VOID_CELLS) GENPT(m, kp);
            set.REGEN(kp) = REGEN_NONE;
        }
    }
    stop_when_not_finite(m);
    // the cell values of the move are final from here on
    timing::Scope output(timing::Phase::Output);
    record_observations(m);
    if (run.nsol >= 1) CONOUT(m);
    m.drv.MOVED = run.IMOV;
}

void MOVPTS(Model& m) {
    // reads NMOV, TIMV, the flow field, CONC, BIOM, THCK and the per-set parameters;
    // writes the particle tables, SUMC, NPCELL, NPOLD, IVAC, RFD, RFC, DECF, SUMTCH,
    // IMOV, NPTM, the cell concentrations and their mass balance and the
    // observation records
    auto& run = m.run;
    auto& t = m.time;
    write_fixed(m.io.listing, fmt_moves_required, {run.NMOV});
    // transport time starts at the beginning of the step
    const double step = (run.N >= 1 && run.N <= NTIMMAX) ? t.TIM(run.N) : 0.0;
    t.SUMTCH = t.SUMT - step;
    timing::Scope moves(timing::Phase::Moves);
    step_factors(m);
    step_cell_factors(m);
    if (run.NMOV < 1) return;
    for (run.IMOV = 1; run.IMOV <= run.NMOV; ++run.IMOV) {
        particle_move(m);
        progress_update(m); // a long step shows its moves as they are done
    }
}

} // namespace tarnix
