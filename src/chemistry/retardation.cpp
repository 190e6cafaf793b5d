// Sorption and ion-exchange retardation of a particle set. For a dissolved
// concentration C the isotherm gives the sorbed concentration S(C); the
// differential factor RFD = 1 + RHOBP*dS/dC slows the particles and scales the
// concentration changes, the chord factor RFC = 1 + RHOBP*S/C (total over
// dissolved mass) scales first-order decay of the total mass. The two-ion
// exchange isotherms are quadratics in S whose root QROOT picks; their dS/dC
// comes from differentiating the exchange equation implicitly.
//
// Where a parameter makes a denominator vanish (no total concentration CTOT for
// the exchange types, C equal to CTOT, an exchange constant of zero) the set
// behaves as if nothing sorbed: RFD = RFC = 1 and S = 0, so a deck at the edge
// of the isotherm's domain runs on without infinities in the factors.
#include "chemistry/chemistry.hpp"

#include <cmath>

namespace tarnix {

namespace {

// A denominator of exactly zero marks the edge of the isotherm's domain.
bool vanishes(double d) {
    return d == 0;
}

} // namespace

double QROOT(double a, double b, double c, double sgn) {
    double d = b * b - 4 * a * c;
    if (d >= 0) return (-b + sgn * std::sqrt(d)) / (2 * a);
    return -b / (2 * a);
}

double SORBED(const ParticleSets& s, int kp, double C) {
    // reads the set's isotherm constants; pure
    if (!sorbs_nonlinearly(s.IREACT(kp))) return 0.0;
    if (C <= s.CLAST(kp)) return 0.0;
    const double EK = s.EK(kp);
    const double CTOT = s.CTOT(kp);
    switch (Reaction(s.IREACT(kp))) {
    case Reaction::Freundlich:
        return s.EKF(kp) * std::pow(C, s.XNF(kp));
    case Reaction::Langmuir: {
        double den = 1 + s.EKL(kp) * C;
        if (vanishes(den)) return 0.0;
        return s.ELCEC(kp) * C / den;
    }
    case Reaction::Monovalent: {
        // without a total concentration there is no exchange (the factors divide by CTOT)
        double den = (EK - 1) * C + CTOT;
        if (vanishes(CTOT) || vanishes(den)) return 0.0;
        return s.EKCEC(kp) * C / den;
    }
    case Reaction::Divalent: {
        double den = 2 * (EK - 1) * C + CTOT;
        if (vanishes(CTOT) || vanishes(den)) return 0.0;
        return s.EKCEC(kp) * C / den;
    }
    case Reaction::MonoDivalent: {
        // (CTOT - C)*S^2 + EK*C^2*S - EK*CEC*C^2 = 0
        double a = CTOT - C;
        if (vanishes(a)) return 0.0;
        return QROOT(a, EK * (C * C), -s.EKCEC(kp) * (C * C), +1);
    }
    case Reaction::DiMonovalent: {
        // 4*EK*C*S^2 + Q*S + EK*CEC^2*C = 0
        double a = 4 * EK * C;
        if (vanishes(a)) return 0.0;
        double Q = 4 * C * CTOT - 4 * s.EKCECX(kp) * C - s.CTOTSQ(kp) - 4 * (C * C);
        return QROOT(a, Q, s.EKCEC2(kp) * C, -1);
    }
    default:
        return 0.0;
    }
}

void RETFAC(const ParticleSets& s, int kp, double C, double& RFD, double& RFC) {
    // reads the set's isotherm constants and RHOBP; writes RFD and RFC
    RFD = 1.0;
    RFC = 1.0;
    if (!sorbs_nonlinearly(s.IREACT(kp))) return;
    if (C <= s.CLAST(kp)) {
        // below the smallest concentration tracked the isotherm's slope at the origin holds
        RFD = s.RFZERO(kp);
        RFC = s.RFZERO(kp);
        return;
    }
    const double EK = s.EK(kp);
    const double CTOT = s.CTOT(kp);
    const double XRFAC = s.XRFAC(kp);
    const double RHOBP = s.RHOBP;
    switch (Reaction(s.IREACT(kp))) {
    case Reaction::Freundlich: {
        // S = EKF*C^XNF, dS/dC = EKF*XNF*C^(XNF-1)
        if (vanishes(s.XNF(kp))) return;
        double p = std::pow(C, s.XNFM1(kp));
        RFD = 1 + s.FRFAC(kp) * p;
        RFC = 1 + s.FRFAC(kp) * p / s.XNF(kp);
        return;
    }
    case Reaction::Langmuir: {
        double t = 1 + s.EKL(kp) * C;
        if (vanishes(t)) return;
        RFD = 1 + s.LRFAC(kp) / (t * t);
        RFC = 1 + s.LRFAC(kp) / t;
        return;
    }
    case Reaction::Monovalent: {
        if (vanishes(CTOT)) return;
        double D = 1 + C * (EK - 1) / CTOT;
        double den = CTOT - C + EK * C;
        if (vanishes(D * D) || vanishes(den)) return;
        RFD = 1 + XRFAC / (D * D);
        RFC = 1 + XRFAC * CTOT / den;
        return;
    }
    case Reaction::Divalent: {
        // as the monovalent exchange with half the total concentration
        double h = CTOT / 2;
        if (vanishes(h)) return;
        double D = 1 + C * (EK - 1) / h;
        double den = h - C + EK * C;
        if (vanishes(D * D) || vanishes(den)) return;
        RFD = 1 + XRFAC / (D * D);
        RFC = 1 + h * XRFAC / den;
        return;
    }
    case Reaction::MonoDivalent: {
        double a = CTOT - C;
        if (vanishes(a)) return;
        double S = QROOT(a, EK * (C * C), -s.EKCEC(kp) * (C * C), +1);
        double den = EK * (C * C) + 2 * (CTOT - C) * S;
        if (vanishes(den)) return;
        RFD = 1 + RHOBP * (S * S - 2 * EK * C * S + 2 * s.EKCEC(kp) * C) / den;
        RFC = 1 + RHOBP * S / C;
        return;
    }
    case Reaction::DiMonovalent: {
        double a = 4 * EK * C;
        if (vanishes(a)) return;
        const double CTOTSQ = s.CTOTSQ(kp);
        const double EKCECX = s.EKCECX(kp);
        const double EKCEC2 = s.EKCEC2(kp);
        double Q = 4 * C * CTOT - 4 * EKCECX * C - CTOTSQ - 4 * (C * C);
        double S = QROOT(a, Q, EKCEC2 * C, -1);
        double NUM = -4 * EK * (S * S) - (4 * CTOT - 4 * EKCECX - 8 * C) * S - EKCEC2;
        double DEN = 4 * EK * C * (2 * S - s.CEC(kp)) - CTOTSQ + 4 * C * CTOT - 4 * (C * C);
        // where the exchange equation's derivative in S vanishes the slope is
        // undefined; a negligible sorption increment stands in for it
        if (DEN == 0) {
            RFD = 1 + RHOBP * 1.0E-10;
        } else {
            RFD = 1 + RHOBP * NUM / DEN;
        }
        RFC = 1 + RHOBP * S / C;
        return;
    }
    default:
        return;
    }
}

} // namespace tarnix
