// The records of a later pumping period. A flag keeps the previous period's
// time steps, pumpage and print options, or redefines them, possibly with a new
// set of pumping wells. Before new wells are read the old ones are shut and the
// largest concentration each set can meet is taken anew from the aquifer and its
// sources, so that the smallest retardation of the period is known.
#include "driver/deck_parts.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"

namespace tarnix::deck {

namespace {

const Layout fmt_flag("(I1)");
const Layout fmt_redefinition_record("(10I5 3G5.0)");
const Layout fmt_kept("('1' 5X 'START PUMPING PERIOD NO. ' I2 / / 2X 'NO PARAMETERS REDEFINED' /)");
const Layout
    fmt_redefined("('1' 5X 'START PUMPING PERIOD NO. ' I2 / / 2X 'THE FOLLOWING TIME STEP, "
                  "PUMPAGE, AND PRINT PARAMETERS HAVE BEEN REDEFINED:' /)");
const Layout fmt_redefined_values(
    "('0' 14X 'NTIM   = ' I4 / 15X 'NPNT   = ' I4 / 15X 'NITP   = ' I4 / 15X 'ITMAX  = ' I4 / 15X "
    "'NREC   = ' I4 / 15X 'NPNTMV = ' I4 / 15X 'NPNTVL = ' I4 / 15X 'NPNTD  = ' I4 / 15X 'NPDELC = "
    "' I4 / 15X 'NPNCHV = ' I4 / 15X 'PINT   = ' F10.3 / 15X 'TIMX   = ' F10.3 / 15X 'TINIT  = ' "
    "F10.3 /)");

// Shuts the wells of the previous period and takes each set's largest
// concentration anew: the resident water of the subgrid and the water entering
// at leaky or recharged nodes.
void reset_wells(Model& m) {
    auto& pg = m.pg;
    auto& g = m.grid;
    auto& sg = m.sg;
    auto& set = m.set;
    auto& run = m.run;
    const int nsol = run.nsol;
    for (int ks = 1; ks <= nsol; ++ks) {
        const int kp = set_of_solute(m, ks);
        if (!(run.NREC > 0 || sorbs_nonlinearly(set.IREACT(kp)))) continue;
        set.CMAX(kp) = 0;
        for (int j = 2; j <= g.NY - 1; ++j) {
            for (int i = 2; i <= g.NX - 1; ++i) {
                const int ii = i - g.IX1 + 1;
                const int jj = j - g.IY1 + 1;
                const bool inside = ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY;
                if (pg.REC(i, j) != 0) {
                    pg.REC(i, j) = 0;
                    // a former well no longer injects any of its solutes
                    if (inside)
                        for (int k = 1; k <= nsol; ++k) sg.CSRC(ii, jj, k) = 0;
                }
                if (inside) {
                    if (sg.CONC(ii, jj, ks) > set.CMAX(kp)) set.CMAX(kp) = sg.CONC(ii, jj, ks);
                    if (sg.CSRC(ii, jj, ks) > set.CMAX(kp) &&
                        (pg.RECH(i, j) < 0 || pg.LEAK(i, j) != 0))
                        set.CMAX(kp) = sg.CSRC(ii, jj, ks);
                }
            }
        }
        update_rf2min(m, kp, "redefinition record");
    }
}

} // namespace

void read_redefinition(Model& m) {
    // reads the records of a later period; writes the redefined run values, REC,
    // CSRC, CMAX, RF2MIN, TIM and PERLEN
    auto& run = m.run;
    auto& t = m.time;
    auto& f = m.io.input;
    auto& out = m.io.listing;

    // a deck that ends here has fewer periods than NPMP counts
    if (f.at_end() && run.KPER <= run.NPMP)
        throw Stop(Status::Input,
                   f.name() + ": NPMP = " + std::to_string(run.NPMP) +
                       ", but the deck ends at line " + std::to_string(f.line_number()) +
                       ", after period " + std::to_string(run.KPER - 1),
                   /*to_listing=*/true);
    // a period that keeps the records of the one before keeps its time steps
    int line = next_record_line(m);
    read_fixed(f, fmt_flag, "redefinition flag record", {run.IRDEF});
    if (run.IRDEF < 1) {
        write_fixed(out, fmt_kept, {run.KPER});
    } else {
        reset_wells(m);
        line = next_record_line(m);
        read_fixed(f, fmt_redefinition_record, "redefinition record",
                   {run.NTIM, run.NPNT, run.NITP, run.ITMAX, run.NREC, run.NPNTMV, run.NPNTVL,
                    run.NPNTD, run.NPDELC, run.NPNCHV, t.PINT, t.TIMX, t.TINIT});
        write_fixed(out, fmt_redefined, {run.KPER});
        write_fixed(out, fmt_redefined_values,
                    {run.NTIM, run.NPNT, run.NITP, run.ITMAX, run.NREC, run.NPNTMV, run.NPNTVL,
                     run.NPNTD, run.NPDELC, run.NPNCHV, t.PINT, t.TIMX, t.TINIT});
        check_redefined_counts(m, line);
        check_period_times(m, line, "redefinition record");
    }
    build_time_steps(m, line, "redefinition record");
    if (run.NREC > 0 && run.IRDEF > 0) read_pumping_wells(m);
    for (int kp = 1; kp <= run.npset; ++kp)
        if (sorbs_nonlinearly(m.set.IREACT(kp))) write_rf2min(m, kp);
}

} // namespace tarnix::deck
