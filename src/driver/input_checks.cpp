// Checks of the input deck. Inconsistencies a hydrogeologist may have meant, or
// that merely cost accuracy (a pattern of one particle per node, an isolated
// node with a water level, a thickness on the boundary) are reported as warning
// lines and the run goes on. A deck that the simulator cannot hold or use is
// rejected while it is read, before anything is stored where it does not fit:
// counts beyond the capacities of the arrays, positions outside the grid, and
// values that would divide by zero or give no time step or particle move. The
// message names input.dat, the line, the record, the value and its limit.
#include "driver/deck_parts.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"

#include <cmath>
#include <cstdio>

namespace tarnix::deck {

namespace {

// At the end of a run warning_lines counts the listing lines that hold the marker of three
// asterisks and WARNING, so a changed marker here drops the message from that count. The caution
// and the one-dimensional note lack the word and are not counted.
const Layout fmt_pattern_warning("('0' 5X '*** WARNING *** NPTPND MUST =  1,4,5,8,9, OR 16')");
const Layout
    fmt_pattern_caution("('0' 5X '*** CAUTION *** USE OF NPTPND=1 MAY CAUSE LOSS OF ACCURACY')");
// The slashes break this note into four lines. Its particle numbers, 2, 3 and 4, must agree with
// what particles_per_cell returns for a one-dimensional grid.
const Layout fmt_one_dimensional(
    "('0' 5X '*** ONE-DIMENSIONAL *** WILL USE ONLY 1 ROW OF PARTICLES' / 13X 'USE 2 PARTICLES "
    "FOR NPTPND = 4 OR 5' / 13X 'USE 3 PARTICLES FOR NPTPND = 8 OR 9' / 13X 'USE 4 PARTICLES FOR "
    "NPTPND = 16')");
const Layout fmt_nitp_warning("('0' 5X '*** WARNING ***  NITP SHOULD EQUAL 10 ')");
const Layout
    fmt_beta_warning("(/ ' *** WARNING ***  BETA.EQ.0.0 AND SORPTION-EXCHANGE IS' ' NONLINEAR')");
// The marker stands in the first of the two text lines alone, so the closing summary counts this
// message once.
const Layout fmt_initial_step_warning(
    "('0' 5X '*** WARNING ***   INITIAL TIME STEP IS LONGER THAN PUMPING PERIOD' / 25X "
    "'***ADJUST EITHER TINIT OR PINT.***' /)");
const Layout fmt_anfctr_warning("('0' 5X '*** WARNING ***   ANFCTR WAS SPECIFIED AS 0.0' / 23X "
                                "'DEFAULT ACTION: RESET ANFCTR = 1.0')");

// The node layouts open with a blank where the general warnings open with '0': in Fortran's print
// convention that is single spacing, so a long list of nodes stays compact.
const Layout fmt_thck_tmrx_x("(' ' 5X '*** WARNING ***   THCK.EQ.0.0 AND TMRX(X).GT.0.0 AT NODE IX "
                             "=' I4 ', IY =' I4)");
const Layout fmt_thck_tmrx_y("(' ' 5X '*** WARNING ***   THCK.EQ.0.0 AND TMRX(Y).GT.0.0 AT NODE IX "
                             "=' I4 ', IY =' I4)");
const Layout fmt_thck_nodeid("(' ' 5X '*** WARNING ***    THCK.EQ.0.0 AND NODEID.GT.0.0 AT NODE IX "
                             "=' I4 ', IY =' I4)");
const Layout fmt_thck_wt(
    "(' ' 5X '*** WARNING ***   THCK.EQ.0.0 AND WT.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_thck_rech(
    "(' ' 5X '*** WARNING ***   THCK.EQ.0.0 AND RECH.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_thck_rec(
    "(' ' 5X '*** WARNING ***    THCK.EQ.0.0 AND REC.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_boundary(
    "(' ' 5X '*** WARNING ***   THCK.NE.0.0 ON BOUNDARY AT NODE IX =' I4 ', IY =' I4)");
// The TMRX layouts serve nodes without a conducting face. check_nodes tests up to four faces for
// this, two of them stored with the neighbouring nodes, although the text names just TMRX.
const Layout fmt_tmrx_nodeid("(' ' 5X '*** WARNING ***    TMRX.EQ.0.0 AND NODEID.GT.0.0 AT NODE IX "
                             "=' I4 ', IY =' I4)");
const Layout fmt_tmrx_wt(
    "(' ' 5X '*** WARNING ***   TMRX.EQ.0.0 AND WT.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_tmrx_rech(
    "(' ' 5X '*** WARNING ***   TMRX.EQ.0.0 AND RECH.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_tmrx_rec(
    "(' ' 5X '*** WARNING ***    TMRX.EQ.0.0 AND REC.NE.0.0 AT NODE IX =' I4 ', IY =' I4)");
const Layout fmt_tmrx_thck(
    "(' ' 5X '*** WARNING ***   TMRX.EQ.0.0 AND THCK.GT.0.0 AT NODE IX =' I4 ', IY =' I4)");

// Flow-solver limits: the iteration parameters fill a list of NITPMAX entries
// and need at least four (two distinct values repeated); the solver stores the
// head change of iteration NITER + 1 with NITER up to ITMAX + 1.
constexpr int NITPMIN = 4;
constexpr int ITMAXMAX = NITERMAX - 1;

// Two overloads let the message builders join counts and real values alike; reals go through
// value_text, which also spells out NaN and infinities.
std::string str(int v) {
    return std::to_string(v);
}

std::string str(double v) {
    return value_text(v);
}

// "NAME = value is more than the cap things it can hold"
void at_most(const Model& m, int line, const char* record, const char* name, int v, int cap,
             const char* what) {
    // There is no lower limit here: zero and negative counts pass, and a record that needs at
    // least one has to use within or a test of its own.
    if (v > cap)
        reject(m, line, record,
               std::string(name) + " = " + str(v) + " is more than the " + str(cap) + " " + what);
}

// "subject is not within lo to hi (what)"
[[noreturn]] void out_of_range(const Model& m, int line, const char* record,
                               const std::string& subject, int lo, int hi, const char* what) {
    reject(m, line, record,
           subject + " is not within " + str(lo) + " to " + str(hi) + " (" + what + ")");
}

// "NAME = v is not within lo to hi (what)"; the text is formed only for a rejection.
void within(const Model& m, int line, const char* record, const char* name, int v, int lo, int hi,
            const char* what) {
    // Both limits are accepted. When hi is below lo nothing fits, so a limit taken from the deck
    // that is 0, such as npop, rejects any value.
    if (v < lo || v > hi)
        out_of_range(m, line, record, std::string(name) + " = " + str(v), lo, hi, what);
}

void positive(const Model& m, int line, const char* record, const char* name, double v,
              const char* why) {
    // Written as a negated comparison so that NaN, for which v > 0 is false, is rejected too; v <=
    // 0 would let it through.
    if (!(v > 0))
        reject(m, line, record, std::string(name) + " = " + str(v) + " must be positive" + why);
}

// Three columns or rows leave a single one between the two on the boundary: with NX = 3 that is
// column 2.
bool one_dimensional(const Model& m) {
    return m.grid.NX == 3 || m.grid.NY == 3;
}

// Particles the generation places in one active cell; a grid of one active row
// or column gets only the pattern's diagonal.
int particles_per_cell(int NPTPND, bool oned) {
    // The default covers pattern 1 but would also take an unknown number as one particle, so
    // valid_pattern has to refuse such numbers first. A pattern added to one of the two switches
    // must be added to the other.
    switch (NPTPND) {
    case 4:
    case 5:
        return oned ? 2 : NPTPND;
    case 8:
    case 9:
        return oned ? 3 : NPTPND;
    case 16:
        return oned ? 4 : 16;
    default:
        return 1;
    }
}

bool valid_pattern(int NPTPND) {
    switch (NPTPND) {
    case 1:
    case 4:
    case 5:
    case 8:
    case 9:
    case 16:
        return true;
    default:
        return false;
    }
}

// Each layout passed here has two I4 fields, filled in the order column, row.
void node_line(Model& m, const Layout& l, int IX, int IY) {
    write_fixed(m.io.listing, l, {IX, IY});
}

} // namespace

std::string node_text(int i, int j) {
    // Two ints take at most 11 characters each, so with brackets, comma and terminator 26 of the
    // 40 bytes are used.
    char b[40];
    std::snprintf(b, sizeof b, "(%d,%d)", i, j);
    return b;
}

std::string value_text(double v) {
    // Non-finite values are spelled out before snprintf sees them, because the C library may print
    // them in more than one way.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char b[40];
    // Six significant digits: 0.000123456789 becomes 0.000123457 and 1e-7 becomes 1e-07. Two
    // values that differ beyond the sixth digit look the same in a message.
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// Meant for values computed from the deck: what names the result and from gives the inputs that
// led to it, so that the user sees which number to change.
void check_finite(const Model& m, int line, const char* record, const std::string& what, double v,
                  const std::string& from) {
    if (!std::isfinite(v))
        reject(m, line, record, what + " = " + str(v) + " is not a finite number (" + from + ")");
}

// Correct only while the record is still unread: after seven lines it gives 8. Once the record has
// been read, line_number() itself is its line, as warn_zero_factor uses it.
int next_record_line(const Model& m) {
    return m.io.input.line_number() + 1;
}

void reject(const Model& m, int line, const char* record, const std::string& why) {
    throw Stop(Status::Input,
               m.io.input.name() + ", line " + std::to_string(line) + ", " + record + ": " + why +
                   "; the deck is rejected",
               /*to_listing=*/true);
}

// Looks at NX while it may still carry its sign: -20 is accepted as 20 columns with a subgrid
// record to follow, while -2 to 2 are refused as too small in either reading. The other counts are
// held to the array capacities before later records are stored by them.
void check_control_record(const Model& m, int line) {
    const auto& run = m.run;
    const auto& g = m.grid;
    const char* rec = "control record";
    // a negative NX announces the subgrid record; its size is the grid's
    if (g.NX < -NXMAX || (g.NX > -3 && g.NX < 3) || g.NX > NXMAX)
        reject(m, line, rec,
               "NX = " + str(g.NX) + (g.NX <= 0 ? " (a subgrid record follows)" : "") +
                   ": the primary grid has 3 to " + str(NXMAX) + " columns");
    // NY carries no sign flag, so a plain range test is enough.
    within(m, line, rec, "NY", g.NY, 3, NYMAX, "rows of the primary grid");
    at_most(m, line, rec, "NTIM", run.NTIM, NTIMMAX, "time steps of a pumping period");
    at_most(m, line, rec, "NPMAX", run.NPMAX, NPCAP, "particles of a particle set");
    at_most(m, line, rec, "NUMOBS", run.NUMOBS, NOBSMAX, "observation wells");
    at_most(m, line, rec, "nsol", run.nsol, NSOLMAX, "solutes");
    at_most(m, line, rec, "npop", run.npop, NPOPMAX, "microbial populations");
    at_most(m, line, rec, "npset", run.npset, NPSETMAX, "particle sets");
    // the moves of every step are set by a particle set's retardation; a run
    // without solutes is one set carrying none
    if (run.npset < 1)
        reject(m, line, rec,
               "npset = " + str(run.npset) +
                   ": at least one particle set is needed (for flow alone, one set with "
                   "nconc = 0 and nsol = 0)");
}

void check_particle_set(const Model& m, int line, int kp) {
    // The count is tested before IREACT is looked at, since a set with nconc = 0 is allowed as
    // long as its reaction needs no solute.
    const int n = m.set.nconc(kp);
    if (n < 0 || n > NCONCMAX)
        out_of_range(m, line, "particle-set record", "nconc(" + str(kp) + ") = " + str(n), 0,
                     NCONCMAX, "concentrations a particle carries");
    // the moves of a set are slowed by the retardation of its first solute
    const int IREACT = m.set.IREACT(kp);
    if (n == 0 && sorbs_nonlinearly(IREACT))
        reject(m, line, "particle-set record",
               "IREACT(" + str(kp) + ") = " + str(IREACT) +
                   " with nconc = 0: a nonlinear isotherm or ion exchange needs a solute to "
                   "act on");
}

// Adds up nconc over the sets, so it can run only after the last particle-set record is read. Sets
// with 2 and 1 solutes need nsol = 3; with nsol = 4 one solute would belong to no set, and with
// nsol = 2 a set would carry one that does not exist.
void check_solute_count(const Model& m, int line) {
    int total = 0;
    for (int kp = 1; kp <= m.run.npset; ++kp) total += m.set.nconc(kp);
    if (total != m.run.nsol)
        reject(m, line, "particle-set record",
               "the particle sets carry " + str(total) +
                   " solutes in all (nconc(1..npset)), "
                   "but nsol = " +
                   str(m.run.nsol));
}

// Expects NX to be positive by now and NMX and NMY to be computed: against a negative NX any
// column would be refused.
void check_subgrid(const Model& m, int line) {
    const auto& g = m.grid;
    if (g.ISUBG != 0) {
        const char* rec = "subgrid record";
        within(m, line, rec, "IX1", g.IX1, 1, g.NX, "columns of the primary grid");
        within(m, line, rec, "IY1", g.IY1, 1, g.NY, "rows of the primary grid");
        within(m, line, rec, "IX2", g.IX2, 1, g.NX, "columns of the primary grid");
        within(m, line, rec, "IY2", g.IY2, 1, g.NY, "rows of the primary grid");
        // The lower limit 1 catches corners given in the wrong order, which the four tests above
        // let pass: IX1 = 5 and IX2 = 3 both lie in the grid but give NMX = -1.
        within(m, line, rec, "the subgrid's NMX = IX2 - IX1 + 1", g.NMX, 1, NMXMAX,
               "columns the transport subgrid can hold");
        within(m, line, rec, "the subgrid's NMY = IY2 - IY1 + 1", g.NMY, 1, NMYMAX,
               "rows the transport subgrid can hold");
    } else if (g.NMX > NMXMAX) {
        reject(m, line, "control record",
               "NX = " + str(g.NX) +
                   " without a subgrid record makes the whole grid the "
                   "transport subgrid, more than its " +
                   str(NMXMAX) + " columns; give a subgrid record (a negative NX)");
    }
}

void check_parameter_record(const Model& m, int line) {
    const char* rec = "parameter record";
    positive(m, line, rec, "POROS", m.par.POROS,
             " (retardation, velocities and conductivity divide by it)");
    positive(m, line, rec, "XDEL", m.grid.XDEL, " (the cell width in x)");
    positive(m, line, rec, "YDEL", m.grid.YDEL, " (the cell width in y)");
    positive(m, line, rec, "CELDIS", m.par.CELDIS, " (a particle move would have no length)");
    // the cell area and the reciprocals the run multiplies by
    const double XDEL = m.grid.XDEL, YDEL = m.grid.YDEL, POROS = m.par.POROS;
    // Positive inputs can still overflow once they are combined, so the products and reciprocals
    // are tested as well as the inputs.
    const std::string widths = "XDEL = " + str(XDEL) + ", YDEL = " + str(YDEL);
    // With both widths 1e200 the reciprocals are finite but the area, 1e400, is beyond a double.
    // An infinite width, which passes the test for a positive value, is stopped here as well.
    check_finite(m, line, rec, "the cell area XDEL * YDEL", XDEL * YDEL, widths);
    // A positive width can be too small to invert: 1e-310 gives 1e310, which is infinite.
    check_finite(m, line, rec, "1/XDEL", 1 / XDEL, "XDEL = " + str(XDEL));
    check_finite(m, line, rec, "1/YDEL", 1 / YDEL, "YDEL = " + str(YDEL));
    // Not implied by the tests before it: with both widths 1e-160 each reciprocal is 1e160, but
    // their product 1e320 overflows.
    check_finite(m, line, rec, "1/(XDEL * YDEL)", (1 / XDEL) * (1 / YDEL), widths);
    check_finite(m, line, rec, "1/POROS", 1 / POROS, "POROS = " + str(POROS));
}

// Asks only for the times that will be used. With S = 0 neither TINIT nor TIMX matters, and with S
// > 0 and NTIM = 1 there is no later step for TIMX to act on, so a blank TIMX is accepted.
void check_period_times(const Model& m, int line, const char* record) {
    const auto& t = m.time;
    if (m.run.NPMP >= 1)
        positive(m, line, record, "PINT", t.PINT, " (a pumping period would have no length)");
    if (m.par.S > 0) {
        positive(m, line, record, "TINIT", t.TINIT, " in transient flow (S > 0)");
        if (m.run.NTIM > 1)
            positive(m, line, record, "TIMX", t.TIMX,
                     " in transient flow with more than one time step");
    }
}

// Repeats the limits applied to the first values of these counts, because a redefinition replaces
// them and the earlier tests say nothing about the new ones. The advice to use NITP = 10 is not
// repeated.
void check_redefined_counts(const Model& m, int line) {
    const auto& run = m.run;
    const char* rec = "redefinition record";
    at_most(m, line, rec, "NTIM", run.NTIM, NTIMMAX, "time steps of a pumping period");
    within(m, line, rec, "NITP", run.NITP, NITPMIN, NITPMAX,
           "iteration parameters the flow solver can form");
    at_most(m, line, rec, "ITMAX", run.ITMAX, ITMAXMAX,
            "iterations the flow solver's history of head changes leaves room for");
}

// Has to run before ix and iy index a grid array. The column is tested first, so a position wrong
// in both is reported by its column.
void check_position(const Model& m, int line, const char* record, int ix, int iy) {
    if (ix < 1 || ix > m.grid.NX)
        out_of_range(m, line, record, "column " + str(ix), 1, m.grid.NX,
                     "columns of the primary grid");
    if (iy < 1 || iy > m.grid.NY)
        out_of_range(m, line, record, "row " + str(iy), 1, m.grid.NY, "rows of the primary grid");
}

// Compares NPMAX with the particles a full generation needs: 100 active cells with NPTPND = 9 take
// 900, or 300 in a one-dimensional grid. The line reported is that of the control record, where
// NPMAX and NPTPND stand, and not the line being read when the cells are counted.
void check_particle_count(const Model& m, int active_cells, int control_line) {
    const int per_cell = particles_per_cell(m.run.NPTPND, one_dimensional(m));
    const int needed = active_cells * per_cell;
    if (needed > m.run.NPMAX)
        reject(m, control_line, "control record",
               "NPMAX = " + str(m.run.NPMAX) + " is less than the " + str(needed) +
                   " particles that NPTPND = " + str(m.run.NPTPND) + " places (" + str(per_cell) +
                   " a cell) in the " + str(active_cells) +
                   " active cells of the transport subgrid");
}

void check_process_count(const Model& m, int line) {
    at_most(m, line, "process-count record", "NPROC", m.bio.NPROC, NPROCMAX,
            "degradation processes");
}

// The process number ip indexes the arrays here, so check_process_count must have accepted NPROC
// first. The three kinds of inhibitor are limited separately, not by their sum.
void check_process_record(const Model& m, int line, int ip) {
    const auto& b = m.bio;
    const char* rec = "process record";
    at_most(m, line, rec, "NSUBS", b.NSUBS(ip), NSUBSMAX, "solutes a process depends on");
    // With npop = 0 the range is empty, so a process record is refused whatever its IPOP: a
    // process needs a population to act.
    within(m, line, rec, "IPOP", b.IPOP(ip), 1, m.run.npop, "microbial populations npop");
    at_most(m, line, rec, "NCOMP", b.NCOMP(ip), NINHMAX, "competitive inhibitors of a process");
    at_most(m, line, rec, "NNONC", b.NNONC(ip), NINHMAX, "noncompetitive inhibitors of a process");
    at_most(m, line, rec, "NHALD", b.NHALD(ip), NINHMAX, "Haldane inhibitors of a process");
}

// Checks n solute numbers that lie stride ints apart, such as one row of an array stored by
// columns: stride 4 and n = 3 read a[0], a[4] and a[8]. The caller must have limited n to the
// array's capacity beforehand; n = 0 passes without reading anything.
void check_solute_numbers(const Model& m, int line, const char* record, const int* a, int stride,
                          int n) {
    for (int k = 0; k < n; ++k) {
        const int ks = a[k * stride];
        if (ks < 1 || ks > m.run.nsol)
            out_of_range(m, line, record,
                         "solute " + str(ks) + " (number " + str(k + 1) + " of the record)", 1,
                         m.run.nsol, "solutes nsol");
    }
}

void check_nutrient_count(const Model& m, int line) {
    at_most(m, line, "nutrient-count record", "NNUT", m.bio.NNUT, NNUTMAX, "nutrients");
}

void check_inhibition_record(const Model& m, int line) {
    const auto& b = m.bio;
    // With inhibition off the factors are not looked at, so zeros left in them do not stop the
    // run.
    if (b.nzinhib < 1) return;
    for (int p = 1; p <= m.run.npop; ++p)
        if (b.zinhibfac(p) == 0)
            reject(m, line, "inhibition record",
                   "zinhibfac(" + str(p) + ") = 0 with nzinhib = " + str(b.nzinhib) +
                       ": the inhibition factor divides and must not be 0");
}

// Mixes advice with rejection. The listing lines come first, so a deck refused here for its
// pattern or its NITP still has the matching warning in the listing: NITP = 3 is warned about and
// then rejected as below NITPMIN.
void warn_execution_parameters(Model& m, int control_line) {
    auto& run = m.run;
    auto& out = m.io.listing;
    const char* rec = "control record";
    if (!valid_pattern(run.NPTPND)) {
        write_fixed(out, fmt_pattern_warning, {});
        reject(m, control_line, rec,
               "NPTPND = " + str(run.NPTPND) +
                   " is no particle pattern; the patterns are 1, 4, 5, 8, 9 and 16 a node");
    }
    if (run.NPTPND == 1) write_fixed(out, fmt_pattern_caution, {});
    if (one_dimensional(m) && run.NPTPND != 1) write_fixed(out, fmt_one_dimensional, {});
    if (run.NITP != 10) write_fixed(out, fmt_nitp_warning, {});
    within(m, control_line, rec, "NITP", run.NITP, NITPMIN, NITPMAX,
           "iteration parameters the flow solver can form");
    at_most(m, control_line, rec, "ITMAX", run.ITMAX, ITMAXMAX,
            "iterations the flow solver's history of head changes leaves room for");
}

// Tests nothing itself; the caller has to establish that BETA is zero and the reaction nonlinear.
void warn_nonlinear_without_dispersion(Model& m) {
    write_fixed(m.io.listing, fmt_beta_warning, {});
}

// Writes the message alone: TINIT and PINT keep their values and the caller decides when it
// applies.
void warn_initial_step(Model& m) {
    write_fixed(m.io.listing, fmt_initial_step_warning, {});
}

// Unlike the other warnings this one changes the model, as its text announces. It must therefore
// run before ANFCTR is used.
void warn_anisotropy(Model& m) {
    write_fixed(m.io.listing, fmt_anfctr_warning, {});
    m.par.ANFCTR = 1.0;
}

// Needs the line just read to be the map's record, since it reports line_number() as it stands.
// With INPUT other than 1 a zero factor is passed over in silence.
void warn_zero_factor(const Model& m, const char* record, int INPUT, double FCTR) {
    const auto& f = m.io.input;
    if (INPUT == 1 && FCTR == 0)
        f.warn(f.name() + ", line " + std::to_string(f.line_number()) + ", " + record +
               ": INPUT = 1 with a blank or zero factor FCTR: every value of the map is "
               "multiplied by 0");
}

// Needs the maps it compares to be complete. Columns form the outer loop, so the lines come out
// column by column, and one node may produce several. With zero thickness, no conducting face and
// some recharge it is reported under both THCK and TMRX.
void check_nodes(Model& m) {
    // reads THCK, TMRX, NODEID, WT, RECH, REC; writes warning lines only
    auto& pg = m.pg;
    const int NX = m.grid.NX;
    const int NY = m.grid.NY;
    for (int IX = 1; IX <= NX; ++IX) {
        for (int IY = 1; IY <= NY; ++IY) {
            // a node outside the aquifer should neither conduct nor carry water
            if (pg.THCK(IX, IY) <= 0) {
                if (pg.TMRX(IX, IY, 1) > 0) node_line(m, fmt_thck_tmrx_x, IX, IY);
                if (pg.TMRX(IX, IY, 2) > 0) node_line(m, fmt_thck_tmrx_y, IX, IY);
                // The face towards the previous column is stored with that neighbour, yet the line
                // names the node of zero thickness: with THCK(5,4) = 0 and TMRX(4,4,1) > 0 it
                // reports IX = 5, IY = 4. A node with both faces in x conducting gets the same
                // line twice.
                if (IX != 1 && pg.TMRX(IX - 1, IY, 1) > 0) node_line(m, fmt_thck_tmrx_x, IX, IY);
                if (IY != 1 && pg.TMRX(IX, IY - 1, 2) > 0) node_line(m, fmt_thck_tmrx_y, IX, IY);
                if (pg.NODEID(IX, IY) > 0) node_line(m, fmt_thck_nodeid, IX, IY);
                if (pg.WT(IX, IY) != 0) node_line(m, fmt_thck_wt, IX, IY);
                if (pg.RECH(IX, IY) != 0) node_line(m, fmt_thck_rech, IX, IY);
                if (pg.REC(IX, IY) != 0) node_line(m, fmt_thck_rec, IX, IY);
            } else if (IX == 1 || IX == NX || IY == 1 || IY == NY) {
                // Reached only when the thickness is not zero or below, so a boundary node of zero
                // thickness, the expected case, passes without a line.
                node_line(m, fmt_boundary, IX, IY);
            }
            // a node no face of which conducts cannot exchange water with the aquifer
            const bool isolated = pg.TMRX(IX, IY, 1) <= 0 && pg.TMRX(IX, IY, 2) <= 0 &&
                                  (IX == 1 || pg.TMRX(IX - 1, IY, 1) <= 0) &&
                                  (IY == 1 || pg.TMRX(IX, IY - 1, 2) <= 0);
            // The indices of the first column and row are guarded in the test above, since those
            // nodes have no neighbour to look back to.
            if (isolated) {
                if (pg.NODEID(IX, IY) > 0) node_line(m, fmt_tmrx_nodeid, IX, IY);
                if (pg.WT(IX, IY) != 0) node_line(m, fmt_tmrx_wt, IX, IY);
                if (pg.RECH(IX, IY) != 0) node_line(m, fmt_tmrx_rech, IX, IY);
                if (pg.REC(IX, IY) != 0) node_line(m, fmt_tmrx_rec, IX, IY);
                // Cannot coincide with the THCK lines above, which need a thickness of zero or
                // less.
                if (pg.THCK(IX, IY) > 0) node_line(m, fmt_tmrx_thck, IX, IY);
            }
        }
    }
}

} // namespace tarnix::deck
