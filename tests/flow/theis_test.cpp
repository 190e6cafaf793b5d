// Transient flow to one pumping well in a large confined aquifer, run through the
// driver's time loop with the real flow operations, against the Theis drawdown
// s = Q/(4 pi T) W(r^2 S / (4 T t)) and against the water budget.
#include "flow_fixture.hpp"

#include "driver/driver.hpp"
#include "flow/flow.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix {
namespace {

void no_deck(Model&) {}
void no_particles(Model&, int) {}
void no_velocity(Model&, int) {}
void no_transport(Model&) {}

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

TEST(TheisFunction, KnownValues) {
    // tabulated values of the exponential integral E1
    const struct {
        double u, W;
    } cases[] = {{1e-4, 8.633224704681}, {0.01, 4.037929576538},  {0.1, 1.822923958419},
                 {1.0, 0.2193839343955}, {2.0, 0.04890051070806}, {5.0, 1.148295591275e-3}};
    for (const auto& c : cases)
        EXPECT_NEAR(test::theis_well_function(c.u), c.W, 1e-8 * c.W + 1e-12) << c.u;
}

// 99 x 99 nodes of 10 m, T = 0.01 m^2/s, S = 0.01, a well of 0.01 m^3/s in the
// middle; steps growing from 1 s by a factor 1.1 over a period of 0.001 year.
TEST(SipSolver, PumpingWellMatchesTheis) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    test::AquiferSpec a;
    a.NX = a.NY = 99;
    a.S = 0.01;
    a.WT = 100;
    a.TOL = 1e-7;
    a.ITMAX = 300;
    test::setup_aquifer(m, a, &listing);
    const int c = 50;
    const double Q = 0.01, T = 0.01, S = 0.01;
    m.pg.REC(c, c) = Q;
    m.run.NPMP = 1;
    m.run.NTIM = 100;
    m.run.NPNT = 0;
    m.time.PERLEN = 0.001 * 86400 * 365.25;
    m.time.TIM(1) = 1;
    for (int k = 1; k < 100; ++k) m.time.TIM(k + 1) = 1.1 * m.time.TIM(k);

    watch = {};
    const Operations ops{no_deck,     no_particles, solve_and_watch, HEDOUT,
                         no_velocity, no_transport, no_transport};
    run_periods(m, ops);
    m.io.listing.flush();
    const auto& snap = watch.snap;
    ASSERT_EQ(watch.taken, 2);
    EXPECT_NEAR(snap[1].t, m.time.PERLEN, 1e-6);

    // Tolerance 2 %. The implicit steps, each a tenth longer than the last, let the
    // computed drawdown lag Theis by about 1 % at r = 10 cells (u = 0.25 at 10^4 s)
    // and less closer in; the five-point grid adds some 0.3 % at r = 5 cells; the
    // no-flow edges, 48 cells away, act as image wells with W(u) < 1e-4 at the
    // end, negligible. Measured: 0.4 to 1.3 %.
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
    for (int j = 1; j <= a.NY; ++j)
        for (int i = 1; i <= a.NX; ++i)
            if (m.pg.THCK(i, j) != 0) released += S * 100 * (m.pg.HEADIN(i, j) - m.pg.HEAD(i, j));
    const double pumped = Q * m.time.SUMT;
    EXPECT_NEAR(m.flow.CUMPW, pumped, 1e-9 * pumped);
    EXPECT_NEAR(released, pumped, 1e-3 * pumped);
    EXPECT_NEAR(test::value_after(listing, "WATER RELEASE FROM STORAGE ="), released,
                1e-4 * released);
    EXPECT_LT(std::fabs(test::value_after(listing, "ERROR  (AS PERCENT)    =")), 0.1);
}

} // namespace
} // namespace tarnix
