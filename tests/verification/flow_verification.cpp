// Flow verification: drawdown to a well in an anisotropic confined aquifer (Theis,
// in the form of Papadopulos for principal axes along the grid), steady drawdown
// in a leaky aquifer (Hantush and Jacob), and recovery after pumping stops
// (superposition of Theis solutions). Each case also checks the water budget error
// the listing prints.
#include "verification_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarnix::test {
namespace {

constexpr double pi = 3.14159265358979323846;

// The largest printed water-budget error (percent) of the listing.
double worst_budget_error(const std::string& listing) {
    double worst = 0;
    for (double e : values_after(listing, "ERROR  (AS PERCENT)    ="))
        worst = std::max(worst, std::fabs(e));
    return worst;
}

// 99 x 99 nodes, the well in the middle, constant maps.
Deck well_deck(double T, double S, double Q) {
    Deck d;
    d.title = "VERIFICATION: WELL IN A LARGE AQUIFER";
    d.NX = d.NY = 99;
    d.XDEL = d.YDEL = 10;
    d.NPMAX = 20000;
    d.NPTPND = 1;
    d.ITMAX = 400;
    d.TOL = 1e-7;
    d.S = S;
    d.trans = DeckMap::constant(T);
    d.wells.push_back({50, 50, Q, {0}});
    return d;
}

TEST(FlowVerification, TheisInAnAnisotropicAquiferWithOblongCells) {
    // Tx = 0.005, Ty = ANFCTR Tx = 0.02 m^2/s; cells of 10 m by 20 m; S = 0.01;
    // Q = 0.005 m^3/s for 0.001 year in steps growing from 10 s by a factor 1.1.
    const double Tx = 0.005, Ty = 0.02, S = 0.01, Q = 0.005;
    Deck d = well_deck(Tx, S, Q);
    d.XDEL = 10;
    d.YDEL = 20;
    d.ANFCTR = 4;
    d.NTIM = 100;
    d.PINT = 0.001;
    d.TINIT = 10;
    d.TIMX = 1.1;
    struct Probe {
        int i, j;
    } probes[] = {{55, 50}, {60, 50}, {70, 50}, {50, 55}, {50, 60}, {40, 50}, {50, 45}};
    double worst = 0;
    int snapshots = 0;
    std::string listing;
    auto m = make_model();
    run_flow_only(*m, d.text(), &listing, [&](Model& mm) {
        const double t = mm.time.SUMT;
        if (t < 5000 && mm.run.ILAST != 1) return;
        if (snapshots == 1 && mm.run.ILAST != 1) return;
        ++snapshots;
        for (const auto& p : probes) {
            const double x = (p.i - 50) * 10.0, y = (p.j - 50) * 20.0;
            const double u = S / (4 * t) * (x * x / Tx + y * y / Ty);
            const double ref = Q / (4 * pi * std::sqrt(Tx * Ty)) * theis_well_function(u);
            if (u > 1) continue; // the leading edge of the cone, where the drawdown is tiny
            const double s = mm.pg.HEADIN(p.i, p.j) - mm.pg.HEAD(p.i, p.j);
            worst = std::max(worst, std::fabs(s - ref) / ref);
        }
    });
    ASSERT_EQ(snapshots, 2);
    const double budget = worst_budget_error(listing);
    record_verification({"Theis, anisotropic", "transient drawdown, ANFCTR, oblong cells",
                         "Theis (1935) with Papadopulos (1965) anisotropy",
                         "largest relative drawdown error, 5 to 20 cells where u < 1, two times",
                         worst, 0.02,
                         "implicit steps growing by 1.1 lag Theis by about 1 %; five-point grid "
                         "0.3 % at 5 cells; edges 49 cells away add W < 1e-2 of the drawdown"});
    record_verification({"Theis, anisotropic: water budget", "water mass balance",
                         "conservation of volume", "largest printed error (percent)", budget, 0.1,
                         "iteration to TOL = 1e-7 m"});
    EXPECT_LT(worst, 0.02);
    EXPECT_LT(budget, 0.1);
}

TEST(FlowVerification, SteadyDrawdownInALeakyAquifer) {
    // T = 0.01 m^2/s over a source bed of leakance 1e-6 1/s: B = sqrt(T/L) = 100 m;
    // s(r) = Q/(2 pi T) K0(r/B) at steady state.
    const double T = 0.01, L = 1e-6, Q = 0.01, B = std::sqrt(T / L);
    Deck d = well_deck(T, 0.0, Q);
    d.nodeid = DeckMap::constant(1);
    d.codes.push_back({1, L, {0}});
    std::string listing;
    auto m = make_model();
    run_flow_only(*m, d.text(), &listing, nullptr);
    double worst = 0;
    for (int k : {5, 10, 20}) {
        for (int dir = 0; dir < 4; ++dir) {
            const int i = 50 + (dir == 0 ? k : dir == 1 ? -k : 0);
            const int j = 50 + (dir == 2 ? k : dir == 3 ? -k : 0);
            const double r = k * 10.0;
            const double ref = Q / (2 * pi * T) * bessel_k0(r / B);
            const double s = m->pg.HEADIN(i, j) - m->pg.HEAD(i, j);
            worst = std::max(worst, std::fabs(s - ref) / ref);
        }
    }
    const double budget = worst_budget_error(listing);
    record_verification({"Leaky aquifer, steady", "steady drawdown with leakage",
                         "Hantush and Jacob (1955): Q/(2 pi T) K0(r/B)",
                         "largest relative drawdown error, 5 to 20 cells", worst, 0.02,
                         "five-point grid about 0.3 % at 5 cells; the no-flow edge at 4.9 B "
                         "reflects K0(7.8)/K0(2) = 0.2 % of the drawdown at 20 cells"});
    record_verification({"Leaky aquifer: water budget", "water mass balance",
                         "leakage in equals pumpage", "largest printed error (percent)", budget,
                         0.1, "iteration to TOL = 1e-7 m"});
    EXPECT_LT(worst, 0.02);
    EXPECT_LT(budget, 0.1);
}

TEST(FlowVerification, RecoveryAfterPumpingStopsFollowsSuperposition) {
    // Period 1 pumps Q for 0.0005 year; period 2 (IRDEF = 1, no wells) lets the
    // heads recover: s = Q/(4 pi T) [W(r^2 S/(4 T t)) - W(r^2 S/(4 T (t - tp)))].
    const double T = 0.005, S = 0.01, Q = 0.005;
    Deck d = well_deck(T, S, Q);
    d.NTIM = 100;
    d.NPMP = 2;
    d.PINT = 0.0005;
    d.TINIT = 10;
    d.TIMX = 1.1;
    // IRDEF = 1; NTIM NPNT NITP ITMAX NREC NPNTMV NPNTVL NPNTD NPDELC NPNCHV; PINT TIMX TINIT
    d.later = "1\n" + int_field(100, 5) + int_field(0, 5) + int_field(10, 5) + int_field(400, 5) +
              int_field(0, 5) + int_field(0, 5) + int_field(0, 5) + int_field(0, 5) +
              int_field(0, 5) + int_field(0, 5) + fixed_field(0.0005, 5, 0) +
              fixed_field(1.1, 5, 0) + fixed_field(10, 5, 0) + "\n";
    const double tp = 0.0005 * 86400 * 365.25;
    const int radii[3] = {5, 10, 20};
    double err[3] = {}, peak[3] = {};
    int checked = 0;
    std::string listing;
    auto m = make_model();
    run_flow_only(*m, d.text(), &listing, [&](Model& mm) {
        const double t = mm.time.SUMT;
        if (mm.run.KPER != 2 || t - tp < 0.1 * tp) return;
        ++checked;
        for (int n = 0; n < 3; ++n) {
            const int k = radii[n];
            const double r = k * 10.0;
            const double ref = Q / (4 * pi * T) *
                               (theis_well_function(r * r * S / (4 * T * t)) -
                                theis_well_function(r * r * S / (4 * T * (t - tp))));
            const double s = mm.pg.HEADIN(50 + k, 50) - mm.pg.HEAD(50 + k, 50);
            err[n] = std::max(err[n], std::fabs(s - ref));
            peak[n] = std::max(peak[n], ref);
        }
    });
    EXPECT_GT(checked, 3);
    // the residual drawdown is a difference of two drawdowns: measure the error
    // against the largest residual drawdown at the radius
    double worst = 0;
    for (int n = 0; n < 3; ++n) worst = std::max(worst, err[n] / peak[n]);
    const double budget = worst_budget_error(listing);
    record_verification({"Recovery after pumping", "two periods, wells switched off by IRDEF",
                         "superposition of Theis (1935) solutions",
                         "largest residual-drawdown error over the largest residual drawdown, "
                         "5 to 20 cells",
                         worst, 0.02,
                         "implicit steps restart at 10 s in period 2; the error of period 1's "
                         "last steps carries over"});
    record_verification({"Recovery: water budget", "water mass balance over both periods",
                         "conservation of volume", "largest printed error (percent)", budget, 0.1,
                         "iteration to TOL = 1e-7 m"});
    EXPECT_LT(worst, 0.02);
    EXPECT_LT(budget, 0.1);
}

} // namespace
} // namespace tarnix::test
