#include "support/analytic.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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
               0.5 * (1 + v * x / D + v * v * t / (D * R)) *
                   exp_erfc(v * x / D, (R * x + v * t) / s);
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

TravellingFront::TravellingFront(std::function<double(double)> total, double C0, double v, double D)
    : C0_(C0), u_(v * C0 / total(C0)), half_offset_(0) {
    const double T0 = total(C0);
    // D dC/dxi = f(C) < 0 between 0 and C0 for a favourable isotherm
    auto f = [&](double c) { return v * c - u_ * total(c); };
    // xi(C) on a fine grid of C, by the midpoint rule from C0/2 outward; the two
    // ends (where xi runs off logarithmically) are left out
    const int n = 20000;
    const double h = C0 / n;
    c_.resize(n - 1);
    xi_.resize(n - 1);
    for (int k = 1; k < n; ++k) c_[std::size_t(k - 1)] = k * h;
    const int mid = n / 2; // c_[mid - 1] = C0/2
    xi_[std::size_t(mid - 1)] = 0;
    for (int k = mid; k < n - 1; ++k) {
        const double cm = (k + 0.5) * h;
        if (!(f(cm) < 0)) throw std::invalid_argument("the isotherm is not favourable");
        xi_[std::size_t(k)] = xi_[std::size_t(k - 1)] + D / f(cm) * h;
    }
    for (int k = mid - 2; k >= 0; --k) {
        const double cm = (k + 1.5) * h;
        if (!(f(cm) < 0)) throw std::invalid_argument("the isotherm is not favourable");
        xi_[std::size_t(k)] = xi_[std::size_t(k + 1)] - D / f(cm) * h;
    }
    // where the C0/2 point stands relative to the equal-area point: the mass
    // missing behind it and the mass ahead of it, in xi = integral D/f dC
    double behind = 0, ahead = 0;
    for (int k = 0; k < n; ++k) {
        const double cm = (k + 0.5) * h;
        const double w = -D / f(cm) * h; // d xi per step of C, positive
        if (cm > 0.5 * C0)
            behind += (1 - total(cm) / T0) * w;
        else
            ahead += total(cm) / T0 * w;
    }
    half_offset_ = behind - ahead;
}

double TravellingFront::concentration(double x, double t) const {
    const double xi = x - u_ * t - half_offset_;
    // xi_ falls as C rises
    if (xi >= xi_.front()) return 0;
    if (xi <= xi_.back()) return C0_;
    std::size_t lo = 0, hi = xi_.size() - 1; // xi_[lo] > xi >= xi_[hi]
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (xi_[mid] > xi)
            lo = mid;
        else
            hi = mid;
    }
    const double w = (xi - xi_[lo]) / (xi_[hi] - xi_[lo]);
    return c_[lo] + w * (c_[hi] - c_[lo]);
}

double simple_wave(double x, double t, double v, const std::function<double(double)>& dtotal,
                   double C0) {
    // each C stands at v t / RFD(C); RFD falls as C rises
    const double s = x / (v * t); // 1/RFD of the concentration found at x
    if (s <= 1 / dtotal(0)) return 0;
    if (s >= 1 / dtotal(C0)) return C0;
    double lo = 0, hi = C0;
    for (int k = 0; k < 100; ++k) {
        const double c = 0.5 * (lo + hi);
        if (1 / dtotal(c) < s)
            lo = c;
        else
            hi = c;
    }
    return 0.5 * (lo + hi);
}

ColumnSolution::ColumnSolution(std::function<double(double)> total, double v, double D, double Cin,
                               double Cinit, double L, double dx)
    : v_(v), D_(D), Cin_(Cin), dx_(dx) {
    if (!(v * dx <= 2 * D)) throw std::invalid_argument("cells too wide for central differences");
    const double Cmax = std::max(Cin, Cinit);
    if (!(Cmax > 0)) throw std::invalid_argument("nothing to transport");
    Tmax_ = total(Cmax);
    // C(T) tabulated finely (T rises strictly with C); the smallest dT/dC sets the step
    const int n = 200000;
    std::vector<double> cs(n + 1), ts(n + 1);
    double slope = 1e300;
    for (int k = 0; k <= n; ++k) {
        cs[std::size_t(k)] = Cmax * k / n;
        ts[std::size_t(k)] = total(cs[std::size_t(k)]);
        if (k > 0) {
            const double d = ts[std::size_t(k)] - ts[std::size_t(k - 1)];
            if (!(d > 0)) throw std::invalid_argument("the total mass must rise with C");
            slope = std::min(slope, d / (cs[std::size_t(k)] - cs[std::size_t(k - 1)]));
        }
    }
    inverse_.resize(n + 1);
    std::size_t k = 0;
    for (int m = 0; m <= n; ++m) {
        const double T = Tmax_ * m / n;
        while (k + 1 < ts.size() - 1 && ts[k + 1] < T) ++k;
        const double w = ts[k + 1] > ts[k] ? (T - ts[k]) / (ts[k + 1] - ts[k]) : 0;
        inverse_[std::size_t(m)] = cs[k] + std::clamp(w, 0.0, 1.0) * (cs[k + 1] - cs[k]);
    }
    dt_ = 0.45 * slope * dx * dx / (2 * D + v * dx);
    const std::size_t cells = std::size_t(std::lround(L / dx));
    c_.assign(cells, Cinit);
    T_.assign(cells, total(Cinit));
    flux_.assign(cells + 1, 0.0);
}

double ColumnSolution::c_of(double T) const {
    const double pos = std::clamp(T / Tmax_, 0.0, 1.0) * double(inverse_.size() - 1);
    const std::size_t k = std::min(std::size_t(pos), inverse_.size() - 2);
    const double w = pos - double(k);
    return inverse_[k] + w * (inverse_[k + 1] - inverse_[k]);
}

void ColumnSolution::advance_to(double t) {
    const std::size_t n = c_.size();
    while (t_ < t) {
        const double dt = std::min(dt_, t - t_);
        flux_[0] = v_ * Cin_;
        for (std::size_t i = 1; i < n; ++i)
            flux_[i] = v_ * 0.5 * (c_[i - 1] + c_[i]) - D_ * (c_[i] - c_[i - 1]) / dx_;
        flux_[n] = v_ * c_[n - 1];
        for (std::size_t i = 0; i < n; ++i) {
            T_[i] -= dt / dx_ * (flux_[i + 1] - flux_[i]);
            c_[i] = c_of(T_[i]);
        }
        t_ += dt;
    }
}

double ColumnSolution::concentration(double x) const {
    const double pos = x / dx_ - 0.5; // cell i has its centre at (i + 0.5) dx
    if (pos <= 0) return c_.front();
    const std::size_t k = std::size_t(pos);
    if (k + 1 >= c_.size()) return c_.back();
    const double w = pos - double(k);
    return c_[k] + w * (c_[k + 1] - c_[k]);
}

} // namespace tarnix::test
