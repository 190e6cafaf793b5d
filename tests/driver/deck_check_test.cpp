// tarnix --check: the deck read whole, nothing written, the summary on standard
// output, and the stop a run would make.
#include "deck_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnix {
namespace {

using test::fixture;

// Runs tarnix --check on the deck in a fresh folder; the folder must stay as it was.
test::ProgramRun check(const std::string& deck) {
    // Returns the finished run, so each test compares status and output itself, while the check on
    // the folder is made here for all of them.
    test::TempDir dir;
    dir.write("input.dat", deck);
    const auto r = test::run_program(test::built_program("tarnix"), {"--check", "-C", dir.path()});
    int files = 0;
    // The iterator leaves out "." and "..", so the one entry expected is input.dat itself.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "--check wrote into the run folder";
    return r;
}

// The whole summary is compared, spaces included. Its numbers follow from one another: columns 3
// to 10 and rows 2 to 4 make 8 x 3 cells, 9 particles in each make 216, and 216 of 500 is 43 %.
// The well at column 11 is past column 10, hence "outside the subgrid". A warning given twice is
// listed and counted twice.
TEST(DeckCheck, SummaryOfADeckWithASubgridTwoSetsWellsAndWarnings) {
    const auto r = check(fixture("subgrid_transient.dat"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "title      SUBGRID DECK WITH TWO NONLINEAR SETS\n"
              "grid       12 columns x 5 rows, cells 10 x 20\n"
              "subgrid    8 columns x 3 rows: columns 3 to 10, rows 2 to 4\n"
              "solutes    2 in 2 particle sets\n"
              "set 1      solute 1, reaction Freundlich sorption\n"
              "set 2      solute 2, reaction Langmuir sorption, decay half-life 3600 s, not moved\n"
              "particles  9 per cell; 216 per set generated, NPMAX 500 (43 % used at the start)\n"
              "period 1   3 steps, 0.5 years (1.5779e+07 s), 2 wells\n"
              "  well at column 5, row 3: injecting 0.003 at 12 1 mg/L\n"
              "  well at column 11, row 3: injecting 0.002 (outside the subgrid)\n"
              "  node codes: code 2 on 1 node, code 3 on 1 node\n"
              "biodegradation  none\n"
              "warnings   6 in the listing:\n"
              "  *** WARNING ***  NITP SHOULD EQUAL 10\n"
              "  *** WARNING ***  BETA.EQ.0.0 AND SORPTION-EXCHANGE IS NONLINEAR\n"
              "  *** WARNING ***  BETA.EQ.0.0 AND SORPTION-EXCHANGE IS NONLINEAR\n"
              "  *** WARNING ***   ANFCTR WAS SPECIFIED AS 0.0\n"
              "  *** WARNING ***   THCK.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   1, IY =   1\n"
              "  *** WARNING ***   TMRX.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   1, IY =   1\n"
              "every record read and checked: the deck can be run\n");
}

TEST(DeckCheck, EveryPeriodAndTheProcessesInWords) {
    // The summary puts the sign of a rate into words: deck_periods_test.cpp reads the same deck
    // and finds -0.005 at (3, 2), injecting here, and 0.02 at (2, 3), pumping here. A year is
    // 365.25 days, so 2 years are 63115200 s, shown as 6.3115e+07.
    const auto periods = check(fixture("pumping_periods.dat"));
    EXPECT_EQ(periods.status, 0) << periods.err;
    // the steps as the time loop counts them, the wells each period leaves on
    for (const char* part : {"period 1   4 steps, 1 year (3.1558e+07 s), 1 well\n"
                             "  well at column 3, row 2: injecting 0.005 at 8 6 mg/L\n"
                             "  node codes: none\n",
                             "period 4   2 steps, 0.5 years (1.5779e+07 s), 1 well\n"
                             "  well at column 2, row 3: pumping 0.02\n"
                             "period 5   3 steps, 2 years (6.3115e+07 s), 0 wells\n"})
        EXPECT_NE(periods.out.find(part), std::string::npos) << part << "\n" << periods.out;

    // A process is written as one line made of the parts it has: process 1 names acceptor, product
    // and inhibitors, with solutes of the same kind of inhibition grouped, while process 2 has
    // none of these and ends after its solute.
    const auto bio = check(fixture("biodegradation.dat"));
    EXPECT_EQ(bio.status, 0) << bio.err;
    EXPECT_NE(bio.out.find("biodegradation  multiplicative Monod, 2 populations, 2 processes\n"
                           "  process 1: population 1 degrades solute 1 with solute 2 as "
                           "acceptor, producing solute 3, inhibited by solute 3 (competitive), "
                           "solutes 2 and 3 (noncompetitive), solute 1 (Haldane)\n"
                           "  process 2: population 2 degrades solute 2\n"),
              std::string::npos)
        << bio.out;
}

TEST(DeckCheck, StopsAsTheRunWould) {
    const std::string deck = fixture("pumping_periods.dat");
    const auto lines = test::split_lines(deck);
    // The first n lines of the deck; n must not exceed the number of lines. The cast gives the
    // iterator the signed offset it works with.
    auto first = [&](std::size_t n) {
        return test::join_lines(std::vector<std::string>(lines.begin(), lines.begin() + long(n)));
    };
    // cut in its first period; cut in its last period, and a bad record of the
    // last: each found with the run's message and status, before any period runs
    for (const std::string& bad :
         {first(6), first(lines.size() - 1), test::with_line(deck, int(lines.size()), "    x")}) {
        // The same bad deck goes through --check and through a plain run, each in its own folder,
        // and the two are compared with each other, so the message texts need not be repeated
        // here.
        const auto checked = check(bad);
        test::TempDir dir;
        dir.write("input.dat", bad);
        const auto run = test::run_program(test::built_program("tarnix"), {}, dir.path());
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.status, run.status);
        EXPECT_EQ(checked.err, run.err);
        // No part of the summary may come out, even when the fault is in the last record: printing
        // has to wait until the whole deck is read.
        EXPECT_EQ(checked.out, "");
    }
}

TEST(DeckCheck, ListsTheWarningsOfTheReading) {
    // The text added after the last period is not an error: the status stays 0 and the leftover is
    // reported as a warning.
    const auto r = check(fixture("steady_linear.dat") + "\nA PERIOD LEFT OUT OF NPMP\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, ""); // in the summary instead
    // Warnings of the reading are counted apart from those in the listing, as a second number in
    // the same heading.
    EXPECT_NE(r.out.find(", 1 on reading (standard error in a run):\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(": not read: "), std::string::npos) << r.out;
}

} // namespace
} // namespace tarnix
