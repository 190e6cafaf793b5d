// Biodegradation records: the degradation processes (which solutes each one
// consumes, at which maximum rate, by which microbial population, with which
// yield, inhibited by which solutes), the nutrients the populations take up and
// release, the death rates and the self-inhibition of each population, and the
// initial microbial mass over the transport subgrid, followed by their echo.
#include "driver/deck_parts.hpp"
#include "records/layout.hpp"

namespace tarnix::deck {

namespace {

// The digit in column 1 chooses between a map and a uniform mass, and the factor takes the next
// ten columns. A factor typed without a decimal point is read as a whole number.
const Layout fmt_array_control("(I1 G10.0)");
// Twenty fields of four columns fill an 80-column record, so a row with NMX = 25 takes two
// records, of 20 and 5 values.
const Layout fmt_mass_row("(20G4.0)");

const Layout fmt_mass_title("(/ ' Initial microbial mass:')");
const Layout fmt_population("(/ ' Population' I3)");
const Layout fmt_mass_echo("(10E10.3)");
const Layout fmt_process_count("(/ 10X 'There are ' I3 '  degradation processes active')");
const Layout fmt_substrates("(/ 10X 'Process ' I3 ' depends on solutes ' 15I4)");
const Layout fmt_half_saturation("(10X 'With half saturation constants of ' (10G11.3))");
const Layout
    fmt_process_rates("(10X 'Maximum uptake rate =' G11.3 / 10X 'Microbial population ' I3 "
                      "/ 10X 'Yield coefficient ' E11.3)");
// The inner parentheses mark the part that repeats. When values remain after the first pair, the
// layout resumes at that group, so the heading is printed once and each further pair gets its own
// line. The noncompetitive, Haldane and uptake layouts work the same way.
const Layout fmt_competitive("(10X 'Competitive inhibition by:' / (14X 'Solute ' I3 '  Inhibition "
                             "constant= ' G11.3))");
const Layout fmt_noncompetitive("(10X 'Noncompetitive inhibition by:' / (14X 'Solute ' I3 '  "
                                "Inhibition constant= ' G11.3))");
const Layout fmt_haldane(
    "(10X 'Haldane inhibition by:' / (14X 'Solute ' I3 '  Inhibition consant= ' G11.3))");
const Layout
    fmt_uptake("(10X 'Uptake coefficients:  =1 for primary substrate' / 20X '>0 for "
               "solutes consumed, <0 for solutes produced' / 20X '=0 for solutes not "
               "involved in process' / (20X 'Solute ' I3 ' Uptake coefficient = ' E11.3))");
const Layout fmt_nutrients("(/ 10X 'Solute ' I3 ' is a nutrient with a yield ' 'coefficient of ' "
                           "G11.3 ',' / 20X 'a Kh of ' G11.3 ',' / 20X 'and a release coefficient "
                           "of ' G11.3)");
const Layout fmt_microbes("(/ 5X 'Microbe population' I3 ':' / 10X 'death rate constant' E14.3 '  "
                          "nzinhib=' I3 ',  zinhibfac=' F5.2)");

// Stands in as the integer half of the uptake pairs, where the position of a coefficient is itself
// the solute number.
const int solute_numbers[NSOLMAX] = {1, 2, 3, 4, 5};

// A free-form record of n pairs (integer a(k), real b(k)), n at most 5 and
// within the capacity of a and b.
void read_pairs(Model& m, const char* record, int* a, int as, double* b, int bs, int n) {
    // The process index varies fastest in the arrays, so for one process the entries k and k + 1
    // lie a stride of NPROCMAX apart. A pair beyond n becomes an item of count 0 that points at
    // the first entry, so no address past the used ones is formed. With n = 2 the first four items
    // read one value each and the other six read none.
    auto ia = [&](int k) { return In::ints(n >= k ? a + (k - 1) * as : a, n >= k ? 1 : 0); };
    auto rb = [&](int k) { return In::reals(n >= k ? b + (k - 1) * bs : b, n >= k ? 1 : 0); };
    read_free(m.io.input, record,
              {ia(1), rb(1), ia(2), rb(2), ia(3), rb(3), ia(4), rb(4), ia(5), rb(5)});
}

// One write of a layout with n pairs (integer a(k), real b(k)), n at most 5:
// every pair after the first restarts the layout's repeated group.
void write_pairs(Model& m, const Layout& l, const int* a, int as, const double* b, int bs, int n) {
    auto& f = m.io.listing;
    // The number of values decides how often the layout repeats, so each count needs its own list.
    // With n = 3 the solutes come from a[0], a[as] and a[2 * as].
    switch (n) {
    case 1:
        write_fixed(f, l, {a[0], b[0]});
        break;
    case 2:
        write_fixed(f, l, {a[0], b[0], a[as], b[bs]});
        break;
    case 3:
        write_fixed(f, l, {a[0], b[0], a[as], b[bs], a[2 * as], b[2 * bs]});
        break;
    case 4:
        write_fixed(f, l, {a[0], b[0], a[as], b[bs], a[2 * as], b[2 * bs], a[3 * as], b[3 * bs]});
        break;
    case 5:
        write_fixed(f, l,
                    {a[0], b[0], a[as], b[bs], a[2 * as], b[2 * bs], a[3 * as], b[3 * bs],
                     a[4 * as], b[4 * bs]});
        break;
    // Any other count still performs one write, but without a pair.
    default:
        write_fixed(f, l, {});
        break;
    }
}

// Hands over four values per nutrient in the order the layout prints them: solute number, yield,
// Kh and release coefficient. A single write serves all nutrients.
void write_nutrients(Model& m) {
    auto& b = m.bio;
    auto& f = m.io.listing;
    // the layout restarts for every nutrient: an empty line and three text lines each
    switch (b.NNUT) {
    case 1:
        write_fixed(f, fmt_nutrients, {b.INUT(1), b.YNUT(1), b.KHNUT(1), b.RELNUT(1)});
        break;
    case 2:
        write_fixed(f, fmt_nutrients,
                    {b.INUT(1), b.YNUT(1), b.KHNUT(1), b.RELNUT(1), b.INUT(2), b.YNUT(2),
                     b.KHNUT(2), b.RELNUT(2)});
        break;
    case 3:
        write_fixed(f, fmt_nutrients,
                    {b.INUT(1), b.YNUT(1), b.KHNUT(1), b.RELNUT(1), b.INUT(2), b.YNUT(2),
                     b.KHNUT(2), b.RELNUT(2), b.INUT(3), b.YNUT(3), b.KHNUT(3), b.RELNUT(3)});
        break;
    case 4:
        write_fixed(f, fmt_nutrients,
                    {b.INUT(1), b.YNUT(1), b.KHNUT(1), b.RELNUT(1), b.INUT(2), b.YNUT(2),
                     b.KHNUT(2), b.RELNUT(2), b.INUT(3), b.YNUT(3), b.KHNUT(3), b.RELNUT(3),
                     b.INUT(4), b.YNUT(4), b.KHNUT(4), b.RELNUT(4)});
        break;
    case 5:
        write_fixed(f, fmt_nutrients,
                    {b.INUT(1),   b.YNUT(1),   b.KHNUT(1),  b.RELNUT(1), b.INUT(2),
                     b.YNUT(2),   b.KHNUT(2),  b.RELNUT(2), b.INUT(3),   b.YNUT(3),
                     b.KHNUT(3),  b.RELNUT(3), b.INUT(4),   b.YNUT(4),   b.KHNUT(4),
                     b.RELNUT(4), b.INUT(5),   b.YNUT(5),   b.KHNUT(5),  b.RELNUT(5)});
        break;
    default:
        break;
    }
}

// Reads the records of process ip in their fixed order: process, substrates, the inhibition
// records present, uptake. The counts in the first record decide how many pairs follow and which
// inhibition records are expected, so a count that disagrees with the deck makes later records be
// read as something else.
void read_process(Model& m, int ip) {
    auto& b = m.bio;
    int line = next_record_line(m);
    read_free(
        m.io.input, "process record",
        {b.NSUBS(ip), b.UMAX(ip), b.IPOP(ip), b.YIELD(ip), b.NCOMP(ip), b.NNONC(ip), b.NHALD(ip)});
    // The counts become the lengths of the reads below, and read_pairs handles at most five pairs,
    // so this check has to come first.
    check_process_record(m, line, ip);

    // the substrate record is present even when the process depends on no solute
    line = next_record_line(m);
    read_pairs(m, "substrate record", &b.ISUB(ip, 1), NPROCMAX, &b.XKS(ip, 1), NPROCMAX,
               b.NSUBS(ip));
    check_solute_numbers(m, line, "substrate record", &b.ISUB(ip, 1), NPROCMAX, b.NSUBS(ip));
    // each kind of inhibition present has a record of (solute, constant) pairs
    const auto read_inhibitors = [&](const char* record, int* solutes, double* constants, int n) {
        // A kind with a count of zero has no record in the deck; reading one anyway would consume
        // the next inhibition record or the uptake record.
        if (n <= 0) return;
        line = next_record_line(m);
        read_pairs(m, record, solutes, NPROCMAX, constants, NPROCMAX, n);
        check_solute_numbers(m, line, record, solutes, NPROCMAX, n);
    };
    read_inhibitors("competitive-inhibition record", &b.ICOMP(ip, 1), &b.XKC(ip, 1), b.NCOMP(ip));
    read_inhibitors("noncompetitive-inhibition record", &b.INONC(ip, 1), &b.XKN(ip, 1),
                    b.NNONC(ip));
    read_inhibitors("Haldane-inhibition record", &b.IHALD(ip, 1), &b.XKH(ip, 1), b.NHALD(ip));
    const int nsol = m.run.nsol;
    // One coefficient for every solute of the run, not only for the substrates: the k-th value
    // belongs to solute k, so a solute the process leaves alone needs an explicit 0.
    read_free(m.io.input, "uptake record", {In::reals(&b.UPTK(ip, 1), nsol, NPROCMAX)});
}

void write_process(Model& m, int ip) {
    auto& b = m.bio;
    auto& f = m.io.listing;
    const int ns = b.NSUBS(ip);
    if (ns > 0) {
        write_fixed(f, fmt_substrates, {ip, Out::ints(&b.ISUB(ip, 1), ns, NPROCMAX)});
        write_fixed(f, fmt_half_saturation, {Out::reals(&b.XKS(ip, 1), ns, NPROCMAX)});
    } else {
        // Without substrates only the list of numbers is left out; the process number and the text
        // are still printed.
        write_fixed(f, fmt_substrates, {ip});
        write_fixed(f, fmt_half_saturation, {});
    }
    write_fixed(f, fmt_process_rates, {b.UMAX(ip), b.IPOP(ip), b.YIELD(ip)});
    if (b.NCOMP(ip) > 0)
        write_pairs(m, fmt_competitive, &b.ICOMP(ip, 1), NPROCMAX, &b.XKC(ip, 1), NPROCMAX,
                    b.NCOMP(ip));
    if (b.NNONC(ip) > 0)
        write_pairs(m, fmt_noncompetitive, &b.INONC(ip, 1), NPROCMAX, &b.XKN(ip, 1), NPROCMAX,
                    b.NNONC(ip));
    if (b.NHALD(ip) > 0)
        write_pairs(m, fmt_haldane, &b.IHALD(ip, 1), NPROCMAX, &b.XKH(ip, 1), NPROCMAX,
                    b.NHALD(ip));
    // The two strides differ: solute_numbers is a plain list, while the coefficients of one
    // process lie NPROCMAX apart.
    write_pairs(m, fmt_uptake, solute_numbers, 1, &b.UPTK(ip, 1), NPROCMAX, m.run.nsol);
}

} // namespace

void read_biodegradation(Model& m) {
    // reads the biodegradation records; writes the biodegradation parameters, BIOM, BIOM0
    auto& b = m.bio;
    auto& g = m.grid;
    auto& sg = m.sg;
    auto& pg = m.pg;
    auto& run = m.run;
    auto& f = m.io.input;
    auto& out = m.io.listing;

    int line = next_record_line(m);
    read_free(f, "process-count record", {b.NPROC});
    check_process_count(m, line);
    for (int ip = 1; ip <= b.NPROC; ++ip) read_process(m, ip);

    line = next_record_line(m);
    read_free(f, "nutrient-count record", {b.NNUT});
    check_nutrient_count(m, line);
    if (b.NNUT > 0) {
        line = next_record_line(m);
        auto has = [&](int n) { return b.NNUT >= n ? 1 : 0; };
        read_free(f, "nutrient record",
                  {In::ints(&b.INUT(1), has(1)),   In::reals(&b.YNUT(1), has(1)),
                   In::reals(&b.KHNUT(1), has(1)), In::reals(&b.RELNUT(1), has(1)),
                   In::ints(&b.INUT(2), has(2)),   In::reals(&b.YNUT(2), has(2)),
                   In::reals(&b.KHNUT(2), has(2)), In::reals(&b.RELNUT(2), has(2)),
                   In::ints(&b.INUT(3), has(3)),   In::reals(&b.YNUT(3), has(3)),
                   In::reals(&b.KHNUT(3), has(3)), In::reals(&b.RELNUT(3), has(3)),
                   In::ints(&b.INUT(4), has(4)),   In::reals(&b.YNUT(4), has(4)),
                   In::reals(&b.KHNUT(4), has(4)), In::reals(&b.RELNUT(4), has(4)),
                   In::ints(&b.INUT(5), has(5)),   In::reals(&b.YNUT(5), has(5)),
                   In::reals(&b.KHNUT(5), has(5)), In::reals(&b.RELNUT(5), has(5))});
        check_solute_numbers(m, line, "nutrient record", &b.INUT(1), 1, b.NNUT);
    }

    read_free(f, "death-rate record", {In::reals(&b.DEATH(1), run.npop)});
    line = next_record_line(m);
    read_free(f, "inhibition record", {b.nzinhib, In::reals(&b.zinhibfac(1), run.npop)});
    check_inhibition_record(m, line);
    // the factor is held as its reciprocal, and self-inhibition is off without inhibitors
    for (int p = 1; p <= run.npop; ++p) b.zinhibfac(p) = b.nzinhib >= 1 ? 1 / b.zinhibfac(p) : 0;

    for (int p = 1; p <= run.npop; ++p) {
        int INPUT = 0;
        double FCTR = 0;
        const char* record = "array-control record of a microbial-mass map";
        read_fixed(f, fmt_array_control, record, {INPUT, FCTR});
        warn_zero_factor(m, record, INPUT, FCTR);
        for (int jj = 1; jj <= g.NMY; ++jj) {
            const int j = g.IY1 + jj - 1;
            if (INPUT == 1) {
                read_fixed(f, fmt_mass_row, "microbial-mass map row",
                           {In::reals(&sg.BIOM(1, jj, p), g.NMX)});
                for (int ii = 1; ii <= g.NMX; ++ii) sg.BIOM(ii, jj, p) = FCTR * sg.BIOM(ii, jj, p);
            } else {
                for (int ii = 1; ii <= g.NMX; ++ii)
                    if (pg.THCK(g.IX1 + ii - 1, j) != 0) sg.BIOM(ii, jj, p) = FCTR;
            }
        }
    }

    write_fixed(out, fmt_mass_title, {});
    for (int p = 1; p <= run.npop; ++p) {
        write_fixed(out, fmt_population, {p});
        for (int jj = 1; jj <= g.NMY; ++jj) {
            write_fixed(out, fmt_mass_echo, {Out::reals(&sg.BIOM(1, jj, p), g.NMX)});
            // the initial mass is the floor the populations never fall below
            for (int ii = 1; ii <= g.NMX; ++ii) sg.BIOM0(ii, jj, p) = sg.BIOM(ii, jj, p);
        }
    }
    write_fixed(out, fmt_process_count, {b.NPROC});
    for (int ip = 1; ip <= b.NPROC; ++ip) write_process(m, ip);
    if (b.NNUT > 0) write_nutrients(m);
    for (int p = 1; p <= run.npop; ++p)
        write_fixed(out, fmt_microbes, {p, b.DEATH(p), b.nzinhib, b.zinhibfac(p)});
}

} // namespace tarnix::deck
