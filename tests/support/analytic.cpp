#include "support/analytic.hpp"

#include <cmath>

namespace tarnix::test {

namespace {

constexpr double pi = 3.14159265358979323846;

// Composite Simpson rule of f over [a, b] with n (even) panels.
template <class F> double simpson(F f, double a, double b, int n) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int k = 1; k < n; ++k) s += f(a + k * h) * ((k % 2) ? 4.0 : 2.0);
    return s * h / 3.0;
}

} // namespace

double theis_well_function(double u) {
    if (u <= 1) {
        // W(u) = -gamma - ln u + sum_{n>=1} (-1)^(n+1) u^n / (n n!)
        double sum = -0.57721566490153286 - std::log(u);
        double term = 1; // (-1)^(n+1) u^n / n!
        for (int n = 1; n <= 60; ++n) {
            term = (n == 1) ? u : -term * u / n;
            sum += term / n;
            if (std::fabs(term / n) < 1e-17 * std::fabs(sum)) break;
        }
        return sum;
    }
    // E1(u) = e^-u / (u + 1 - 1/(u + 3 - 4/(u + 5 - 9/(u + 7 - ...)))), evaluated
    // from a deep enough tail upwards
    double f = 0;
    for (int k = 60; k >= 1; --k) f = double(k) * double(k) / (u + 2 * k + 1 - f);
    return std::exp(-u) / (u + 1 - f);
}

double hantush_well_function(double u, double beta) {
    if (beta == 0) return theis_well_function(u);
    // with y = e^s the integrand exp(-e^s - beta^2 e^-s / 4) is smooth and falls
    // off doubly exponentially beyond s = ln(u + 60)
    const double a = std::log(u), b = std::log(u + 60.0);
    const double q = beta * beta / 4.0;
    return simpson([q](double s) { return std::exp(-std::exp(s) - q * std::exp(-s)); }, a, b,
                   20000);
}

double bessel_k0(double x) {
    // K0(x) = integral from 0 to infinity of exp(-x cosh t) dt
    const double top = std::acosh(745.0 / x + 1.0);
    return simpson([x](double t) { return std::exp(-x * std::cosh(t)); }, 0.0, top, 20000);
}

double exp_erfc(double a, double b) {
    if (b < 3.0) {
        const double e = std::erfc(b);
        return a < 700 ? std::exp(a) * e : std::exp(a + std::log(e));
    }
    // erfc(b) = exp(-b^2) / (sqrt(pi) (b + (1/2)/(b + 1/(b + (3/2)/(b + ...)))))
    double f = b;
    for (int k = 80; k >= 1; --k) f = b + (k / 2.0) / f;
    return std::exp(a - b * b) / (std::sqrt(pi) * f);
}

double ogata_banks(double x, double t, double v, double D, double R) {
    const double s = 2.0 * std::sqrt(D * R * t);
    return 0.5 * (std::erfc((R * x - v * t) / s) + exp_erfc(v * x / D, (R * x + v * t) / s));
}

double flux_inlet(double x, double t, double v, double D, double R, double mu) {
    const double s = 2.0 * std::sqrt(D * R * t);
    if (mu == 0) {
        const double d = (R * x - v * t) / s;
        return 0.5 * std::erfc(d) + std::sqrt(v * v * t / (pi * D * R)) * std::exp(-d * d) -
               0.5 * (1 + v * x / D + v * v * t / (D * R)) * exp_erfc(v * x / D, (R * x + v * t) / s);
    }
    const double u = v * std::sqrt(1.0 + 4.0 * mu * D / (v * v));
    return v / (v + u) * exp_erfc((v - u) * x / (2 * D), (R * x - u * t) / s) +
           v / (v - u) * exp_erfc((v + u) * x / (2 * D), (R * x + u * t) / s) +
           v * v / (2 * mu * D) * exp_erfc(v * x / D - mu * t / R, (R * x + v * t) / s);
}

double wilson_miller(double x, double y, double t, double v, double DL, double DT, double Qi,
                     double C0, double b, double n) {
    const double r = std::sqrt(x * x + y * y * DL / DT);
    const double B = 2.0 * DL / v;
    const double u = r * r / (4.0 * DL * t);
    return C0 * Qi / (4.0 * pi * b * n * std::sqrt(DL * DT)) * std::exp(x * v / (2.0 * DL)) *
           hantush_well_function(u, r / B);
}

} // namespace tarnix::test
