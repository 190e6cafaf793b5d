// The analytical references themselves: each satisfies its equation, boundary
// and limit cases, checked numerically, and known tabulated values.
#include "support/analytic.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix::test {
namespace {

TEST(References, WellFunctions) {
    // tabulated K0 (Abramowitz and Stegun, table 9.8)
    EXPECT_NEAR(bessel_k0(1.0), 0.4210244382, 1e-9);
    EXPECT_NEAR(bessel_k0(0.1), 2.4270690247, 1e-9);
    EXPECT_NEAR(bessel_k0(2.0), 0.1138938727, 1e-9);
    // W(u, 0) = W(u) and W(0, beta) = 2 K0(beta)
    for (double u : {1e-6, 1e-3, 0.1, 1.0, 3.0})
        EXPECT_NEAR(hantush_well_function(u, 1e-9), theis_well_function(u),
                    1e-7 * theis_well_function(u));
    for (double beta : {0.05, 0.5, 2.0})
        EXPECT_NEAR(hantush_well_function(1e-14, beta), 2 * bessel_k0(beta), 1e-8);
    EXPECT_NEAR(theis_well_function(0.01), 4.037929576538, 1e-10);
}

TEST(References, ExpErfcAgreesWithTheDirectProduct) {
    for (double b : {-2.0, 0.0, 1.0, 2.9, 3.1, 5.0, 10.0})
        for (double a : {-5.0, 0.0, 20.0})
            EXPECT_NEAR(exp_erfc(a, b), std::exp(a) * std::erfc(b),
                        1e-12 * std::exp(a) * std::erfc(b) + 1e-300);
    // where the factors alone would overflow and underflow
    EXPECT_NEAR(exp_erfc(900.0, 30.0) / std::exp(900.0 - 900.0 - std::log(30.0 * std::sqrt(M_PI))),
                1.0, 1e-3);
}

// Residual of R c_t - D c_xx + v c_x + mu c by central differences.
template <class F>
double residual(F c, double x, double t, double v, double D, double R, double mu) {
    const double hx = 1e-3 * (1 + x), ht = 1e-4 * t;
    const double ct = (c(x, t + ht) - c(x, t - ht)) / (2 * ht);
    const double cx = (c(x + hx, t) - c(x - hx, t)) / (2 * hx);
    const double cxx = (c(x + hx, t) - 2 * c(x, t) + c(x - hx, t)) / (hx * hx);
    return R * ct - D * cxx + v * cx + mu * c(x, t);
}

TEST(References, OneDimensionalSolutionsSatisfyTheirEquations) {
    const double v = 1e-5, D = 1e-4, R = 1.7, mu = 2e-8;
    auto ob = [&](double x, double t) { return ogata_banks(x, t, v, D, R); };
    auto fl = [&](double x, double t) { return flux_inlet(x, t, v, D, R, 0.0); };
    auto fd = [&](double x, double t) { return flux_inlet(x, t, v, D, R, mu); };
    for (double x : {2.0, 10.0, 25.0})
        for (double t : {5e5, 2e6}) {
            EXPECT_NEAR(residual(ob, x, t, v, D, R, 0.0), 0.0, 1e-9) << x << " " << t;
            EXPECT_NEAR(residual(fl, x, t, v, D, R, 0.0), 0.0, 1e-9) << x << " " << t;
            EXPECT_NEAR(residual(fd, x, t, v, D, R, mu), 0.0, 1e-9) << x << " " << t;
        }
    // inlets: a fixed concentration, and a fixed flux v C - D dC/dx = v C0
    const double t = 1e6, h = 1e-4;
    EXPECT_NEAR(ob(0.0, t), 1.0, 1e-12);
    for (double m : {0.0, mu}) {
        auto c = [&](double x) { return flux_inlet(x, t, v, D, R, m); };
        const double flux = v * c(0.0) - D * (c(h) - c(0.0)) / h;
        EXPECT_NEAR(flux / v, 1.0, 1e-3) << m;
    }
    // decay vanishing: the decaying solution tends to the conservative one
    EXPECT_NEAR(flux_inlet(8.0, t, v, D, R, 1e-11), fl(8.0, t), 1e-4);
    // far behind the front both reach the inlet value (no decay)
    EXPECT_NEAR(fl(0.5, 1e9), 1.0, 1e-9);
}

TEST(References, WilsonMillerApproachesItsSteadyPlume) {
    const double v = 1e-5, DL = 1e-4, DT = 1e-5, Qi = 1e-4, C0 = 100, b = 10, n = 0.25;
    const double x = 20, y = 3;
    const double r = std::sqrt(x * x + y * y * DL / DT), B = 2 * DL / v;
    const double steady = C0 * Qi / (2 * M_PI * b * n * std::sqrt(DL * DT)) *
                          std::exp(x * v / (2 * DL)) * bessel_k0(r / B);
    EXPECT_NEAR(wilson_miller(x, y, 1e12, v, DL, DT, Qi, C0, b, n), steady, 1e-6 * steady);
    EXPECT_LT(wilson_miller(x, y, 1e5, v, DL, DT, Qi, C0, b, n), 0.5 * steady);
}

// Langmuir with RHOB EKL CEC / POROS = 3 and EKL C0 = 2, as in the column cases.
double langmuir_total(double c) {
    return c + 3 * c / (1 + 0.02 * c);
}

TEST(References, TravellingFrontSolvesItsEquationAndHoldsTheMassThatEntered) {
    const double v = 1.0, D = 10.0, C0 = 100;
    const TravellingFront front(langmuir_total, C0, v, D);
    // u = v C0 / T(C0) = v / 2
    EXPECT_NEAR(front.velocity(), 0.5, 1e-12);
    // D dC/dx = v C - u T(C) along the pattern
    const double t = 400, h = 0.01;
    for (double x : {150.0, 180.0, 200.0, 210.0, 230.0}) {
        const double c = front.concentration(x, t);
        const double dc = (front.concentration(x + h, t) - front.concentration(x - h, t)) / (2 * h);
        EXPECT_NEAR(D * dc, v * c - front.velocity() * langmuir_total(c), 2e-3 * C0) << x;
    }
    // the mass in the column is the equal-area front's, u t T(C0)
    double mass = 0;
    for (double x = 0.005; x < 600; x += 0.01)
        mass += langmuir_total(front.concentration(x, t)) * 0.01;
    EXPECT_NEAR(mass / langmuir_total(C0), front.velocity() * t, 1e-3 * front.velocity() * t);
    // the C0/2 point stands where the offset says
    EXPECT_NEAR(front.concentration(front.velocity() * t + front.half_offset(), t), C0 / 2, 1e-3);
}

TEST(References, ColumnSolutionMatchesTheClosedForms) {
    const double C0 = 100;
    // linear sorption, R = 2: the flux-inlet solution
    {
        const double v = 1.0, D = 10.0, R = 2.0;
        ColumnSolution col([R](double c) { return R * c; }, v, D, C0, 0, 600, 0.5);
        col.advance_to(200);
        for (double x : {5.0, 40.0, 100.0, 130.0, 160.0})
            EXPECT_NEAR(col.concentration(x), C0 * flux_inlet(x, 200, v, D, R), 1e-3 * C0) << x;
    }
    // Langmuir step input, the pattern developed: the travelling wave
    {
        const double v = 1.0, D = 2.0;
        ColumnSolution col(langmuir_total, v, D, C0, 0, 400, 0.25);
        const TravellingFront front(langmuir_total, C0, v, D);
        col.advance_to(500);
        for (double x = 200; x < 280; x += 5)
            EXPECT_NEAR(col.concentration(x), front.concentration(x, 500), 0.01 * C0) << x;
    }
    // Langmuir column flushed, little dispersion: the middle of the simple wave
    {
        const double v = 1.0, D = 0.5;
        ColumnSolution col(langmuir_total, v, D, 0, C0, 400, 0.25);
        auto dtotal = [](double c) { return 1 + 3 / ((1 + 0.02 * c) * (1 + 0.02 * c)); };
        col.advance_to(300);
        for (double x : {110.0, 130.0, 150.0})
            EXPECT_NEAR(col.concentration(x), simple_wave(x, 300, v, dtotal, C0), 0.02 * C0) << x;
    }
}

} // namespace
} // namespace tarnix::test
