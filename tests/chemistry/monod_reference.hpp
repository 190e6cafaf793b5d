// Batch reactors for the biodegradation tests: parameter sets built in code, and an
// independent reference integration of the same Monod rate laws, written from the
// equations as ordinary differential equations and integrated by the classical
// fourth-order Runge-Kutta scheme. The kernel tests drive BIOMUL and BIOMIN with
// these reactors directly; the deck tests run the same reactors as whole decks.
#pragma once

#include "chemistry/biodegradation.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarnix::monod_reference {

using Pairs = std::initializer_list<std::pair<int, double>>;

// Appends a process to the parameter set; returns its number.
inline int add_process(Biodegradation& b, int pop, double umax, double yield, Pairs subs,
                       std::initializer_list<double> uptk, Pairs comp = {}, Pairs nonc = {},
                       Pairs hald = {}) {
    const int ip = ++b.NPROC;
    b.IPOP(ip) = pop;
    b.UMAX(ip) = umax;
    b.YIELD(ip) = yield;
    for (auto [ks, k] : subs) {
        ++b.NSUBS(ip);
        b.ISUB(ip, b.NSUBS(ip)) = ks;
        b.XKS(ip, b.NSUBS(ip)) = k;
    }
    for (auto [ks, k] : comp) {
        ++b.NCOMP(ip);
        b.ICOMP(ip, b.NCOMP(ip)) = ks;
        b.XKC(ip, b.NCOMP(ip)) = k;
    }
    for (auto [ks, k] : nonc) {
        ++b.NNONC(ip);
        b.INONC(ip, b.NNONC(ip)) = ks;
        b.XKN(ip, b.NNONC(ip)) = k;
    }
    for (auto [ks, k] : hald) {
        ++b.NHALD(ip);
        b.IHALD(ip, b.NHALD(ip)) = ks;
        b.XKH(ip, b.NHALD(ip)) = k;
    }
    int ks = 0;
    for (double u : uptk) b.UPTK(ip, ++ks) = u;
    return ip;
}

inline void add_nutrient(Biodegradation& b, int ks, double ynut, double kh, double rel) {
    const int n = ++b.NNUT;
    b.INUT(n) = ks;
    b.YNUT(n) = ynut;
    b.KHNUT(n) = kh;
    b.RELNUT(n) = rel;
}

// State vector: solutes 1..NSOLMAX at [ks-1], then populations at [NSOLMAX+p-1].
constexpr int NV = NSOLMAX + NPOPMAX; // state: solutes 1..nsol, then populations

struct Reactor {
    const char* name;
    const char* deck; // the same reactor as a batch deck in tests/chemistry/decks/
    Biodegradation bio;
    int nsol, npop;
    double C0[NSOLMAX], X0[NPOPMAX];
    double T; // duration (s)
};

// Time derivatives of the continuous rate laws, written from the equations rather
// than from the move-by-move algorithm: each process rate is
//   R = UMAX·X/(1 + zinhibfac·X) · Π 1/(1 + C/KN) · g(substrates, nutrients)
// with g the product (multiplicative) or the minimum (capped at 100) of the Monod
// terms s/(KS·CIF + s + Σ C²/KH) and n/(KH + n). A nutrient is taken up at R·Y/YN,
// with R limited by the nutrients listed up to it in the minimum law. The biomass
// grows at Σ Y·R − DEATH·X while above its initial mass and is held there otherwise;
// while it dies above that mass it returns RELNUT/YN·DEATH·X of each nutrient.
inline void rates(const Reactor& r, MonodLaw law, const double* y, const double* floor,
                  double* dy) {
    const Biodegradation& b = r.bio;
    const double* C = y;           // C[ks-1]
    const double* X = y + NSOLMAX; // X[p-1]
    double* dC = dy;
    double* dX = dy + NSOLMAX;
    double growth[NPOPMAX] = {};
    std::fill(dy, dy + NV, 0.0);
    for (int ip = 1; ip <= b.NPROC; ++ip) {
        const int p = b.IPOP(ip) - 1;
        double CIF = 1.0, comp_sum = 0.0, comp_prod = 1.0;
        for (int k = 1; k <= b.NCOMP(ip); ++k) {
            const double load = C[b.ICOMP(ip, k) - 1] / b.XKC(ip, k);
            comp_sum += load;
            comp_prod *= 1.0 + load;
        }
        CIF = law == MonodLaw::Multiplicative ? 1.0 + comp_sum : comp_prod;
        double NIF = 1.0;
        for (int k = 1; k <= b.NNONC(ip); ++k) NIF /= 1.0 + C[b.INONC(ip, k) - 1] / b.XKN(ip, k);
        double HIF = 0.0;
        for (int k = 1; k <= b.NHALD(ip); ++k)
            HIF += std::pow(C[b.IHALD(ip, k) - 1], 2) / b.XKH(ip, k);
        const double R0 = b.UMAX(ip) * X[p] / (1.0 + b.zinhibfac(p + 1) * X[p]) * NIF;
        std::vector<double> terms;
        for (int k = 1; k <= b.NSUBS(ip); ++k) {
            const double s = C[b.ISUB(ip, k) - 1];
            terms.push_back(s / (b.XKS(ip, k) * CIF + s + HIF));
        }
        double g = law == MonodLaw::Multiplicative ? 1.0 : 100.0;
        for (double t : terms) g = law == MonodLaw::Multiplicative ? g * t : std::min(g, t);
        if (law == MonodLaw::Multiplicative) {
            for (int n = 1; n <= b.NNUT; ++n) {
                const double sn = C[b.INUT(n) - 1];
                g *= sn / (b.KHNUT(n) + sn);
            }
            for (int n = 1; n <= b.NNUT; ++n) dC[b.INUT(n) - 1] -= R0 * g * b.YIELD(ip) / b.YNUT(n);
        } else {
            for (int n = 1; n <= b.NNUT; ++n) {
                const double sn = C[b.INUT(n) - 1];
                g = std::min(g, sn / (b.KHNUT(n) + sn));
                dC[b.INUT(n) - 1] -= R0 * g * b.YIELD(ip) / b.YNUT(n);
            }
        }
        const double R = R0 * g;
        for (int ks = 1; ks <= r.nsol; ++ks) dC[ks - 1] -= b.UPTK(ip, ks) * R;
        growth[p] += b.YIELD(ip) * R;
    }
    for (int p = 0; p < r.npop; ++p) {
        const double net = growth[p] - b.DEATH(p + 1) * X[p];
        const bool held = X[p] <= floor[p] && net <= 0.0;
        dX[p] = held ? 0.0 : net;
        if (!held)
            for (int n = 1; n <= b.NNUT; ++n)
                dC[b.INUT(n) - 1] += b.RELNUT(n) / b.YNUT(n) * b.DEATH(p + 1) * X[p];
    }
}

// Reference state at every multiple of T/samples.
inline std::vector<std::vector<double>> reference(const Reactor& r, MonodLaw law, int samples,
                                                  int substeps) {
    double y[NV] = {}, floor[NPOPMAX] = {};
    std::copy(r.C0, r.C0 + NSOLMAX, y);
    std::copy(r.X0, r.X0 + NPOPMAX, y + NSOLMAX);
    std::copy(r.X0, r.X0 + NPOPMAX, floor);
    const double h = r.T / samples / substeps;
    std::vector<std::vector<double>> out{std::vector<double>(y, y + NV)};
    double k1[NV], k2[NV], k3[NV], k4[NV], t[NV];
    for (int s = 0; s < samples; ++s) {
        for (int n = 0; n < substeps; ++n) {
            rates(r, law, y, floor, k1);
            for (int v = 0; v < NV; ++v) t[v] = y[v] + 0.5 * h * k1[v];
            rates(r, law, t, floor, k2);
            for (int v = 0; v < NV; ++v) t[v] = y[v] + 0.5 * h * k2[v];
            rates(r, law, t, floor, k3);
            for (int v = 0; v < NV; ++v) t[v] = y[v] + h * k3[v];
            rates(r, law, t, floor, k4);
            for (int v = 0; v < NV; ++v)
                y[v] += h / 6.0 * (k1[v] + 2.0 * k2[v] + 2.0 * k3[v] + k4[v]);
            for (int p = 0; p < NPOPMAX; ++p) y[NSOLMAX + p] = std::max(y[NSOLMAX + p], floor[p]);
        }
        out.emplace_back(y, y + NV);
    }
    return out;
}

// Largest difference over all samples, each quantity scaled by its largest reference value.
inline double scaled_difference(const std::vector<std::vector<double>>& a,
                                const std::vector<std::vector<double>>& ref) {
    double worst = 0.0;
    for (int v = 0; v < NV; ++v) {
        double scale = 0.0;
        for (const auto& y : ref) scale = std::max(scale, std::fabs(y[v]));
        if (scale == 0.0) continue;
        for (size_t s = 0; s < ref.size(); ++s)
            worst = std::max(worst, std::fabs(a[s][v] - ref[s][v]) / scale);
    }
    return worst;
}

inline std::vector<Reactor> reactors() {
    std::vector<Reactor> list;
    // six pumping periods of 0.0125 years each, as in the decks
    auto base = [&](const char* name, const char* deck, int nsol, int npop) {
        Reactor r{};
        r.name = name;
        r.deck = deck;
        r.nsol = nsol;
        r.npop = npop;
        r.T = 6 * 0.0125 * 86400.0 * 365.25;
        return r;
    };
    // Solute 1 hydrocarbon (mg/L), 2 oxygen; population 1 aerobes.
    {
        Reactor r = base("hydrocarbon with oxygen", "batch_oxygen.dat", 2, 1);
        add_process(r.bio, 1, 3e-5, 0.4, {{1, 2.0}, {2, 1.0}}, {1.0, 3.0});
        r.bio.DEATH(1) = 1e-6;
        r.C0[0] = 6.0, r.C0[1] = 9.0, r.X0[0] = 0.05;
        list.push_back(r);
    }
    {
        Reactor r = base("competitive inhibitors", "batch_competitive.dat", 4, 1);
        add_process(r.bio, 1, 4e-5, 0.4, {{1, 2.0}, {2, 0.5}}, {1.0, 3.0, 0.0, 0.0},
                    {{3, 1.5}, {4, 3.0}});
        r.bio.DEATH(1) = 1e-6;
        r.C0[0] = 6.0, r.C0[1] = 9.0, r.C0[2] = 2.0, r.C0[3] = 4.0, r.X0[0] = 0.05;
        list.push_back(r);
    }
    {
        // the inhibitor is a product of the degradation, so its effect grows
        Reactor r = base("noncompetitive inhibitor", "batch_noncompetitive.dat", 3, 1);
        add_process(r.bio, 1, 4e-5, 0.4, {{1, 2.0}, {2, 0.5}}, {1.0, 3.0, -0.8}, {}, {{3, 1.0}});
        r.bio.DEATH(1) = 1e-6;
        r.C0[0] = 6.0, r.C0[1] = 9.0, r.C0[2] = 0.2, r.X0[0] = 0.05;
        list.push_back(r);
    }
    {
        // the substrate inhibits its own degradation at high concentration
        Reactor r = base("Haldane inhibitor", "batch_haldane.dat", 2, 1);
        add_process(r.bio, 1, 6e-5, 0.4, {{1, 2.0}, {2, 0.5}}, {1.0, 1.5}, {}, {}, {{1, 5.0}});
        r.bio.DEATH(1) = 1e-6;
        r.C0[0] = 12.0, r.C0[1] = 20.0, r.X0[0] = 0.05;
        list.push_back(r);
    }
    {
        // solute 3 a nutrient (nitrogen), limiting, returned by dying biomass; the
        // biomass falls back to its floor once the hydrocarbon is gone
        Reactor r = base("nutrient with release", "batch_nutrient.dat", 3, 1);
        add_process(r.bio, 1, 4e-5, 0.4, {{1, 2.0}, {2, 0.5}}, {1.0, 3.0, 0.0});
        add_nutrient(r.bio, 3, 8.0, 0.05, 0.6);
        r.bio.DEATH(1) = 3e-6;
        r.C0[0] = 4.0, r.C0[1] = 15.0, r.C0[2] = 0.1, r.X0[0] = 0.05;
        list.push_back(r);
    }
    {
        // aerobes on oxygen; denitrifiers on nitrate (3), held back by oxygen, making
        // nitrogen gas (4); the denitrifiers inhibit themselves when dense
        Reactor r = base("two populations", "batch_two_populations.dat", 4, 2);
        add_process(r.bio, 1, 3e-5, 0.4, {{1, 2.0}, {2, 0.5}}, {1.0, 3.0, 0.0, 0.0});
        add_process(r.bio, 2, 2e-5, 0.3, {{1, 2.0}, {3, 1.0}}, {1.0, 0.0, 4.0, -1.2}, {},
                    {{2, 0.5}});
        r.bio.DEATH(1) = 1e-6;
        r.bio.DEATH(2) = 5e-7;
        r.bio.nzinhib = 1;
        r.bio.zinhibfac(2) = 0.2;
        r.C0[0] = 10.0, r.C0[1] = 6.0, r.C0[2] = 30.0, r.X0[0] = 0.05, r.X0[1] = 0.02;
        list.push_back(r);
    }
    return list;
}

} // namespace tarnix::monod_reference
