// Published analytical solutions the tests compare the simulator with, computed
// here from their formulas (no external tools).
#pragma once

namespace tarnix::test {

// Theis well function W(u) = E1(u), the exponential integral.
double theis_well_function(double u);

// Hantush-Jacob leaky well function W(u, beta) = integral from u to infinity of
// exp(-y - beta^2/(4y))/y dy (Hantush and Jacob 1955); beta = r/B.
double hantush_well_function(double u, double beta);

// Modified Bessel function of the second kind of order zero, K0(x), x > 0
// (Abramowitz and Stegun 9.8.5, 9.8.6; |error| < 2e-7 relative).
double bessel_k0(double x);

// exp(a) * erfc(b), finite where each factor alone would overflow or underflow.
double exp_erfc(double a, double b);

// One-dimensional advection-dispersion in a semi-infinite column, step input C0
// at x = 0 from t = 0, seepage velocity v, dispersion coefficient D, retardation
// R: C/C0 with a fixed-concentration inlet (Ogata and Banks 1961).
double ogata_banks(double x, double t, double v, double D, double R = 1.0);

// The same with a flux-type (third-type) inlet, v C0 = v C - D dC/dx at x = 0,
// and first-order decay mu of the total mass, R dC/dt = D C'' - v C' - mu C
// (Lindstrom et al. 1967; van Genuchten and Alves 1982).
double flux_inlet(double x, double t, double v, double D, double R = 1.0, double mu = 0.0);

// Continuous injection at rate Qi of concentration C0 at the origin of a uniform
// flow field (seepage velocity v along x) in an aquifer of thickness b and
// porosity n with dispersion coefficients DL, DT (Wilson and Miller 1978):
// C(x, y, t) = C0 Qi / (4 pi b n sqrt(DL DT)) exp(x v / (2 DL)) W(u, r/B).
double wilson_miller(double x, double y, double t, double v, double DL, double DT, double Qi,
                     double C0, double b, double n);

} // namespace tarnix::test
