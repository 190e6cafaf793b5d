// Whole runs of small decks against analytical solutions of the advection-
// dispersion equation, read back from the result files as a user would:
// - a strip one cell wide (NY = 3) in steady uniform flow between two strongly
//   leaky end nodes, fed with C0 through the upstream node: profiles and
//   breakthrough curves against the flux-type (third-type) inlet solution, with
//   and without linear sorption and first-order decay;
// - a small, flow-neutral injection into uniform two-dimensional flow against
//   the Wilson-Miller solution (Hantush's leaky well function);
// - the chemical mass-balance error of every print point of those runs (within
//   2 % on the strip; the injection carries the method's own excess of mass at
//   an injection well, and there the printed error is checked against the mass
//   found in the maps);
// - the observation-well files of a transient run, with a well outside the
//   transport subgrid.
// The references (support/analytic) are computed from their formulas; every
// case records its figures in the verification table.
#include "driver/driver.hpp"
#include "support/analytic.hpp"
#include "support/deck_builder.hpp"
#include "support/test_support.hpp"
#include "support/verification_record.hpp"
#include "verification/verification_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tarnix {
namespace {

using test::Deck;
using test::DeckMap;
using test::flux_inlet;
using test::record_verification;

constexpr double day = 86400.0;

// ---------------------------------------------------------------------------
// Running a deck and reading its results

struct Results {
    int status = -1;
    std::string listing, profile;
    std::vector<std::string> obs;
};

Results run_deck(const Deck& d) {
    test::TempDir dir;
    dir.write("input.dat", d.text());
    Results r;
    r.status = run_in_directory(dir.path());
    r.listing = dir.read("tarnix.out");
    r.profile = dir.read("bioprof.out");
    for (std::size_t k = 0; k < d.obs.size(); ++k)
        r.obs.push_back(dir.read("bioobs" + std::to_string(k + 1) + ".out"));
    return r;
}

double field(const std::string& line, std::size_t from, std::size_t width) {
    if (from >= line.size()) return 0;
    return std::strtod(line.substr(from, width).c_str(), nullptr);
}

bool starts(const std::string& line, const char* text) {
    return line.rfind(text, 0) == 0;
}

// One block of the profile file: its time and the first solute by column.
struct Profile {
    double days;
    std::vector<double> c; // c[ii - 1]
};

std::vector<Profile> read_profiles(const std::string& text) {
    std::vector<Profile> out;
    for (const std::string& l : test::split_lines(text)) {
        if (starts(l, " Time = "))
            out.push_back({field(l, 8, 10), {}});
        else if (!out.empty())
            out.back().c.push_back(field(l, 4, 10));
    }
    return out;
}

// Records of an observation-well file after its five header lines.
struct Record {
    double days, c;
};

std::vector<Record> read_records(const std::string& text) {
    std::vector<Record> out;
    const auto ls = test::split_lines(text);
    for (std::size_t k = 5; k < ls.size(); ++k)
        out.push_back({field(ls[k], 3, 9), field(ls[k], 12, 10)});
    return out;
}

// A print point of the listing: its step, move and chemical time, the map of
// the first solute, and that solute's mass balance (absent at the initial one).
struct PrintPoint {
    int N = 0, IMOV = 0;
    double days = 0;
    std::vector<double> c; // row by row, NMX values each
    bool balance = false;
    double out_boundaries = 0, err1 = 0;
};

std::vector<PrintPoint> read_print_points(const std::string& listing, int nmx, int nmy) {
    std::vector<PrintPoint> out;
    bool header = false, map = false, residual = false;
    for (const std::string& l : test::split_lines(listing)) {
        if (l == "1CONCENTRATION") {
            out.emplace_back();
            header = true;
            continue;
        }
        if (out.empty()) continue;
        PrintPoint& p = out.back();
        if (header) {
            if (starts(l, " NUMBER OF TIME STEPS = ")) p.N = int(field(l, 24, 5));
            if (starts(l, "  NO. MOVES COMPLETED = ")) p.IMOV = int(field(l, 24, 5));
            if (starts(l, "   CHEM.TIME(DAYS)    = ")) p.days = field(l, 24, 12);
            if (l == " Solute   1") header = false, map = true;
        } else if (map) {
            for (std::size_t k = 0; k + 12 <= l.size(); k += 12) p.c.push_back(field(l, k, 12));
            map = int(p.c.size()) < nmx * nmy;
        } else if (!p.balance) {
            if (starts(l, "        MASS OUT BOUNDARIES    = ")) p.out_boundaries = field(l, 33, 12);
            if (starts(l, "        MASS BALANCE RESIDUAL  = ")) residual = true;
            if (residual && starts(l, "        ERROR  (AS PERCENT)    = ")) {
                p.err1 = field(l, 33, 12);
                p.balance = true;
                residual = false;
            }
        }
    }
    return out;
}

// Records a row of the verification table and prints the figure.
void report(const test::VerificationRow& row) {
    record_verification(row);
    std::printf("    %s: %s = %.3g (tolerance %.3g)\n", row.name.c_str(), row.metric.c_str(),
                row.measured, row.tolerance);
}

const char* const flux_inlet_reference =
    "flux-type inlet solution (Lindstrom et al. 1967; van Genuchten and Alves 1982)";

// ---------------------------------------------------------------------------
// The strip

// The strip of the one-dimensional cases, fed with C0 = 100 mg/L, observed at
// three wells along it.
Deck strip_deck() {
    Deck d = test::strip_deck(test::strip::C0);
    d.obs = {{22, 2}, {42, 2}, {62, 2}};
    return d;
}

// The errors of the method here are about 1 % of C0: particle sampling with
// four particles a cell and the mixing inflow cell, both of the order of the
// cell size (on 10 m cells they reach 3 %). The tolerance, 2 % of C0, leaves a
// factor of two; a fault in a source, dispersion or retardation term shifts the
// front by several cells, tens of percent.
constexpr double strip_tolerance = 0.02;

void check_strip(const Deck& d, const std::string& name, double R, double lambda) {
    const Results res = run_deck(d);
    ASSERT_EQ(res.status, 0);
    const double v = test::strip_velocity(), D = test::strip::beta * v, mu = lambda * R;

    // profiles at every print point once the front has travelled three cells
    // (before that no grid resolves it), from the inlet cell to 550 m
    const auto profiles = read_profiles(res.profile);
    ASSERT_GE(profiles.size(), 20u);
    double worst = 0;
    int compared = 0;
    for (const Profile& p : profiles) {
        if (p.days * day < 3 * test::strip::dx * R / v) continue;
        ASSERT_EQ(int(p.c.size()), test::strip::NX);
        for (int ii = 2; test::strip_x(ii) <= 550; ++ii, ++compared) {
            const double ref =
                test::strip::C0 * flux_inlet(test::strip_x(ii), p.days * day, v, D, R, mu);
            worst = std::max(worst, std::fabs(p.c[ii - 1] - ref));
            EXPECT_NEAR(p.c[ii - 1], ref, strip_tolerance * test::strip::C0)
                << "column " << ii << " at " << p.days << " days";
        }
    }
    EXPECT_GT(compared, 1000);
    report({name + ", profiles", "concentration profile along the strip (bioprof.out)",
            flux_inlet_reference,
            "max |C - Cref| / C0, columns 2 to 550 m, every print point once the front has "
            "travelled three cells",
            worst / test::strip::C0, strip_tolerance,
            "about 1 % of C0 from particle sampling and the mixing inflow cell, both of the "
            "order of the cell size"});

    // breakthrough at the observation wells, one record per move
    double worst_obs = 0;
    for (std::size_t k = 0; k < d.obs.size(); ++k) {
        const double x = test::strip_x(d.obs[k][0]);
        const auto records = read_records(res.obs[k]);
        EXPECT_GT(records.size(), 100u);
        for (const Record& r : records) {
            const double ref = test::strip::C0 * flux_inlet(x, r.days * day, v, D, R, mu);
            worst_obs = std::max(worst_obs, std::fabs(r.c - ref));
            EXPECT_NEAR(r.c, ref, strip_tolerance * test::strip::C0)
                << "well " << k + 1 << " at " << r.days << " days";
        }
    }
    report({name + ", breakthrough",
            "breakthrough at wells 100, 200 and 300 m downstream (bioobs*.out)",
            flux_inlet_reference, "max |C - Cref| / C0 over every record of the three wells",
            worst_obs / test::strip::C0, strip_tolerance, "as for the profiles"});

    // the chemical mass balance at every print point after the first ten moves
    double worst_mb = 0;
    int balances = 0;
    for (const PrintPoint& p : read_print_points(res.listing, test::strip::NX, 3)) {
        if (!p.balance || (p.N == 1 && p.IMOV < 10)) continue;
        ++balances;
        worst_mb = std::max(worst_mb, std::fabs(p.err1));
        EXPECT_LE(std::fabs(p.err1), 2.0) << "step " << p.N << " move " << p.IMOV;
    }
    EXPECT_GT(balances, 20);
    report({name + ", mass balance", "chemical mass-balance error of the listing",
            "conservation of mass", "max |ERROR (AS PERCENT)| after the first ten moves", worst_mb,
            2.0, "required of a run without wells"});
}

TEST(AnalyticalTransport, StripFollowsFluxInletSolution) {
    check_strip(strip_deck(), "strip", 1.0, 0.0);
}

TEST(AnalyticalTransport, StripWithSorptionAndDecay) {
    Deck d = strip_deck();
    // RF = 1 + RHOB * DK / POROS = 1 + 1.5 / 6 / 0.25 = 2; half-life 200 days
    const double thalf = 200 * day;
    d.sets[0].IREACT = 1;
    d.sets[0].reaction = {1.0 / 6.0, 1.5, thalf};
    check_strip(d, "strip with sorption and decay", 2.0, std::log(2.0) / thalf);
}

// ---------------------------------------------------------------------------
// Injection into uniform flow

// 80 x 41 active cells of 5 m, 10 m thick, porosity 0.25, T = 0.01 m2/s; the
// first and last active columns leak with 1/s towards source-bed heads 1.2 m
// apart, which holds a uniform flow of about 1 m/day along x. A well at column
// 22, row 22 (100 m downstream of the inlet column, in the middle row) injects
// 1.0E-6 m3/s at 10000 mg/L: under one percent of the flow through its row, so
// the flow stays uniform. Dispersivities 10 m and 3 m, 9 particles per node.
// 146 days of steady flow in four steps, printed every second step and every
// 40th move.
constexpr int plume_NX = 82, plume_NY = 43, plume_wx = 22, plume_wy = 22;
constexpr double plume_dx = 5, plume_T = 0.01, plume_thick = 10, plume_poros = 0.25;
constexpr double plume_leak = 1.0, plume_dH = 1.2, plume_Q = 1.0E-6, plume_C0 = 10000;
constexpr double plume_beta = 10, plume_dltrat = 0.3;

Deck plume_deck() {
    Deck d;
    d.NX = plume_NX;
    d.NY = plume_NY;
    d.NTIM = 4;
    d.NPNT = 2;
    d.NPNTMV = 40;
    d.NPMAX = 60000;
    d.NPTPND = 9;
    d.PINT = 0.4;
    d.TOL = 0.0001;
    d.ITMAX = 400;
    d.POROS = plume_poros;
    d.BETA = plume_beta;
    d.DLTRAT = plume_dltrat;
    d.XDEL = d.YDEL = plume_dx;
    d.CELDIS = 0.5;
    d.trans = DeckMap::constant(plume_T);
    d.thick = DeckMap::constant(plume_thick);
    DeckMap id{true, 1, std::vector<double>(plume_NX * plume_NY, 0.0)};
    DeckMap wt{true, 1, std::vector<double>(plume_NX * plume_NY, 100.0)};
    for (int j = 2; j < plume_NY; ++j) {
        id.value[(j - 1) * plume_NX + 1] = 1;
        id.value[(j - 1) * plume_NX + plume_NX - 2] = 2;
        wt.value[(j - 1) * plume_NX + 1] = 100 + plume_dH;
    }
    d.nodeid = id;
    d.wt = wt;
    d.codes = {{1, plume_leak, {0.0}}, {2, plume_leak, {0.0}}};
    d.wells = {{plume_wx, plume_wy, -plume_Q, {plume_C0}}};
    return d;
}

// Concentrations three and more cells from the well, where the plume exceeds 5 %
// of its peak over those cells, against Wilson-Miller at the ends of steps 2 and
// 4; the tolerance is relative to that peak. Measured: 6.6 % at 73 days and
// 4.5 % at 146 days, largest along the centre line just downstream of the well
// (3 to 4.5 % high). The injection well's own excess of dissolved mass (3.6 %
// falling to 1.8 % here) sits in the plume; the tolerance of 10 % of the peak
// still fails a wrong dispersion coefficient or a transverse term dropped (tens
// of percent).
TEST(AnalyticalTransport, InjectionFollowsWilsonMiller) {
    const Results res = run_deck(plume_deck());
    ASSERT_EQ(res.status, 0);
    const double area = plume_dx * plume_dx;
    const double resistance =
        2 / (plume_leak * area) + (plume_NX - 3) * plume_dx / (plume_T * plume_dx);
    const double nb = plume_thick * plume_poros;
    const double v = plume_dH / resistance / (plume_dx * nb);
    const double DL = plume_beta * v, DT = plume_beta * plume_dltrat * v;

    const auto points = read_print_points(res.listing, plume_NX, plume_NY);
    int compared = 0, balances = 0;
    double worst = 0, worst_mb = 0;
    for (std::size_t n = 0; n < points.size(); ++n) {
        const PrintPoint& p = points[n];
        ASSERT_EQ(int(p.c.size()), plume_NX * plume_NY);
        if (!p.balance) continue;
        const double t = p.days * day;

        // The printed error against the mass actually found in the map: what
        // was injected, less what left through the outflow column, less what is
        // dissolved now. The books and the cells must tell the same story.
        const double injected = plume_Q * plume_C0 * t;
        double dissolved = 0;
        for (double c : p.c) dissolved += c * nb * area;
        const double err = 100 * (injected + p.out_boundaries - dissolved) / injected;
        EXPECT_NEAR(p.err1, err, 0.05) << "at " << p.days << " days";
        ++balances;
        worst_mb = std::max(worst_mb, std::fabs(p.err1));
        EXPECT_LE(std::fabs(p.err1), 5.0) << "at " << p.days << " days";

        // the maps at the ends of steps 2 and 4 (73 and 146 days)
        const bool step_end = n + 1 == points.size() || points[n + 1].N != p.N;
        if (!step_end || p.N < 2) continue;
        // the reference is symmetric about the well's row: rows below it are
        // computed, rows above mirror them (the well's row is the middle one)
        double peak = 0;
        std::vector<double> ref(p.c.size(), -1.0);
        for (int j = plume_wy; j < plume_NY; ++j)
            for (int i = 2; i < plume_NX; ++i) {
                const double x = (i - plume_wx) * plume_dx, y = (j - plume_wy) * plume_dx;
                if (std::hypot(x, y) < 3 * plume_dx) continue;
                const double c = test::wilson_miller(x, y, t, v, DL, DT, plume_Q, plume_C0,
                                                     plume_thick, plume_poros);
                ref[std::size_t((j - 1) * plume_NX + (i - 1))] = c;
                ref[std::size_t((2 * plume_wy - j - 1) * plume_NX + (i - 1))] = c;
                peak = std::max(peak, c);
            }
        for (std::size_t k = 0; k < ref.size(); ++k) {
            if (ref[k] < 0.05 * peak) continue;
            ++compared;
            worst = std::max(worst, std::fabs(p.c[k] - ref[k]) / peak);
            EXPECT_NEAR(p.c[k], ref[k], 0.10 * peak)
                << "column " << k % plume_NX + 1 << " row " << k / plume_NX + 1 << " at " << p.days
                << " days";
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GE(balances, 5);
    report({"injection into uniform flow, concentrations",
            "two-dimensional plume of a small injection (listing maps)",
            "Wilson and Miller (1978) with the Hantush well function",
            "max |C - Cref| / peak of Cref, cells 3 and more from the well with Cref above 5 % "
            "of the peak, at 73 and 146 days",
            worst, 0.10,
            "the injection well's own excess of dissolved mass (1.8 to 3.6 %) and particle noise "
            "along the centre line downstream of the well"});
    report({"injection into uniform flow, mass balance",
            "chemical mass-balance error of the listing",
            "mass injected less mass left and mass dissolved in the map",
            "max |ERROR (AS PERCENT)| at every print point", worst_mb, 5.0,
            "the method's excess at an injection well; the error agrees with the map to 0.05 %"});
}

// ---------------------------------------------------------------------------
// Observation records under transient flow

// Sixty daily steps of transient flow in a still aquifer on a transport subgrid
// (columns 3 to 10, rows 2 to 4) holding 5 mg/L: one record per step, written
// out at step 50 (records 1 to 50) and at the last step (records 1 to 10, the
// steps 51 to 60). The second well lies outside the subgrid: its records are
// zero and the listing notes it at each write-out.
TEST(ObservationFiles, TransientRecordsAndWellOutsideSubgrid) {
    Deck d;
    d.NX = 12;
    d.NY = 5;
    d.subgrid = true;
    d.sub = {3, 2, 10, 4};
    d.NTIM = 60;
    d.S = 0.001;
    d.TINIT = 86400;
    d.TIMX = 1;
    d.PINT = 0.2; // 73 days: the period ends after NTIM steps
    d.NPMAX = 1000;
    d.obs = {{5, 3}, {11, 3}};
    d.conc = {DeckMap::constant(5)};
    const Results res = run_deck(d);
    ASSERT_EQ(res.status, 0);

    // (I3 F9.3 25E10.3): record number, time in days, the solute
    auto records = [](const char* value) {
        std::string s;
        char line[64];
        for (int N = 1; N <= 60; ++N) {
            std::snprintf(line, sizeof line, "%3d%9.3f %s\n", N <= 50 ? N : N - 50, double(N),
                          value);
            s += line;
        }
        return s;
    };
    const std::string heading =
        "  N  TIME (DAYS)  Solute Conc. (mg/L) C1 to Cnsol,  Biomass Conc. (mg/L) X1 to Xnpop\n";
    EXPECT_EQ(res.obs[0], "0OBS.WELL NO.    X    Y\n\n      1          5    3\n\n" + heading +
                              records("0.500E+01"));
    EXPECT_EQ(res.obs[1], "0OBS.WELL NO.    X    Y\n\n      2         11    3\n\n" + heading +
                              records("0.000E+00"));
    const std::string note = "    ** NOTE **  THIS OBS. WELL IS LOCATED OUTSIDE\n"
                             "                OF THE TRANSPORT SUBGRID\n";
    std::size_t notes = 0;
    for (std::size_t p = res.listing.find(note); p != std::string::npos;
         p = res.listing.find(note, p + 1))
        ++notes;
    EXPECT_EQ(notes, 2u);
}

} // namespace
} // namespace tarnix
