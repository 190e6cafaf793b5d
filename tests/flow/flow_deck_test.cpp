// Flow decks read through the deck reader: transient flow to a pumping well against
// Theis, and a whole run whose flow solution reaches the iteration limit. The decks
// are in decks/ beside this file.
#include "flow_fixture.hpp"

#include "driver/deck_reader.hpp"
#include "driver/driver.hpp"
#include "flow/flow.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix {
namespace {

std::string deck(const std::string& name) {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/tests/flow/decks/" + name +
                           "/input.dat");
}

void no_check(const Model&) {}
void no_deck(Model&) {}
void no_particles(Model&, int) {}
void no_velocity(Model&, int) {}
void no_transport(Model&) {}

TEST(TheisFunction, KnownValues) {
    // tabulated values of the exponential integral E1
    const struct {
        double u, W;
    } cases[] = {{1e-4, 8.633224704681}, {0.01, 4.037929576538},  {0.1, 1.822923958419},
                 {1.0, 0.2193839343955}, {2.0, 0.04890051070806}, {5.0, 1.148295591275e-3}};
    for (const auto& c : cases)
        EXPECT_NEAR(test::theis_well_function(c.u), c.W, 1e-8 * c.W + 1e-12) << c.u;
}

// Drawdowns at r = 5 and 10 cells from the well at (50,50), in the four
// directions, after the step that first reaches 10^4 s and after the last step.
struct Watch {
    struct Snapshot {
        double t;
        double s[2][4];
    } snap[2];
    int taken;
} watch;

void solve_and_watch(Model& m) {
    SIPFLO(m);
    const bool first = watch.taken == 0 && m.time.SUMT >= 1e4;
    if (!first && m.run.ILAST != 1) return;
    auto& shot = watch.snap[watch.taken++];
    shot.t = m.time.SUMT;
    const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
    for (int r = 0; r < 2; ++r) {
        const int k = (r == 0) ? 5 : 10;
        for (int d = 0; d < 4; ++d)
            shot.s[r][d] = m.pg.HEADIN(50, 50) - m.pg.HEAD(50 + k * di[d], 50 + k * dj[d]);
    }
}

// decks/theis: 99 x 99 nodes of 10 m, T = 0.01 m^2/s, S = 0.01, a well of
// 0.01 m^3/s in the middle; steps growing from 1 s by a factor 1.1 over a period
// of 0.001 year. Read by the deck reader, then run through the driver's time loop
// with the flow operations alone.
TEST(FlowDeck, PumpingWellMatchesTheis) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    m.io.input.assign(deck("theis"), "input.dat");
    m.io.listing.capture(&listing, "tarnix.out");
    RDDECK(m);
    watch = {};
    const Operations ops{no_check, no_deck,     no_particles, solve_and_watch,
                         HEDOUT,   no_velocity, no_transport, no_transport};
    run_periods(m, ops);
    m.io.listing.flush();
    const auto& snap = watch.snap;
    ASSERT_EQ(watch.taken, 2);
    EXPECT_NEAR(snap[1].t, 0.001 * 86400 * 365.25, 1e-6);

    // Tolerance 2 %. The implicit steps, each a tenth longer than the last, let the
    // computed drawdown lag Theis by about 1 % at r = 10 cells (u = 0.24 at 10^4 s)
    // and less closer in; the five-point grid adds some 0.3 % at r = 5 cells; the
    // no-flow edges, 48 cells away, act as image wells with W(u) < 1e-4 at the
    // end, negligible. Measured: 0.4 to 1.2 %, the computed drawdown below Theis.
    const double Q = 0.01, T = 0.01, S = 0.01;
    for (const auto& s : snap) {
        for (int r = 0; r < 2; ++r) {
            const double rr = (r == 0 ? 5 : 10) * 10.0;
            const double u = rr * rr * S / (4 * T * s.t);
            const double theis = Q / (4 * M_PI * T) * test::theis_well_function(u);
            for (int d = 0; d < 4; ++d)
                EXPECT_NEAR(s.s[r][d], theis, 0.02 * theis) << "t " << s.t << " r " << rr;
        }
    }

    // All the water pumped comes from storage: S AREA times the drawdown summed
    // over the aquifer equals Q t, and the printed error stays below 0.1 %.
    double released = 0;
    for (int j = 1; j <= m.grid.NY; ++j)
        for (int i = 1; i <= m.grid.NX; ++i)
            if (m.pg.THCK(i, j) != 0) released += S * 100 * (m.pg.HEADIN(i, j) - m.pg.HEAD(i, j));
    const double pumped = Q * m.time.SUMT;
    EXPECT_NEAR(m.flow.CUMPW, pumped, 1e-9 * pumped);
    EXPECT_NEAR(released, pumped, 1e-3 * pumped);
    EXPECT_NEAR(test::value_after(listing, "WATER RELEASE FROM STORAGE ="), released,
                1e-4 * released);
    EXPECT_LT(std::fabs(test::value_after(listing, "ERROR  (AS PERCENT)    =")), 0.1);
}

// decks/no_convergence: the row of three nodes (leaky ends coded in the node map, a
// well of 0.006 in the middle) with TOL 0.5 and ITMAX 0: the first iteration's
// change of 0.6 is too large and no second is allowed.
TEST(FlowDeck, IterationLimitEndsTheRunWithTheFinalOutput) {
    test::TempDir dir;
    dir.write("input.dat", deck("no_convergence"));
    testing::internal::CaptureStderr();
    const int status = run_in_directory(dir.path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("the flow solution did not converge in pumping period 1, time step 1"),
              std::string::npos)
        << err;
    EXPECT_EQ(dir.read("biohead.out"), ""); // no final grid files
    EXPECT_EQ(dir.read("biocon1.out"), "");

    const auto lines = test::split_lines(dir.read("tarnix.out"));
    std::size_t at = 0;
    while (at < lines.size() &&
           lines[at] != "0     *** EXECUTION TERMINATED -- MAX # ITERATIONS EXCEEDED")
        ++at;
    ASSERT_LT(at, lines.size());
    const std::vector<std::string> header = {
        "1HEAD DISTRIBUTION - ROW",
        " NUMBER OF TIME STEPS =     1",
        "        TIME(SECONDS) =  0.31558E+08",
        "        TIME(DAYS)    =  0.36525E+03",
        "        TIME(YEARS)   =  0.10000E+01",
        " ",
    };
    const std::vector<std::string> expected = test::row_of_three_final_output(header);
    // the listing ends with the final output: no further line, no stop message
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(at), lines.end()), expected);
}

} // namespace
} // namespace tarnix
