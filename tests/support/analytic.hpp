// Published analytical solutions the tests compare the simulator with, computed
// here from their formulas (no external tools).
#pragma once

#include <functional>
#include <vector>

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

// A step input C0 into a column free of solute, R(C) dC/dt form written for the
// total mass: d/dt T(C) + v dC/dx = D d2C/dx2, with T(C) = C + (RHOB/POROS) S(C)
// the dissolved plus sorbed mass per volume of water. For a favourable isotherm
// (T concave: Langmuir, monovalent exchange with EK > 1) the front sharpens into
// a shock that dispersion holds at a constant pattern travelling at
// u = v C0 / T(C0), the velocity over the chord retardation factor at C0. The
// profile solves D dC/dxi = v C - u T(C) in xi = x - u t (the travelling-wave
// solution; Bolt 1982, van der Zee 1990). Its equal-area point, where a sharp
// shock holding the same mass would stand, is at u t from the inlet.
class TravellingFront {
  public:
    TravellingFront(std::function<double(double)> total, double C0, double v, double D);
    double velocity() const { return u_; }
    // Distance of the C0/2 point ahead of the equal-area point.
    double half_offset() const { return half_offset_; }
    // C at distance x from the inlet at time t, the pattern fully developed.
    double concentration(double x, double t) const;

  private:
    double C0_, u_, half_offset_;
    std::vector<double> c_, xi_; // xi(C) from the C0/2 point, C ascending
};

// The same column holding C0 and flushed with water free of solute: for a
// favourable isotherm the front spreads as a simple wave in which every
// concentration C travels at v / RFD(C), RFD = dT/dC the differential
// retardation factor (the dispersion-free limit; e.g. Appelo and Postma 2005,
// ch. 6). Returns C at distance x from the inlet at time t.
double simple_wave(double x, double t, double v, const std::function<double(double)>& dtotal,
                   double C0);

// The column of the two solutions above solved numerically: the same equation
// d/dt T(C) + v dC/dx = D d2C/dx2 on 0 < x < L, flux inlet v C = v Cin at x = 0
// (dispersion does not cross the inlet), advection only out at x = L, C = Cinit
// at t = 0. Conservative finite volumes of width dx, central differences
// (v dx / D at most 2), explicit steps within the stability limit of the
// smallest dT/dC. With dx a small fraction of the dispersivity it is exact to
// plotting accuracy where the closed forms hold only in their limits.
class ColumnSolution {
  public:
    ColumnSolution(std::function<double(double)> total, double v, double D, double Cin,
                   double Cinit, double L, double dx);
    void advance_to(double t);
    double time() const { return t_; }
    // C at distance x from the inlet, linear between cell centres.
    double concentration(double x) const;

  private:
    double v_, D_, Cin_, dx_, dt_, t_ = 0;
    double Tmax_;
    std::vector<double> c_, T_, flux_;
    std::vector<double> inverse_; // C at equal steps of T from 0 to Tmax_
    double c_of(double T) const;
};

} // namespace tarnix::test
