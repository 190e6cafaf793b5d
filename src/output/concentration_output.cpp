// Concentration output after a particle move. At the print points the listing
// gets the concentration map of every solute and the biomass map of every
// microbial population, the profile file a block of values along the second row
// of the transport subgrid, and, once the run is under way, the maps of change
// since the initial concentrations and the chemical mass balance of every
// solute with its two error estimates. The observation-well records buffered
// by the mover are written out whenever the buffer is due, print point or not.
#include "output/concentration_output.hpp"

#include "output/output.hpp"
#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "state/parallel.hpp"

namespace tarnix {

namespace {

const Layout fmt_conc_title("('1' 'CONCENTRATION' /)");
const Layout fmt_change_title("('1' 'CHANGE IN CONCENTRATION' /)");
const Layout fmt_steps("(1X 'NUMBER OF TIME STEPS = ' I5)");
const Layout fmt_delta_t("(8X 'DELTA T       = ' G12.5)");
const Layout fmt_time_s("(8X 'TIME(SECONDS) = ' E12.5)");
const Layout fmt_chem_s("(' ' 2X 'CHEM.TIME(SECONDS) = ' E12.5)");
const Layout fmt_chem_d("(3X 'CHEM.TIME(DAYS)    = ' E12.5)");
const Layout fmt_time_y("(8X 'TIME(YEARS)   = ' E12.5)");
const Layout fmt_chem_y("(' ' 2X 'CHEM.TIME(YEARS)   = ' E12.5)");
const Layout fmt_moves("(1X ' NO. MOVES COMPLETED = ' I5)");
const Layout fmt_blank("(' ')");
const Layout fmt_solute("(' Solute' I4)");
const Layout fmt_population("(' population' I4)");
const Layout fmt_map_row("(10E12.4)");
const Layout fmt_change_row("('0' 40I3)");

const Layout fmt_profile_time("(' Time = ' G10.3 ' days')");
const Layout fmt_profile_row("(I4 15G10.3 2I4)");

const Layout fmt_cmb_title("(' ' 'CHEMICAL MASS BALANCE')");
const Layout fmt_cmbin("(8X 'MASS IN BOUNDARIES     = ' E12.5)");
const Layout fmt_cmbout("(8X 'MASS OUT BOUNDARIES    = ' E12.5)");
const Layout fmt_cmpin("(8X 'MASS PUMPED IN         = ' E12.5)");
const Layout fmt_cmpout("(8X 'MASS PUMPED OUT        = ' E12.5)");
const Layout fmt_cmdec("(8X 'MASS LOST BY DECAY     = ' E12.5)");
const Layout fmt_cmsorb("(8X 'MASS ADSORBED ON SOLIDS= ' E12.5)");
const Layout fmt_cmsrb0("(8X 'INITIAL MASS ADSORBED  = ' E12.5)");
const Layout fmt_cmnet("(8X 'INFLOW MINUS OUTFLOW   = ' E12.5)");
const Layout fmt_cmdis0("(8X 'INITIAL MASS DISSOLVED = ' E12.5)");
const Layout fmt_cmdis("(8X 'PRESENT MASS DISSOLVED = ' E12.5)");
const Layout fmt_cmdchg("(8X 'CHANGE MASS DISSOLVED  = ' E12.5)");
const Layout fmt_cmschg("(8X 'CHANGE TOTL.MASS STORED= ' E12.5)");
const Layout fmt_cmdeg("(8X 'mass lost by degradation=' E12.5)");
const Layout fmt_cmprod("(8X 'mass gain by production= ' E12.5)");
const Layout fmt_compare_flux("(' ' 5X 'COMPARE RESIDUAL WITH NET FLUX AND MASS ACCUMULATION:')");
const Layout fmt_cres("(8X 'MASS BALANCE RESIDUAL  = ' E12.5)");
const Layout fmt_error("(8X 'ERROR  (AS PERCENT)    = ' E12.5)");
const Layout
    fmt_compare_store("(' ' 5X 'COMPARE INITIAL MASS STORED WITH CHANGE IN MASS STORED:')");

const Layout fmt_obs_outside("(' ' 3X '** NOTE **  THIS OBS. WELL IS LOCATED OUTSIDE' / 16X "
                             "'OF THE TRANSPORT SUBGRID')");
const Layout fmt_obs_record("(I3 F9.3 25E10.3)");

// The nine time lines under the title of a concentration or change block.
void write_block_header(Model& m, const Layout& title) {
    // reads N, TIM(N), SUMT, SUMTCH, IMOV; writes the listing
    auto& out = m.io.listing;
    auto& t = m.time;
    const int N = m.run.N;
    write_fixed(out, title, {});
    write_fixed(out, fmt_steps, {N});
    if (N > 0) write_fixed(out, fmt_delta_t, {t.TIM(N)});
    write_fixed(out, fmt_time_s, {t.SUMT});
    write_fixed(out, fmt_chem_s, {t.SUMTCH});
    write_fixed(out, fmt_chem_d, {t.SUMTCH / seconds_per_day});
    write_fixed(out, fmt_time_y, {t.SUMT / seconds_per_year});
    write_fixed(out, fmt_chem_y, {t.SUMTCH / seconds_per_year});
    write_fixed(out, fmt_moves, {m.run.IMOV});
    write_fixed(out, fmt_blank, {});
}

void write_maps(Model& m) {
    // reads CONC, BIOM; writes the listing
    auto& out = m.io.listing;
    auto& g = m.grid;
    auto& sg = m.sg;
    const int threads = threads_for(long(g.NMX) * g.NMY);
    for (int ks = 1; ks <= m.run.nsol; ++ks) {
        write_fixed(out, fmt_solute, {ks});
        write_real_rows(out, fmt_map_row, g.NMY, g.NMX, threads,
                        [&](int r) { return &sg.CONC(1, r + 1, ks); });
    }
    for (int p = 1; p <= m.run.npop; ++p) {
        write_fixed(out, fmt_population, {p});
        write_real_rows(out, fmt_map_row, g.NMY, g.NMX, threads,
                        [&](int r) { return &sg.BIOM(1, r + 1, p); });
    }
}

// Profile along the second subgrid row, one line per column.
void write_profile(Model& m) {
    // reads CONC(.,2,.), BIOM(.,2,.), SUMTCH; writes bioprof.out
    auto& out = m.io.profile;
    auto& sg = m.sg;
    constexpr int plane = NMXMAX * NMYMAX; // distance between solute (population) planes
    write_fixed(out, fmt_profile_time, {m.time.SUMTCH / seconds_per_day});
    for (int ii = 1; ii <= m.grid.NMX; ++ii)
        write_fixed(out, fmt_profile_row,
                    {ii, Out::reals(&sg.CONC(ii, 2, 1), m.run.nsol, plane),
                     Out::reals(&sg.BIOM(ii, 2, 1), m.run.npop, plane)});
}

void write_change_maps(Model& m) {
    // reads CONC, CONC0; writes the listing
    auto& out = m.io.listing;
    auto& g = m.grid;
    auto& sg = m.sg;
    int change[NMXMAX];
    write_block_header(m, fmt_change_title);
    for (int ks = 1; ks <= m.run.nsol; ++ks) {
        write_fixed(out, fmt_solute, {ks});
        for (int jj = 1; jj <= g.NMY; ++jj) {
            for (int ii = 1; ii <= g.NMX; ++ii)
                change[ii - 1] = nearest_int(sg.CONC(ii, jj, ks) - sg.CONC0(ii, jj, ks));
            write_fixed(out, fmt_change_row, {Out::ints(change, g.NMX)});
        }
    }
}

// The run's largest error printed, for the summary at its end.
void keep_largest_error(Driver& drv, double error, int ks) {
    if (std::fabs(error) > drv.chem_error) {
        drv.chem_error = std::fabs(error);
        drv.chem_error_solute = ks;
    }
}

void write_mass_balance(Model& m) {
    // reads the mass-balance sums; writes the listing and the run's largest error
    auto& out = m.io.listing;
    auto& mb = m.mb;
    for (int ks = 1; ks <= m.run.nsol; ++ks) {
        const MassBalanceErrors e = mass_balance_errors(mb, ks);
        write_fixed(out, fmt_solute, {ks});
        write_fixed(out, fmt_blank, {});
        write_fixed(out, fmt_cmb_title, {});
        write_fixed(out, fmt_blank, {});
        write_fixed(out, fmt_cmbin, {mb.CMBIN(ks)});
        write_fixed(out, fmt_cmbout, {mb.CMBOUT(ks)});
        write_fixed(out, fmt_cmpin, {-mb.CMPIN(ks)});
        write_fixed(out, fmt_cmpout, {-mb.CMPOUT(ks)});
        write_fixed(out, fmt_cmdec, {mb.CMDEC(ks)});
        write_fixed(out, fmt_cmsorb, {mb.CMSORB(ks)});
        write_fixed(out, fmt_cmsrb0, {mb.CMSRB0(ks)});
        write_fixed(out, fmt_cmnet, {mb.CMNET(ks)});
        write_fixed(out, fmt_cmdis0, {mb.CMDIS0(ks)});
        write_fixed(out, fmt_cmdis, {mb.CMDIS(ks)});
        write_fixed(out, fmt_cmdchg, {mb.CMDCHG(ks)});
        write_fixed(out, fmt_cmschg, {mb.CMSCHG(ks)});
        write_fixed(out, fmt_cmdeg, {mb.CMDEG(ks)});
        write_fixed(out, fmt_cmprod, {mb.CMPROD(ks)});
        write_fixed(out, fmt_compare_flux, {});
        write_fixed(out, fmt_cres, {e.CRES});
        write_fixed(out, fmt_error, {e.ERR1});
        keep_largest_error(m.drv, e.ERR1, ks);
        if (e.second) {
            write_fixed(out, fmt_compare_store, {});
            write_fixed(out, fmt_error, {e.ERR2});
            keep_largest_error(m.drv, e.ERR2, ks);
        }
    }
}

// Writes the buffered observation records 1..NR of every well to its file.
void write_observations(Model& m, int NR) {
    // reads TOBS, COBS, BOBS, IXOBS, IYOBS; writes the listing and bioobs*.out
    auto& g = m.grid;
    auto& obs = m.obs;
    constexpr int plane = NOBSMAX * NOBSREC; // distance between solute (population) planes
    const int nwells = m.run.NUMOBS < NOBSMAX ? m.run.NUMOBS : NOBSMAX;
    for (int k = 1; k <= nwells; ++k) {
        // the mover records nothing for a well outside the subgrid: its lines hold zeros
        if (obs.IXOBS(k) < g.IX1 || obs.IXOBS(k) > g.IX2 || obs.IYOBS(k) < g.IY1 ||
            obs.IYOBS(k) > g.IY2)
            write_fixed(m.io.listing, fmt_obs_outside, {});
        for (int r = 1; r <= NR; ++r)
            write_fixed(m.io.obs[k - 1], fmt_obs_record,
                        {r, obs.TOBS(r) / seconds_per_day,
                         Out::reals(&obs.COBS(k, r, 1), m.run.nsol, plane),
                         Out::reals(&obs.BOBS(k, r, 1), m.run.npop, plane)});
    }
}

} // namespace

bool is_print_point(const RunControl& run) {
    if (run.NPNTMV != 0 && run.IMOV % run.NPNTMV == 0) return true;
    if (run.IMOV != run.NMOV) return false;
    return run.ILAST != 0 || run.N == run.NTIM || (run.NPNT != 0 && run.N % run.NPNT == 0);
}

int observation_records_due(const Model& m) {
    const auto& run = m.run;
    int NR = 0;
    if (m.par.S > 0.0) {
        // one record per time step, taken at its last move
        if (run.IMOV != run.NMOV) return 0;
        if (!(run.N % NOBSREC == 0 || run.N == run.NTIM || run.ILAST != 0)) return 0;
        NR = run.N <= NOBSREC ? run.N : run.N % NOBSREC;
    } else {
        // one record per move
        if (!(run.IMOV % NOBSREC == 0 || run.IMOV == run.NMOV)) return 0;
        NR = run.NMOV <= NOBSREC ? run.NMOV : run.IMOV % NOBSREC;
    }
    if (NR == 0) NR = NOBSREC;
    if (NR < 0) NR = 0;
    return NR;
}

MassBalanceErrors mass_balance_errors(const MassBalance& mb, int ks) {
    MassBalanceErrors e;
    e.CRES = mb.CMNET(ks) - mb.CMSCHG(ks) + mb.CMDEC(ks) + mb.CMDEG(ks) + mb.CMPROD(ks);
    // all the mass that entered
    const double DEN1 = mb.CMBIN(ks) - mb.CMPIN(ks);
    e.ERR1 = DEN1 != 0.0 ? 100.0 * e.CRES / DEN1 : 0.0;
    // The residual against the mass stored at the start plus the net inflow.
    // When that denominator is zero the division is left to IEEE arithmetic, so
    // the listing shows Infinity (or NaN for a zero residual) rather than a number.
    e.second =
        mb.CMDIS0(ks) != 0.0 && (DEN1 == 0.0 || mb.CMDIS0(ks) + mb.CMSRB0(ks) >= mb.CMNET(ks));
    if (e.second) e.ERR2 = -100.0 * e.CRES / (mb.CMDIS0(ks) + mb.CMSRB0(ks) - mb.CMNET(ks));
    return e;
}

void CONOUT(Model& m) {
    // reads the concentrations, biomass, mass-balance sums, observation records and
    // the run counters; writes the listing, bioprof.out and bioobs*.out
    auto& run = m.run;
    const bool print = is_print_point(run);
    if (print) {
        write_block_header(m, fmt_conc_title);
        write_maps(m);
        write_profile(m);
        if (run.N == 0) return; // the initial printout ends with the profile
        if (run.NPDELC != 0) write_change_maps(m);
        write_mass_balance(m);
    }
    if (run.NUMOBS > 0) {
        const int NR = observation_records_due(m);
        if (NR > 0) write_observations(m, NR);
    }
    // every file holds what was printed, should the process be killed or the machine fail
    if (print) m.io.each_result_file([](TextOut& f) { f.flush(); });
}

void write_observations_taken(Model& m) {
    // transient flow records the last move of each time step, steady flow every
    // move; the records written last were at the end of a step or of a full buffer
    if (m.run.NUMOBS <= 0) return;
    const int taken = m.par.S > 0.0 ? (m.run.N - 1) % NOBSREC : m.drv.MOVED % NOBSREC;
    if (taken > 0) write_observations(m, taken);
}

} // namespace tarnix
