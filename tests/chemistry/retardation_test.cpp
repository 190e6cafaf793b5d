// Retardation factors against their definitions: RFD = 1 + RHOBP*dS/dC taken
// by a numerical derivative of SORBED, RFC = 1 + RHOBP*S/C, the exchange roots
// against their quadratic equations, the low-concentration rule and the edges
// of the isotherms' domains.
#include "chemistry/chemistry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarnix {
namespace {

struct Isotherm {
    int IREACT;
    double EKF, XNF, EKL, CEC, EK, CTOT;
};

constexpr double RHOB = 1.8;
constexpr double POROS = 0.3;

// Set 1 with the constants a deck would give it (the products formed as the
// reader forms them: one value per name).
std::unique_ptr<ParticleSets> set_of(const Isotherm& p) {
    auto s = std::make_unique<ParticleSets>();
    *s = ParticleSets{};
    s->IREACT(1) = p.IREACT;
    s->RHOB = RHOB;
    s->RHOBP = RHOB / POROS;
    s->EKF(1) = p.EKF;
    s->XNF(1) = p.XNF;
    s->XNFM1(1) = p.XNF - 1;
    s->FRFAC(1) = RHOB * p.EKF * p.XNF / POROS;
    s->EKL(1) = p.EKL;
    s->CEC(1) = p.CEC;
    s->ELCEC(1) = p.EKL * p.CEC;
    s->LRFAC(1) = RHOB * p.EKL * p.CEC / POROS;
    s->EK(1) = p.EK;
    s->CTOT(1) = p.CTOT;
    s->EKCEC(1) = s->EKCECX(1) = p.EK * p.CEC;
    if (p.CTOT > 0) s->XRFAC(1) = RHOB * p.EK * p.CEC / (POROS * p.CTOT);
    s->EKCEC2(1) = p.EK * p.CEC * p.CEC;
    s->CTOTSQ(1) = p.CTOT * p.CTOT;
    s->CLAST(1) = 1.0E-15;
    s->RFZERO(1) = 77.0; // a marker: the low-concentration value is returned as stored
    return s;
}

const Isotherm nonlinear_types[] = {
    {2, 0.7, 0.6, 0, 0, 0, 0},   // Freundlich, retardation falls with C
    {2, 0.7, 1.4, 0, 0, 0, 0},   // Freundlich, retardation grows with C
    {3, 0, 1, 0.8, 2.5, 0, 0},   // Langmuir
    {4, 0, 1, 0, 2.0, 3.0, 5.0}, // monovalent exchange
    {4, 0, 1, 0, 2.0, 0.4, 5.0}, // monovalent, the other ion preferred
    {5, 0, 1, 0, 2.0, 3.0, 5.0}, // divalent exchange
    {6, 0, 1, 0, 2.0, 3.0, 5.0}, // mono-divalent exchange
    {7, 0, 1, 0, 2.0, 3.0, 5.0}, // di-monovalent exchange
    {7, 0, 1, 0, 1.5, 0.5, 4.0},
};

// Largest concentration of the isotherm's physical range: the exchanging ion
// cannot exceed the total (in equivalents, half of it for a divalent ion).
double range_of(const Isotherm& p) {
    switch (p.IREACT) {
    case 4:
    case 6:
        return p.CTOT;
    case 5:
    case 7:
        return p.CTOT / 2;
    default:
        return 5.0;
    }
}

TEST(Retardation, FactorsFollowTheIsothermDefinitions) {
    for (const auto& p : nonlinear_types) {
        auto s = set_of(p);
        for (double f : {0.02, 0.2, 0.5, 0.9}) {
            const double C = f * range_of(p);
            SCOPED_TRACE("IREACT " + std::to_string(p.IREACT) + " EK " + std::to_string(p.EK) +
                         " XNF " + std::to_string(p.XNF) + " C " + std::to_string(C));
            double RFD, RFC;
            RETFAC(*s, 1, C, RFD, RFC);
            const double S = SORBED(*s, 1, C);
            ASSERT_TRUE(std::isfinite(S) && S > 0);
            // a central difference; the step keeps both points above CLAST
            const double h = 1.0E-5 * C;
            const double dSdC = (SORBED(*s, 1, C + h) - SORBED(*s, 1, C - h)) / (2 * h);
            EXPECT_NEAR(RFD, 1 + s->RHOBP * dSdC, 1.0E-6 * std::fabs(RFD));
            EXPECT_NEAR(RFC, 1 + s->RHOBP * S / C, 1.0E-12 * std::fabs(RFC));
        }
    }
}

TEST(Retardation, ExchangeRootsSolveTheirEquations) {
    for (const auto& p : nonlinear_types) {
        if (p.IREACT < 6) continue;
        auto s = set_of(p);
        for (double C : {0.05, 1.0, 3.9}) {
            const double S = SORBED(*s, 1, C);
            const double EK = p.EK, CEC = p.CEC, CTOT = p.CTOT;
            double residual, scale;
            if (p.IREACT == 6) {
                residual = (CTOT - C) * S * S + EK * C * C * S - EK * CEC * C * C;
                scale = EK * CEC * C * C;
            } else {
                const double Q = -(4 * EK * CEC * C + (CTOT - 2 * C) * (CTOT - 2 * C));
                residual = 4 * EK * C * S * S + Q * S + EK * CEC * CEC * C;
                scale = EK * CEC * CEC * C;
            }
            EXPECT_NEAR(residual / scale, 0.0, 1.0E-12) << "IREACT " << p.IREACT << " C " << C;
            // the physical root: some but not more than the exchange capacity is sorbed
            EXPECT_GT(S, 0.0);
            EXPECT_LT(S, CEC);
        }
    }
}

TEST(Retardation, ClosedFormsAtTheirSpecialParameters) {
    // Freundlich with XNF = 1 is linear: both factors 1 + FRFAC at every C
    auto f = set_of({2, 0.7, 1.0, 0, 0, 0, 0});
    // monovalent exchange with EK = 1 is linear too: 1 + XRFAC
    auto x = set_of({4, 0, 1, 0, 2.0, 1.0, 5.0});
    // Langmuir retards more on the chord than at the tangent
    auto l = set_of({3, 0, 1, 0.8, 2.5, 0, 0});
    for (double C : {0.001, 0.5, 3.0}) {
        double RFD, RFC;
        RETFAC(*f, 1, C, RFD, RFC);
        EXPECT_DOUBLE_EQ(RFD, 1 + f->FRFAC(1));
        EXPECT_DOUBLE_EQ(RFC, 1 + f->FRFAC(1));
        RETFAC(*x, 1, C, RFD, RFC);
        EXPECT_DOUBLE_EQ(RFD, 1 + x->XRFAC(1));
        EXPECT_DOUBLE_EQ(RFC, 1 + x->XRFAC(1));
        RETFAC(*l, 1, C, RFD, RFC);
        EXPECT_LT(RFD, RFC);
    }
}

TEST(Retardation, NoSorptionTypesAndTheLowConcentrationRule) {
    for (int type : {0, 1}) {
        auto s = set_of({type, 0.7, 0.6, 0.8, 2.5, 3.0, 5.0});
        double RFD, RFC;
        RETFAC(*s, 1, 2.0, RFD, RFC);
        EXPECT_EQ(RFD, 1.0);
        EXPECT_EQ(RFC, 1.0);
        EXPECT_EQ(SORBED(*s, 1, 2.0), 0.0);
    }
    for (const auto& p : nonlinear_types) {
        auto s = set_of(p);
        for (double C : {1.0E-15, 0.0, -3.0}) {
            double RFD, RFC;
            RETFAC(*s, 1, C, RFD, RFC);
            EXPECT_EQ(RFD, 77.0) << p.IREACT << " " << C;
            EXPECT_EQ(RFC, 77.0);
            EXPECT_EQ(SORBED(*s, 1, C), 0.0);
        }
        // just above CLAST the isotherm itself is evaluated (the di-monovalent root
        // is lost to rounding there, so only its factor is looked at)
        double RFD, RFC;
        RETFAC(*s, 1, 1.1E-15, RFD, RFC);
        EXPECT_NE(RFD, 77.0);
        if (p.IREACT < 7) {
            EXPECT_GT(SORBED(*s, 1, 1.1E-15), 0.0);
        }
    }
}

TEST(Retardation, DomainEdgesGiveNoSorptionAndFiniteFactors) {
    struct Edge {
        const char* what;
        Isotherm p;
        double C;
    };
    const Edge edges[] = {
        {"monovalent without CTOT", {4, 0, 1, 0, 2.0, 3.0, 0.0}, 1.0},
        {"divalent without CTOT", {5, 0, 1, 0, 2.0, 3.0, 0.0}, 1.0},
        {"mono-divalent at C = CTOT", {6, 0, 1, 0, 2.0, 3.0, 5.0}, 5.0},
        {"di-monovalent with EK = 0", {7, 0, 1, 0, 2.0, 0.0, 5.0}, 1.0},
        {"Langmuir with 1 + EKL*C = 0", {3, 0, 1, -0.5, 2.5, 0, 0}, 2.0},
    };
    for (const auto& e : edges) {
        auto s = set_of(e.p);
        double RFD = 0, RFC = 0;
        RETFAC(*s, 1, e.C, RFD, RFC);
        EXPECT_EQ(RFD, 1.0) << e.what;
        EXPECT_EQ(RFC, 1.0) << e.what;
        EXPECT_EQ(SORBED(*s, 1, e.C), 0.0) << e.what;
    }
    // Freundlich with XNF = 0: S = EKF is finite; the chord factor would divide by XNF
    auto f = set_of({2, 0.7, 0.0, 0, 0, 0, 0});
    double RFD, RFC;
    RETFAC(*f, 1, 2.0, RFD, RFC);
    EXPECT_EQ(RFD, 1.0);
    EXPECT_EQ(RFC, 1.0);
}

TEST(Retardation, QuadraticRoot) {
    // x^2 - 3x + 2 = (x - 1)(x - 2)
    EXPECT_DOUBLE_EQ(QROOT(1, -3, 2, +1), 2.0);
    EXPECT_DOUBLE_EQ(QROOT(1, -3, 2, -1), 1.0);
    // a negative discriminant falls back to the vertex -b/(2a)
    EXPECT_DOUBLE_EQ(QROOT(2, -4, 5, +1), 1.0);
    EXPECT_DOUBLE_EQ(QROOT(2, -4, 5, -1), 1.0);
}

} // namespace
} // namespace tarnix
