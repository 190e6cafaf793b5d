/*
 * Runs decks through the flow part alone or through the whole program, and turns printed results
 * back into numbers. The readers are either label searches that take the number behind a label, or
 * fixed-column parsers that cut fields out of single lines, so they depend on the exact layout of
 * the printout. The strip functions build a one-dimensional case and its closed-form velocity from
 * the same constants, so both describe one problem. A flow-only run hands its callback over
 * through a variable shared by the whole file, so two such runs must not overlap.
 */
#include "verification_support.hpp"

#include "driver/deck_reader.hpp"
#include "flow/flow.hpp"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace tarnix::test {

namespace {

std::function<void(Model&)> observer;

void flow_and_observe(Model& m) {
    SIPFLO(m);
    if (observer) observer(m);
}
void nothing_check(const Model&) {}
void nothing(Model&) {}
void nothing_set(Model&, int) {}

} // namespace

void run_flow_only(Model& m, const std::string& deck, std::string* listing,
                   std::function<void(Model&)> after_flow) {
    m.io.input.assign(deck, "input.dat");
    m.io.listing.capture(listing, "tarnix.out");
    RDDECK(m);
    // The operations are plain functions with no place for a callback, so it is parked here for
    // flow_and_observe to find.
    observer = std::move(after_flow);
    const Operations ops{nothing_check, RDDECK,      nothing_set, flow_and_observe,
                         HEDOUT,        nothing_set, nothing,     nothing};
    run_periods(m, ops);
    // Drops the callback and whatever it captured, so a later flow solution cannot call into a
    // finished caller.
    observer = nullptr;
    m.io.listing.flush();
}

std::vector<double> values_after(const std::string& text, const std::string& label) {
    std::vector<double> out;
    // The search resumes behind the matched label. strtod skips white space, line ends included,
    // and gives 0 if no number follows.
    for (std::size_t at = text.find(label); at != std::string::npos;
         at = text.find(label, at + label.size()))
        out.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
    return out;
}

double last_value_after(const std::string& text, const std::string& label) {
    auto v = values_after(text, label);
    // Throws because a returned 0 could pass for a printed value.
    if (v.empty()) throw std::runtime_error("no line with " + label);
    return v.back();
}

double first_value_after(const std::string& text, const std::string& label) {
    auto v = values_after(text, label);
    if (v.empty()) throw std::runtime_error("no line with " + label);
    return v.front();
}

RunFiles run_program(const Deck& d) {
    TempDir dir;
    dir.write("input.dat", d.text());
    RunFiles r;
    // The status is only passed on; the files are read whatever it says.
    r.status = run_in_directory(dir.path());
    r.listing = dir.read("tarnix.out");
    r.profile = dir.read("bioprof.out");
    return r;
}

namespace {

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

double field(const std::string& line, std::size_t from, std::size_t width) {
    // substr throws if its start lies past the end of the line, so a short line gives 0 instead.
    // Offsets count from 0.
    if (from >= line.size()) return 0;
    return std::strtod(line.substr(from, width).c_str(), nullptr);
}

bool starts(const std::string& line, const char* text) {
    return line.rfind(text, 0) == 0;
}

} // namespace

std::vector<ProfileBlock> read_profiles(const std::string& text, int nsol) {
    // (' Time = ' G10.3 ' days'), then per column (I4 15G10.3 2I4)
    std::vector<ProfileBlock> out;
    for (const std::string& l : lines_of(text)) {
        if (starts(l, " Time = ")) {
            out.push_back({field(l, 8, 10), {}});
        } else if (!out.empty()) {
            // Skips the four-character column number, so solute 2 is read from offset 14. Each
            // line after a time line counts as a column, even a blank one, which reads as zeros.
            std::vector<double> c;
            for (int ks = 0; ks < nsol; ++ks) c.push_back(field(l, 4 + 10 * std::size_t(ks), 10));
            out.back().c.push_back(c);
        }
    }
    return out;
}

std::vector<ChemicalBalance> read_chemical_balances(const std::string& listing) {
    std::vector<ChemicalBalance> out;
    // These keep their last printed value across lines, so a balance takes the step, move, time
    // and solute most recently seen above its heading.
    int N = 0, IMOV = 0, ks = 0;
    double days = 0;
    // where the reading stands within a balance
    enum { outside, values, first_error, after_first, second_error } at = outside;
    for (const std::string& l : lines_of(listing)) {
        if (starts(l, " NUMBER OF TIME STEPS = ")) N = int(field(l, 24, 5));
        if (starts(l, "  NO. MOVES COMPLETED = ")) IMOV = int(field(l, 24, 5));
        if (starts(l, "   CHEM.TIME(DAYS)    = ")) days = field(l, 24, 12);
        if (starts(l, " Solute")) ks = int(field(l, 7, 4));
        if (l == " CHEMICAL MASS BALANCE") {
            ChemicalBalance b;
            b.N = N;
            b.IMOV = IMOV;
            b.ks = ks;
            b.days = days;
            out.push_back(b);
            at = values;
            continue;
        }
        if (at == outside) continue;
        ChemicalBalance& b = out.back();
        const double v = field(l, 33, 12);
        const bool error_line = starts(l, "        ERROR  (AS PERCENT)    = ");
        switch (at) {
        case values:
            if (starts(l, "        MASS IN BOUNDARIES     = ")) b.mass_in_boundaries = v;
            if (starts(l, "        MASS OUT BOUNDARIES    = ")) b.mass_out_boundaries = v;
            if (starts(l, "        MASS ADSORBED ON SOLIDS= ")) b.mass_adsorbed = v;
            if (starts(l, "        INITIAL MASS DISSOLVED = ")) b.initial_dissolved = v;
            if (starts(l, "        PRESENT MASS DISSOLVED = ")) b.present_dissolved = v;
            if (starts(l, "        MASS BALANCE RESIDUAL  = ")) at = first_error;
            break;
        // Only the line directly after the residual can hold the first error; the state moves on
        // either way.
        case first_error:
            if (error_line) b.err1 = v;
            at = after_first;
            break;
        // The second error has the same label as the first, so only the comparison heading
        // directly before it tells them apart.
        case after_first:
            at = starts(l, "      COMPARE INITIAL MASS STORED WITH CHANGE IN MASS STORED:")
                     ? second_error
                     : outside;
            break;
        case second_error:
            if (error_line) {
                b.has_err2 = true;
                b.err2 = v;
            }
            at = outside;
            break;
        case outside:
            break;
        }
    }
    return out;
}

std::vector<double> read_water_budget_errors(const std::string& listing) {
    // ('0' 7X 'MASS BALANCE RESIDUAL  = ' G12.5), then (' ' 7X 'ERROR  (AS PERCENT)    = ' G12.5 /)
    std::vector<double> out;
    bool residual = false;
    for (const std::string& l : lines_of(listing)) {
        if (residual && starts(l, "        ERROR  (AS PERCENT)    = "))
            out.push_back(field(l, 33, 12));
        // Set after the test, so an error line counts only when the line just before it was a
        // residual with the leading 0 of the water budget.
        residual = starts(l, "0       MASS BALANCE RESIDUAL  = ");
    }
    return out;
}

Deck strip_deck(double inflow) {
    Deck d;
    d.NX = strip::NX;
    d.NY = 3;
    d.NTIM = 10;
    d.NPNT = 2;
    d.NPNTMV = 4;
    d.NPMAX = 5000;
    d.NPTPND = 16;
    d.PINT = 1;
    d.TOL = 0.0001;
    d.POROS = strip::poros;
    d.BETA = strip::beta;
    d.XDEL = strip::dx;
    d.YDEL = strip::dy;
    d.CELDIS = 0.5;
    d.trans = DeckMap::constant(strip::T);
    d.thick = DeckMap::constant(strip::thick);
    DeckMap id{true, 1, std::vector<double>(strip::NX * 3, 0.0)};
    // Second row, column 2, at index 123; the other end is column 121, at index 242.
    id.value[strip::NX + 1] = 1;
    id.value[strip::NX + strip::NX - 2] = 2;
    d.nodeid = id;
    d.codes = {{1, strip::leak, {inflow}}, {2, strip::leak, {0.0}}};
    DeckMap wt{true, 1, std::vector<double>(strip::NX * 3, 100.0)};
    // Only the inflow node is raised, to 101.7 against 100 elsewhere, which drives flow towards
    // column 121.
    wt.value[strip::NX + 1] = 100 + strip::dH;
    d.wt = wt;
    return d;
}

double strip_velocity() {
    const double area = strip::dx * strip::dy;
    // With the strip's constants this is 0.04 + 5950 = 5950.04 s/m2, so the velocity is about
    // 1.14e-5 m/s, or 0.99 m/day.
    const double resistance =
        2 / (strip::leak * area) + (strip::NX - 3) * strip::dx / (strip::T * strip::dy);
    return strip::dH / resistance / (strip::dy * strip::thick * strip::poros);
}

double strip_x(int ii) {
    // Column 2 gives 2.5 m, half a cell.
    return (ii - 1.5) * strip::dx;
}

} // namespace tarnix::test
