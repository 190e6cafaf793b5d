// The three limiting criteria reached by small decks run from input.dat to the
// listing: steady flow along one row of cells between two leaky nodes, or from an
// injection well to them. The cell named by each message follows from the layout
// of the deck; the ratios between the printed limits follow from the continuity
// of the flow along the row, whatever the heads.
#include "driver/driver.hpp"

#include "support/deck_builder.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tarnix {
namespace {

using test::split_lines;

using test::Deck;
using test::DeckCode;
using test::DeckMap;

DeckMap map_of(const std::vector<double>& values) {
    DeckMap m;
    m.given = true;
    m.fctr = 1;
    m.value = values;
    return m;
}

// One row of active cells (row 2 of three) in an 8 x 3 grid of 10 m cells;
// leaky nodes with code 1 at column 2 (source bed at 100 m) and code 2 at column 7
// (90 m, or 100 m for the injection deck).
Deck row_deck() {
    Deck d;
    d.NX = 8;
    d.NY = 3;
    d.XDEL = d.YDEL = 10;
    d.trans = DeckMap::constant(0.01);
    std::vector<double> codes(8 * 3, 0);
    codes[8 + 1] = 1;
    codes[8 + 6] = 2;
    d.nodeid = map_of(codes);
    d.codes = {DeckCode{1, 1e-3, {0}}, DeckCode{2, 1e-3, {0}}};
    std::vector<double> wt(8 * 3, 95);
    wt[8 + 1] = 100;
    wt[8 + 6] = 90;
    d.wt = map_of(wt);
    return d;
}

// Everything between the stability heading and the first line of the mover.
std::vector<std::string> stability_block(const std::string& listing) {
    const auto at = listing.find("STABILITY CRITERIA --- M.O.C.");
    if (at == std::string::npos) return {};
    auto lines = split_lines(listing.substr(at));
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find("NO. OF PARTICLE MOVES") != std::string::npos) lines.resize(k);
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

// Value printed after the label on the line that starts with it.
double value_after(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& l : lines)
        if (l.rfind(label, 0) == 0) return std::strtod(l.c_str() + label.size(), nullptr);
    ADD_FAILURE() << "no line " << label;
    return 0;
}

std::vector<std::string> run_deck(const Deck& d) {
    test::TempDir dir;
    dir.write("input.dat", d.text());
    EXPECT_EQ(run_in_directory(dir.path()), 0);
    return stability_block(dir.read("tarnix.out"));
}

TEST(CriteriaDecks, CeldisLimitsAtTheThinnestCell) {
    Deck d = row_deck();
    // the last active cell holds half the water: the fastest face is the one into it
    std::vector<double> thick(8 * 3, 10);
    thick[8 + 6] = 5;
    d.thick = map_of(thick);
    const auto lines = run_deck(d);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has_line(lines, "0          THE LIMITING STABILITY CRITERION IS CELDIS"));
    EXPECT_TRUE(has_line(
        lines,
        "     MAX. X-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (   6,   2) AND (   7,   2)"));
    // all water enters at column 2 and crosses the face into column 7, so the inflow
    // cell fills in THCK(2)*AREA/Q and a particle crosses CELDIS of a cell in
    // 0.5*XDEL*THCK(7)*YDEL/Q: a ratio of 2.5/(0.5*1.25) = 4
    const double tmv = value_after(lines, "0 TMV (MAX. INJ.) =");
    const double celdis = value_after(lines, "  TIMV (CELDIS)   =");
    EXPECT_NEAR(tmv / celdis, 4.0, 4e-3);
}

TEST(CriteriaDecks, InjectionLimitsAtTheWell) {
    Deck d = row_deck();
    std::vector<double> wt(8 * 3, 100);
    d.wt = map_of(wt);
    d.wells = {{4, 2, -0.01, {1}}};
    // the well sits between the leaky nodes 2 and 7, nearer to 2; each face of
    // the well cell carries at most the injected rate
    d.CELDIS = 1;
    const auto lines = run_deck(d);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(
        has_line(lines, "0          THE LIMITING STABILITY CRITERION IS MAXIMUM INJECTION RATE"));
    EXPECT_TRUE(
        has_line(lines, "                MAX. INJECTION OCCURS AT CELL IX =    4  IY =    2"));
    // THCK*AREA/Q = 2.5*100/0.01
    EXPECT_NEAR(value_after(lines, "0 TMV (MAX. INJ.) ="), 25000.0, 1.0);
}

TEST(CriteriaDecks, DispersionLimitsWithALargeDispersivity) {
    Deck d = row_deck();
    std::vector<double> thick(8 * 3, 10);
    thick[8 + 6] = 5;
    d.thick = map_of(thick);
    d.BETA = 20;
    d.DLTRAT = 0.1;
    const auto lines = run_deck(d);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has_line(lines, "0          THE LIMITING STABILITY CRITERION IS BETA"));
    // the largest sum of coefficients over THCK is BETA*q/XDEL^2/THCK(7), so
    // TIMEDISP = 0.5*XDEL^2*THCK(7)/(BETA*q) against TX = 0.5*XDEL*THCK(7)/q:
    // a ratio of XDEL/BETA
    const double timedisp = value_after(lines, "   TIMEDISP =");
    const double celdis = value_after(lines, "  TIMV (CELDIS)   =");
    EXPECT_NEAR(timedisp / celdis, 0.5, 5e-4);
}

} // namespace
} // namespace tarnix
