// The deck reader. Before the first pumping period it reads the whole input deck:
// the run's control values, the aquifer maps, wells and codes, the initial
// concentrations and microbial mass, echoing everything to the listing and
// checking the maps for inconsistencies. At the start of every later period it
// reads the short group of records that keeps or redefines the time steps, the
// pumpage and the print options. Both end with the time-step table of the period.
#include "driver/deck_reader.hpp"

#include "chemistry/chemistry.hpp"
#include "driver/deck_parts.hpp"
#include "records/layout.hpp"
#include "records/numbers.hpp"

namespace tarnix {

namespace deck {

namespace {

const Layout fmt_steady_title("('1' 15X 'STEADY-STATE FLOW' / / 5X 'TIME INTERVALS (IN SEC) FOR "
                              "SOLUTE-TRANSPORT SIMULATION')");
const Layout fmt_transient_title("('1' 'TIME INTERVALS (IN SECONDS)')");
const Layout fmt_intervals("('   ' 10G12.5)");
const Layout
    fmt_rf2min("('0' 'Particle Set ' I2 ' MINIMUM NONLINEAR RETARDATION' ' FACTOR FOR THIS' "
               "' PUMPING PERIOD' / / 10X ' RF2MIN = ' 1P E12.4)");

void write_intervals(Model& m) {
    const int NTIM = m.run.NTIM;
    if (NTIM > 0) {
        write_fixed(m.io.listing, fmt_intervals, {Out::reals(&m.time.TIM(1), NTIM)});
    } else {
        write_fixed(m.io.listing, fmt_intervals, {});
    }
}

// The period length and every time step are numbers of seconds.
void check_table(const Model& m, int line, const char* record) {
    const auto& t = m.time;
    const std::string from = "PINT = " + value_text(t.PINT) + ", TIMX = " + value_text(t.TIMX) +
                             ", TINIT = " + value_text(t.TINIT);
    check_finite(m, line, record, "the period length PINT * 365.25 days", t.PERLEN, from);
    for (int k = 1; k <= m.run.NTIM; ++k)
        check_finite(m, line, record, "the time step TIM(" + std::to_string(k) + ")", t.TIM(k),
                     from);
}

} // namespace

void build_time_steps(Model& m, int line, const char* record) {
    // reads NTIM, PINT, TINIT, TIMX, S; writes TIM, PERLEN, NPNTMV
    auto& t = m.time;
    auto& run = m.run;
    for (int k = 1; k <= NTIMMAX; ++k) t.TIM(k) = 0;
    t.PERLEN = t.PINT * seconds_per_day * days_per_year;
    t.TIM(1) = t.TINIT;
    if (run.NPNTMV == 0) run.NPNTMV = 999;
    const int NTIM = run.NTIM;
    if (m.par.S <= 0) {
        // steady flow: the period is cut into NTIM equal transport steps
        for (int k = 1; k <= NTIM; ++k) t.TIM(k) = t.PERLEN / NTIM;
        check_table(m, line, record);
        write_fixed(m.io.listing, fmt_steady_title, {});
        write_intervals(m);
    } else {
        // transient flow: each step is TIMX times the one before
        for (int k = 1; k <= NTIM - 1; ++k) t.TIM(k + 1) = t.TIMX * t.TIM(k);
        check_table(m, line, record);
        write_fixed(m.io.listing, fmt_transient_title, {});
        write_intervals(m);
        if (t.TINIT > t.PERLEN) warn_initial_step(m);
    }
}

void update_rf2min(Model& m, int kp, const char* record) {
    // reads CMAX(kp) and the set's isotherm; writes RF2MIN(kp)
    auto& set = m.set;
    double RFD, RFC;
    RETFAC(set, kp, set.CMAX(kp), RFD, RFC);
    set.RF2MIN(kp) = RFD;
    // a Freundlich exponent above 1 retards least at the lowest concentration
    if (set.IREACT(kp) == int(Reaction::Freundlich) && set.XNFM1(kp) > 0)
        set.RF2MIN(kp) = set.RFZERO(kp);
    check_finite(m, m.io.input.line_number(), record,
                 "RF2MIN of particle set " + std::to_string(kp), set.RF2MIN(kp),
                 "the retardation at the largest concentration CMAX = " + value_text(set.CMAX(kp)) +
                     " under the set's isotherm");
}

void write_rf2min(Model& m, int kp) {
    write_fixed(m.io.listing, fmt_rf2min, {kp, m.set.RF2MIN(kp)});
}

} // namespace deck

void RDDECK(Model& m) {
    // first deck (KPER <= 1) or the redefinition records of a later period
    if (m.run.KPER <= 1) {
        const deck::HeadLines lines = deck::read_head_records(m);
        deck::build_time_steps(m, lines.parameter, "parameter record");
        deck::read_maps(m, lines.control);
        if (m.run.ibio > 0) deck::read_biodegradation(m);
        deck::check_nodes(m);
    } else {
        deck::read_redefinition(m);
    }
}

} // namespace tarnix
