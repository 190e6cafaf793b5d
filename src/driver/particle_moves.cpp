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
#include "transport/transport.hpp"

namespace tarnix {

namespace {

const Layout fmt_moves_required(
    "('0' 10X 'NO. OF PARTICLE MOVES REQUIRED TO COMPLETE THIS TIME STEP  = ' I4 / /)");

} // namespace

void particle_move(Model& m) {
    // reads and writes what MOVPTS does, for move IMOV
    auto& run = m.run;
    auto& set = m.set;
    for (int kp = 1; kp <= run.npset; ++kp) move_set(m, kp);
    {
        timing::Scope cells(timing::Phase::CellUpdate);
        for (int kp = 1; kp <= run.npset; ++kp) {
            const int NS1 = first_solute(m, kp);
            for (int ks = NS1; ks < NS1 + set_solutes(m, kp); ++ks) CELCON(m, ks);
            // a set that lost its particles from too many cells starts the next
            // move from its new cell values
            if (set.REGEN(kp) == REGEN_VOID_CELLS) GENPT(m, kp);
            set.REGEN(kp) = REGEN_NONE;
        }
    }
    // the cell values of the move are final from here on
    timing::Scope output(timing::Phase::Output);
    record_observations(m);
    if (run.nsol >= 1) CONOUT(m);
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
