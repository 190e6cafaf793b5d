// Decks the simulator cannot hold or use are rejected while they are read, with
// a message naming input.dat, the line, the record, the value and its limit;
// decks that are merely inconsistent run on with their warnings.
#include "deck_test_support.hpp"

#include "driver/driver.hpp"

namespace tarnix::test {
namespace {

using namespace std::string_literals;

// The control record of steady_linear.dat with one field changed (0-based index
// in NTIM, NPMP, NX, NY, NPMAX, NPNT, NITP, NUMOBS, ITMAX, NREC, NPTPND, NCODES,
// NPNTMV, NPNTVL, NPNTD, NPDELC, NPNCHV, ibio, nsol, npop, npset).
std::string control(std::initializer_list<std::pair<int, int>> changes) {
    // The unchanged record is a 5 by 4 grid. Without its outer ring it has 3 x 2 = 6 active cells,
    // the count the NPMAX cases rely on; setting NY = 3 leaves 3 x 1 = 3.
    int v[21] = {4, 1, 5, 4, 100, 1, 10, 1, 50, 1, 4, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    // The keys index v unchecked, so they must stay within 0 to 20. A key given twice keeps its
    // last value.
    for (auto [k, value] : changes) v[k] = value;
    std::string s;
    // One blank goes before each number but the first, so the record begins "4 1 5 4 100" when
    // nothing is changed.
    for (int k = 0; k < 21; ++k) s += std::string(k ? " " : "") + std::to_string(v[k]);
    return s;
}
// The enumerators are positions in the array v of control(). The enums are unscoped because their
// names must convert to the int key of a pair, as in {NX, 221}.
enum Field { NTIM = 0, NX = 2, NY = 3, NPMAX = 4, NITP = 6, NUMOBS = 7, ITMAX = 8, NPTPND = 10 };
enum Count { nsol = 18, npop = 19, npset = 20 };

// Edits are applied in the order listed, so a line number refers to the deck as the edits before
// it left it. An entry with two members replaces a line, since insert defaults to false.
struct Edit {
    int line;         // 1-based line of the fixture
    std::string text; // its new text
    // When true, the text goes in before that line and the old line and its followers move down by
    // one.
    bool insert = false;
};

// One deck to be refused: a fixture, the edits that spoil it, and the parts of the message that
// must come back.
struct Case {
    const char* deck;
    std::vector<Edit> edits;
    int line;            // the line the message names
    const char* record;  // the record it names
    // Looked up anywhere in the message, so a fragment will do. The colon in "NX = 2:" keeps it
    // from also matching a value such as 221.
    const char* finding; // what it says about the value and its limit
};

std::string edited(const Case& k) {
    auto lines = split_lines(fixture(k.deck));
    for (const auto& e : k.edits) {
        if (e.insert) {
            lines.insert(lines.begin() + (e.line - 1), e.text);
        } else {
            // at() throws when the fixture is shorter than the edit expects, so the test fails
            // instead of writing out of range.
            lines.at(std::size_t(e.line - 1)) = e.text;
        }
    }
    return join_lines(lines);
}

// The location is compared as an exact prefix and the finding as a substring, so the wording after
// the finding can change without touching the table.
void expect_message(const Stop& s, const Case& k) {
    const std::string msg = s.what();
    const std::string head = "input.dat, line " + std::to_string(k.line) + ", " + k.record + ": ";
    EXPECT_EQ(s.status, Status::Input) << msg;
    EXPECT_TRUE(s.to_listing);
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(msg.rfind(head, 0), 0u) << msg << "\nexpected to begin with: " << head;
    EXPECT_NE(msg.find(k.finding), std::string::npos) << msg << "\nexpected: " << k.finding;
}

const char* const A = "steady_linear.dat";
const char* const B = "biodegradation.dat";

TEST(DeckRejection, FirstDeck) {
    const Case cases[] = {
        // capacities and the grid size
        {A,
         {{2, control({{NX, 221}})}},
         2,
         "control record",
         "NX = 221: the primary grid has 3 to 220 columns"},
        {A,
         {{2, control({{NX, -221}})}},
         2,
         "control record",
         "NX = -221 (a subgrid record follows)"},
        {A, {{2, control({{NX, 2}})}}, 2, "control record", "NX = 2:"},
        {A, {{2, control({{NY, 101}})}}, 2, "control record", "NY = 101 is not within 3 to 100"},
        {A, {{2, control({{NY, 2}})}}, 2, "control record", "NY = 2 is not within 3 to 100"},
        {A, {{2, control({{NTIM, 101}})}}, 2, "control record", "NTIM = 101 is more than the 100"},
        {A,
         {{2, control({{NPMAX, 95001}})}},
         2,
         "control record",
         "NPMAX = 95001 is more than the 95000"},
        {A, {{2, control({{NUMOBS, 6}})}}, 2, "control record", "NUMOBS = 6 is more than the 5"},
        {A, {{2, control({{nsol, 6}})}}, 2, "control record", "nsol = 6 is more than the 5"},
        {A, {{2, control({{npop, 3}})}}, 2, "control record", "npop = 3 is more than the 2"},
        {A, {{2, control({{npset, 4}})}}, 2, "control record", "npset = 4 is more than the 3"},
        // no set at all would leave the moves without a retardation to follow
        {A, {{2, control({{npset, 0}})}}, 2, "control record", "npset = 0: at least one"},
        {A,
         {{3, "    1    6    0"}},
         3,
         "particle-set record",
         "nconc(1) = 6 is not within 0 to 5"},
        {A,
         {{3, "    1   -1    0"}},
         3,
         "particle-set record",
         "nconc(1) = -1 is not within 0 to 5"},
        {A,
         {{3, "    1    2    0"}},
         3,
         "particle-set record",
         "carry 2 solutes in all (nconc(1..npset)), but nsol = 1"},
        {A, {{2, control({{NX, 215}})}}, 2, "control record", "NX = 215 without a subgrid record"},
        // subgrid positions and size
        {A,
         {{2, control({{NX, -5}})}, {4, "1 1 6 3", true}},
         4,
         "subgrid record",
         "IX2 = 6 is not within 1 to 5"},
        {A,
         {{2, control({{NX, -5}})}, {4, "2 0 4 3", true}},
         4,
         "subgrid record",
         "IY1 = 0 is not within 1 to 4"},
        {A,
         {{2, control({{NX, -220}})}, {4, "1 1 215 3", true}},
         4,
         "subgrid record",
         "NMX = IX2 - IX1 + 1 = 215 is not within 1 to 210"},
        {A,
         {{2, control({{NX, -5}})}, {4, "3 2 2 3", true}},
         4,
         "subgrid record",
         "NMX = IX2 - IX1 + 1 = 0 is not within 1 to 210"},
        // values that would divide by zero or give no step
        {A,
         {{4, "  1.0 0.01  0.0 10.0  0.0  1.0  1.0 100. 50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "POROS = 0 must be positive"},
        {A,
         {{4, "  1.0 0.01 0.25 10.0  0.0  1.0  1.0  0.0 50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "XDEL = 0 must be positive"},
        {A,
         {{4, "  1.0 0.01 0.25 10.0  0.0  1.0  1.0 100.-50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "YDEL = -50 must be positive"},
        {A,
         {{4, "  1.0 0.01 0.25 10.0  0.0  1.0  1.0 100. 50.0  0.3  0.0  1.0"}},
         4,
         "parameter record",
         "CELDIS = 0 must be positive"},
        {A,
         {{4, "      0.01 0.25 10.0  0.0  1.0  1.0 100. 50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "PINT = 0 must be positive"},
        {A,
         {{4, "  1.0 0.01 0.25 10.01.E-4  1.0  0.0 100. 50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "TINIT = 0 must be positive in transient flow"},
        {A,
         {{4, "  1.0 0.01 0.25 10.01.E-4       1.0 100. 50.0  0.3  0.5  1.0"}},
         4,
         "parameter record",
         "TIMX = 0 must be positive in transient flow"},
        {A, {{2, control({{NITP, 3}})}}, 2, "control record", "NITP = 3 is not within 4 to 220"},
        {A,
         {{2, control({{NITP, 221}})}},
         2,
         "control record",
         "NITP = 221 is not within 4 to 220"},
        {A,
         {{2, control({{ITMAX, 500}})}},
         2,
         "control record",
         "ITMAX = 500 is more than the 499"},
        {A,
         {{2, control({{NPTPND, 3}})}},
         2,
         "control record",
         "NPTPND = 3 is no particle pattern"},
        // the particles of the pattern beyond NPMAX: 6 cells of 4, and a
        // one-dimensional grid's 3 cells of 3 (the diagonal of the 9-pattern)
        {A,
         {{2, control({{NPMAX, 23}})}},
         2,
         "control record",
         "NPMAX = 23 is less than the 24 particles that NPTPND = 4 places (4 a cell) in the 6 "
         "active cells"},
        {A,
         {{2, control({{NY, 3}, {NPTPND, 9}, {NPMAX, 8}})}},
         2,
         "control record",
         "NPMAX = 8 is less than the 9 particles that NPTPND = 9 places (3 a cell) in the 3 active "
         "cells"},
        // positions outside the grid
        {A, {{6, "    6    2"}}, 6, "observation-well record", "column 6 is not within 1 to 5"},
        {A,
         {{7, "    2    0      0.01       5.0"}},
         7,
         "pumping-well record",
         "row 0 is not within 1 to 4"},
        // biodegradation counts and numbers
        {B, {{16, "6"}}, 16, "process-count record", "NPROC = 6 is more than the 5"},
        {B, {{17, "6 1.0E-5 1 0.5 1 2 1"}}, 17, "process record", "NSUBS = 6 is more than the 5"},
        {B, {{17, "2 1.0E-5 3 0.5 1 2 1"}}, 17, "process record", "IPOP = 3 is not within 1 to 2"},
        {B, {{17, "2 1.0E-5 1 0.5 3 2 1"}}, 17, "process record", "NCOMP = 3 is more than the 2"},
        {B, {{17, "2 1.0E-5 1 0.5 1 2 3"}}, 17, "process record", "NHALD = 3 is more than the 2"},
        {B,
         {{18, "1 0.5 4 1.5"}},
         18,
         "substrate record",
         "solute 4 (number 2 of the record) is not within 1 to 3"},
        {B,
         {{20, "2 4.0 6 8.0"}},
         20,
         "noncompetitive-inhibition record",
         "solute 6 (number 2 of the record)"},
        {B, {{21, "0 10.0"}}, 21, "Haldane-inhibition record", "solute 0 (number 1 of the record)"},
        {B, {{26, "6"}}, 26, "nutrient-count record", "NNUT = 6 is more than the 5"},
        {B,
         {{27, "3 0.2 0.05 0.01 7 0.4 0.1 0.02"}},
         27,
         "nutrient record",
         "solute 7 (number 2 of the record)"},
        {B, {{29, "1 4.0 0.0"}}, 29, "inhibition record", "zinhibfac(2) = 0 with nzinhib = 1"},
    };
    for (const auto& k : cases) {
        // All cases share one loop, so the trace is what tells which entry a failure belongs to.
        SCOPED_TRACE(k.finding);
        // Each case gets its own model, because a read that stops halfway leaves the state partly
        // filled.
        DeckCase c(edited(k));
        // If nothing is thrown, rejection() records a failure and returns a Stop with status
        // Normal and no text, so the checks here fail too and show the expected wording.
        expect_message(c.rejection(), k);
    }
}

// The particle pattern and iteration-parameter rejections follow their warning lines.
TEST(DeckRejection, AfterTheirWarningLines) {
    DeckCase pattern(with_line(fixture(A), 2, control({{NPTPND, 3}})));
    // The returned Stop is not needed here. The call matters because it reads the deck and flushes
    // the listing before returning.
    pattern.rejection();
    // The Stop is caught by the test itself, so its message is not in the listing and the warning
    // is still the last line. In a whole run the message comes after it.
    EXPECT_EQ(split_lines(pattern.listing).back(),
              "0"s + sp(5) + "*** WARNING *** NPTPND MUST =  1,4,5,8,9, OR 16");
    // NITP = 2 lies below the lower limit of 4, so the warning is followed by a rejection.
    DeckCase nitp(with_line(fixture(A), 2, control({{NITP, 2}})));
    nitp.rejection();
    EXPECT_EQ(split_lines(nitp.listing).back(),
              "0"s + sp(5) + "*** WARNING ***  NITP SHOULD EQUAL 10 ");
}

TEST(DeckRejection, RedefinitionRecords) {
    const Case cases[] = {
        {"pumping_periods.dat",
         {{18, "  101    1   10   60    1    0    0    0    0    0  0.5  1.0  1.0"}},
         18,
         "redefinition record",
         "NTIM = 101 is more than the 100"},
        {"pumping_periods.dat",
         {{18, "    2    1    0   60    1    0    0    0    0    0  0.5  1.0  1.0"}},
         18,
         "redefinition record",
         "NITP = 0 is not within 4 to 220"},
        {"pumping_periods.dat",
         {{18, "    2    1   10  600    1    0    0    0    0    0  0.5  1.0  1.0"}},
         18,
         "redefinition record",
         "ITMAX = 600 is more than the 499"},
        {"pumping_periods.dat",
         {{18, "    2    1   10   60    1    0    0    0    0    0  0.0  1.0  1.0"}},
         18,
         "redefinition record",
         "PINT = 0 must be positive"},
        {"pumping_periods.dat",
         {{19, "    6    3      0.02       0.0       0.0"}},
         19,
         "pumping-well record",
         "column 6 is not within 1 to 5"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.finding);
        DeckCase c(edited(k));
        c.first_deck();
        c.period(2);
        c.period(3);
        // period() sets KPER itself but rejection() does not, so the period is set by hand before
        // the read that should fail.
        c.m.run.KPER = 4;
        expect_message(c.rejection(), k);
    }
}

// The whole program: a rejected deck ends with status 1 and the message as the
// last listing line; a deck with warnings only runs to its normal end.
TEST(DeckRejection, ExitStatusAndListing) {
    TempDir bad;
    bad.write("input.dat", with_line(fixture(A), 2, control({{NX, 221}})));
    EXPECT_EQ(run_in_directory(bad.path()), 1);
    const auto lines = split_lines(bad.read("tarnix.out"));
    ASSERT_FALSE(lines.empty());
    // Only the beginning is compared, up to the value; the limit that follows in the message is
    // covered by the table in FirstDeck.
    EXPECT_EQ(lines.back().rfind(" *** STOP ***  input.dat, line 2, control record: NX = 221", 0),
              0u)
        << lines.back();

    TempDir warned;
    auto deck = split_lines(fixture("subgrid_transient.dat"));
    deck[1] = "3 0 -12 5 500 2 8 0 100 3 9 3 5 -1 1 1 -2 0 2 0 2"; // no pumping period
    warned.write("input.dat", join_lines(deck));
    EXPECT_EQ(run_in_directory(warned.path()), 0);
    const std::string listing = warned.read("tarnix.out");
    // Both warnings must be present, which shows that the deck really was inconsistent and that
    // status 0 was not reached by a deck without complaints.
    EXPECT_NE(listing.find("*** WARNING ***   ANFCTR WAS SPECIFIED AS 0.0"), std::string::npos);
    EXPECT_NE(listing.find("THCK.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   1, IY =   1"),
              std::string::npos);
    EXPECT_EQ(listing.find("*** STOP ***"), std::string::npos);
}

} // namespace
} // namespace tarnix::test
