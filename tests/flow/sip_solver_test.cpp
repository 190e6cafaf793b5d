// The flow solver: iteration parameters, the solution against closed-form
// heads (linear strip, Thiem), steady steps that keep their heads, the storage
// update, the water budget and both ways a solution can fail. Expected listing
// lines are written out by hand from the layouts; reference values are computed
// here from the physics, not taken from the solver.
#include "flow_fixture.hpp"

#include "flow/flow.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnix {
namespace {

using test::flow_step;
using test::FlowProblem;
using test::make_leaky;
using test::setup_aquifer;
using test::split_lines;

// Lines of text from line `from` (0-based) on.
std::vector<std::string> lines_from(const std::string& text, std::size_t from) {
    auto all = split_lines(text);
    return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
}

// Index of the first line equal to `line`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == line) return int(k);
    return -1;
}

TEST(IterationParameters, GeometricListForSquareAndStretchedGrids) {
    // P is the larger of NX^2 (1 + R) and NY^2 (1 + 1/R), R = XDEL^2 ANFCTR / YDEL^2.
    const struct {
        int NITP, NX, NY;
        double XDEL, YDEL, ANFCTR;
        double P; // worked out by hand
    } cases[] = {
        {10, 5, 5, 10, 10, 1, 50},    // square: 2 max(NX^2, NY^2)
        {11, 5, 20, 100, 50, 1, 500}, // R = 4: PY = 400 * 1.25 wins over PX = 125
        {10, 12, 5, 10, 20, 2, 216},  // R = 0.5: PX = 144 * 1.5 wins over PY = 75
    };
    for (const auto& c : cases) {
        auto model = make_model();
        Model& m = *model;
        FlowProblem a;
        a.NITP = c.NITP;
        a.NX = c.NX;
        a.NY = c.NY;
        a.XDEL = c.XDEL;
        a.YDEL = c.YDEL;
        a.ANFCTR = c.ANFCTR;
        a.S = 1e-4; // at rest: one iteration without change
        setup_aquifer(m, a, nullptr);
        flow_step(m, 100);
        const auto& ITPAR = m.flow.ITPAR;
        const int M = c.NITP / 2;
        const double top = 1 - 10 * 4.9348022 / c.P; // the M-th parameter
        EXPECT_EQ(ITPAR(1), 0.0);
        EXPECT_NEAR(ITPAR(M), top, 1e-15) << c.NITP;
        for (int k = 0; k < M; ++k) {
            // 1 - ITPAR spreads geometrically from 1 down to 10 BMIN
            EXPECT_NEAR(ITPAR(k + 1), 1 - std::pow(1 - top, double(k) / (M - 1)), 1e-14);
            EXPECT_EQ(ITPAR(M + 1 + k), ITPAR(k + 1));
        }
        EXPECT_EQ(ITPAR(c.NITP), ITPAR(M));
    }
}

TEST(IterationParameters, PrintedBeforeTheSolutionOfEveryFirstPeriodStep) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NITP = 11;
    a.NX = 5;
    a.NY = 20;
    a.XDEL = 100;
    a.YDEL = 50;
    a.S = 1e-4;
    setup_aquifer(m, a, &listing);
    flow_step(m, 100);
    m.io.listing.flush();
    const std::vector<std::string> expected = {
        " BETA= 1.00",
        "  11 ITERATION  PARAMETERS:",
        "    0.000000E+00   0.439501E+00   0.685841E+00   0.823914E+00   0.901304E+00"
        "   0.000000E+00",
        "    0.439501E+00   0.685841E+00   0.823914E+00   0.901304E+00   0.901304E+00",
        "0",
        "",
        "   N =    1",
        " NUMBER OF ITERATIONS=   1",
        " MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
        "      0.00000",
    };
    EXPECT_EQ(split_lines(listing), expected);
    // a transient step of the first period prints them again; a later period does not
    const std::size_t after_first = split_lines(listing).size();
    flow_step(m, 100);
    m.io.listing.flush();
    EXPECT_EQ(lines_from(listing, after_first)[0], " BETA= 1.00");
    m.run.KPER = 2;
    m.run.N = 0;
    const std::size_t after_second = split_lines(listing).size();
    flow_step(m, 100);
    m.io.listing.flush();
    EXPECT_EQ(lines_from(listing, after_second)[0], "0");
}

// Stone's strongly implicit procedure written out on its own, in the textbook
// form of the factors (b = B/(1 + alpha e_s), c = D/(1 + alpha f_w), ...), with
// the five-point coefficients taken straight from a transmissivity map: the
// reference for the iteration history of the solver.
struct ReferenceSip {
    int NX, NY;
    std::vector<double> W, Ea, S_, N_, diag, rhs_fixed, sdt_h, h, hpr; // per node
    std::vector<bool> active;
    int at(int i, int j) const { return (i - 1) + (j - 1) * NX; }
};

// Head changes of each iteration until none exceeds TOL (heads updated in r.h).
std::vector<double> reference_solve(ReferenceSip& r, const std::vector<double>& itpar, int NITP,
                                    double TOL) {
    const int NX = r.NX, NY = r.NY;
    std::vector<double> history;
    const std::size_t n = r.h.size();
    for (int it = 0; it < 500; ++it) {
        const double alpha = itpar[it % NITP];
        const bool down = (it % 2 == 0); // rows eliminated bottom to top first
        std::vector<double> res(n, 0.0), e(n, 0.0), f(n, 0.0), v(n, 0.0), d(n, 0.0);
        for (int j = 2; j <= NY - 1; ++j)
            for (int i = 2; i <= NX - 1; ++i) {
                const int k = r.at(i, j);
                if (!r.active[k]) continue;
                res[k] = r.rhs_fixed[k] - r.sdt_h[k] * r.hpr[k] - r.diag[k] * r.h[k] -
                         r.W[k] * r.h[r.at(i - 1, j)] - r.Ea[k] * r.h[r.at(i + 1, j)] -
                         r.S_[k] * r.h[r.at(i, j - 1)] - r.N_[k] * r.h[r.at(i, j + 1)];
            }
        for (int jr = 2; jr <= NY - 1; ++jr) {
            const int j = down ? NY + 1 - jr : jr, jp = down ? j + 1 : j - 1;
            for (int i = 2; i <= NX - 1; ++i) {
                const int k = r.at(i, j), kp = r.at(i, jp), kw = r.at(i - 1, j);
                if (!r.active[k]) continue;
                const double Bp = down ? r.N_[k] : r.S_[k], Hq = down ? r.S_[k] : r.N_[k];
                const double b = Bp / (1 + alpha * e[kp]);
                const double c = r.W[k] / (1 + alpha * f[kw]);
                const double dk =
                    r.diag[k] + alpha * (b * e[kp] + c * f[kw]) - b * f[kp] - c * e[kw];
                e[k] = (r.Ea[k] - alpha * b * e[kp]) / dk;
                f[k] = (Hq - alpha * c * f[kw]) / dk;
                v[k] = (res[k] - b * v[kp] - c * v[kw]) / dk;
                d[k] = dk;
            }
        }
        std::vector<double> delta(n, 0.0);
        double big = 0;
        for (int jr = 2; jr <= NY - 1; ++jr) {
            const int j = down ? jr : NY + 1 - jr, jq = down ? j - 1 : j + 1;
            for (int i = NX - 1; i >= 2; --i) {
                const int k = r.at(i, j);
                if (!r.active[k]) continue;
                delta[k] = v[k] - e[k] * delta[r.at(i + 1, j)] - f[k] * delta[r.at(i, jq)];
                big = std::max(big, std::fabs(delta[k]));
            }
        }
        for (std::size_t k = 0; k < n; ++k) r.h[k] += delta[k];
        history.push_back(big);
        if (big <= TOL) break;
    }
    return history;
}

TEST(SipSolver, IterationHistoryFollowsTheAlternatingSweeps) {
    // a stretched grid with varying transmissivity, an inactive interior node, a
    // well, recharge, storage, two leaky columns and a weakly leaky node, solved
    // tightly enough for the list of ten parameters to cycle
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NX = 24;
    a.NY = 14;
    a.XDEL = 10;
    a.YDEL = 15;
    a.ANFCTR = 0.8;
    a.S = 1e-3;
    a.WT = 50;
    a.TOL = 1e-8;
    a.T = [](int i, int j) { return (i == 7 && j == 6) ? 0.0 : 0.01 * (1 + 0.3 * i + 0.2 * j); };
    setup_aquifer(m, a, nullptr);
    for (int j = 2; j <= a.NY - 1; ++j) {
        make_leaky(m, 2, j, 1e-4, 55 - 0.5 * j);
        make_leaky(m, a.NX - 1, j, 1e-3, 45);
    }
    make_leaky(m, 16, 4, 2e-6, 48);
    m.pg.REC(12, 8) = 0.02;
    m.pg.RECH(18, 11) = -3e-6;

    ReferenceSip r;
    r.NX = a.NX;
    r.NY = a.NY;
    const std::size_t n = std::size_t(a.NX) * a.NY;
    for (auto* v : {&r.W, &r.Ea, &r.S_, &r.N_, &r.diag, &r.rhs_fixed, &r.sdt_h, &r.h, &r.hpr})
        v->assign(n, 0.0);
    r.active.assign(n, false);
    auto T = [&](int i, int j) {
        return (i <= 1 || i >= a.NX || j <= 1 || j >= a.NY) ? 0.0 : a.T(i, j);
    };
    auto harmonic = [](double t1, double t2) {
        return t1 + t2 > 0 ? 2 * t1 * t2 / (t1 + t2) : 0.0;
    };
    for (int j = 1; j <= a.NY; ++j)
        for (int i = 1; i <= a.NX; ++i) r.h[r.at(i, j)] = m.pg.HEAD(i, j);
    for (int j = 2; j <= a.NY - 1; ++j)
        for (int i = 2; i <= a.NX - 1; ++i) {
            const int k = r.at(i, j);
            if (T(i, j) == 0) continue;
            r.active[k] = true;
            const double dx2 = a.XDEL * a.XDEL, dy2 = a.YDEL * a.YDEL;
            r.W[k] = harmonic(T(i, j), T(i - 1, j)) / dx2;
            r.Ea[k] = harmonic(T(i, j), T(i + 1, j)) / dx2;
            r.S_[k] = a.ANFCTR * harmonic(T(i, j), T(i, j - 1)) / dy2;
            r.N_[k] = a.ANFCTR * harmonic(T(i, j), T(i, j + 1)) / dy2;
            r.rhs_fixed[k] = m.pg.RECH(i, j) + m.pg.REC(i, j) / (a.XDEL * a.YDEL) -
                             m.pg.LEAK(i, j) * m.pg.WT(i, j);
        }

    for (double dt : {500.0, 2000.0}) {
        for (std::size_t k = 0; k < n; ++k) {
            r.hpr[k] = r.h[k];
            if (!r.active[k]) continue;
            r.sdt_h[k] = a.S / dt;
            const int i = int(k % a.NX) + 1, j = int(k / a.NX) + 1;
            r.diag[k] = -(r.W[k] + r.Ea[k] + r.S_[k] + r.N_[k] + a.S / dt + m.pg.LEAK(i, j));
        }
        flow_step(m, dt);
        std::vector<double> itpar(m.flow.ITPAR.data(), m.flow.ITPAR.data() + a.NITP);
        const auto ref = reference_solve(r, itpar, a.NITP, a.TOL);
        ASSERT_GT(ref.size(), std::size_t(a.NITP)) << "the parameters should cycle";
        ASSERT_EQ(m.flow.NITER, int(ref.size()));
        for (std::size_t k = 0; k < ref.size(); ++k)
            EXPECT_NEAR(m.flow.DHMAX(int(k) + 1), ref[k], 1e-9 * ref[0] + 1e-12) << k;
        for (int j = 1; j <= a.NY; ++j)
            for (int i = 1; i <= a.NX; ++i)
                EXPECT_NEAR(m.pg.HEAD(i, j), r.h[r.at(i, j)], 1e-9) << i << "," << j;
    }
}

// Three active nodes in one row: leaky nodes at both ends (LEAK 1e-4, WT 10) and a
// well of 0.006 in the middle. With coupling C = T/XDEL^2 = 1e-4 the balance of
// the nodes gives h2 = h4 = (h3 + 10)/2 and h2 + h4 - 2 h3 = 0.006/(AREA C), so
// h3 = 9.4 and h2 = h4 = 9.7. A single row makes the plain factorisation of the
// first iteration exact.
void setup_row_of_three(Model& m, std::string* listing, double TOL, int ITMAX) {
    FlowProblem a;
    a.NX = 5;
    a.NY = 3;
    a.WT = 10;
    a.TOL = TOL;
    a.ITMAX = ITMAX;
    setup_aquifer(m, a, listing);
    make_leaky(m, 2, 2, 1e-4, 10);
    make_leaky(m, 4, 2, 1e-4, 10);
    m.pg.REC(3, 2) = 0.006;
}

TEST(SipSolver, RowOfThreeConvergesInOneOrTwoIterations) {
    const struct {
        double TOL;
        int ITMAX;
        int iterations;
        const char* changes;
    } cases[] = {
        {1.0, 0, 1, "     0.60000"},              // ITMAX = 0 still allows one iteration
        {1e-6, 5, 2, "     0.60000     0.00000"}, // the second finds nothing left to change
    };
    for (const auto& c : cases) {
        std::string listing;
        auto model = make_model();
        Model& m = *model;
        setup_row_of_three(m, &listing, c.TOL, c.ITMAX);
        flow_step(m, 86400);
        m.io.listing.flush();
        EXPECT_EQ(m.flow.NITER, c.iterations);
        EXPECT_NEAR(m.pg.HEAD(2, 2), 9.7, 1e-12);
        EXPECT_NEAR(m.pg.HEAD(3, 2), 9.4, 1e-12);
        EXPECT_NEAR(m.pg.HEAD(4, 2), 9.7, 1e-12);
        const std::vector<std::string> tail = {
            "0",
            "",
            "   N =    1",
            std::string(" NUMBER OF ITERATIONS=   ") + char('0' + c.iterations),
            " MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
            std::string(" ") + c.changes,
        };
        EXPECT_EQ(lines_from(listing, 4), tail);
        // the leakage in at both ends equals the well's withdrawal
        EXPECT_NEAR(m.flow.CUMLI, 2 * 100 * 1e-4 * 0.3 * 86400, 1e-9);
        EXPECT_EQ(m.flow.CUMLO, 0.0);
        EXPECT_DOUBLE_EQ(m.flow.CUMPW, 0.006 * 86400);
        EXPECT_EQ(m.flow.CUMRI, 0.0);
    }
}

TEST(SipSolver, SteadyHeadsKeptInLaterStepsAndResolvedWhenAPeriodRedefines) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    setup_row_of_three(m, &listing, 1e-9, 50);
    flow_step(m, 1000);
    const double withdrawn = 0.006 * 1000;
    const double leaked_in = 2 * 100 * 1e-4 * 0.3 * 1000;

    // later steps of the period: heads, HEADPR and THCK stay, the budget grows
    m.pg.HEADPR(3, 2) = -1; // a solved step would overwrite it
    m.io.listing.flush();
    std::size_t mark = split_lines(listing).size();
    flow_step(m, 3000);
    m.io.listing.flush();
    const std::vector<std::string> unchanged = {"0", "", "   N =    2",
                                                " NUMBER OF ITERATIONS=   0  (HEADS UNCHANGED)"};
    EXPECT_EQ(lines_from(listing, mark), unchanged);
    EXPECT_EQ(m.pg.HEADPR(3, 2), -1);
    EXPECT_NEAR(m.pg.HEAD(3, 2), 9.4, 1e-9);
    EXPECT_NEAR(m.flow.CUMPW, withdrawn * 4, 1e-9);
    EXPECT_NEAR(m.flow.CUMLI, leaked_in * 4, 1e-6);
    m.pg.HEADPR(3, 2) = 9.4;

    // a later period without redefinition keeps them too
    m.run.KPER = 2;
    m.run.N = 0;
    m.run.IRDEF = 0;
    mark = split_lines(listing).size();
    flow_step(m, 1000);
    m.io.listing.flush();
    EXPECT_EQ(lines_from(listing, mark)[3], unchanged[3]);

    // a redefining period solves its first step again with the stored parameters:
    // doubling the well doubles the drawdown (h3 = 8.8, h2 = h4 = 9.4)
    m.run.KPER = 3;
    m.run.N = 0;
    m.run.IRDEF = 1;
    m.pg.REC(3, 2) = 0.012;
    mark = split_lines(listing).size();
    flow_step(m, 1000);
    m.io.listing.flush();
    auto solved = lines_from(listing, mark);
    ASSERT_GE(solved.size(), 4u);
    EXPECT_EQ(solved[0], "0"); // no parameter printout outside the first period
    EXPECT_EQ(solved[2], "   N =    1");
    EXPECT_NE(solved[3], unchanged[3]);
    EXPECT_NEAR(m.pg.HEAD(3, 2), 8.8, 1e-8);
    EXPECT_NEAR(m.pg.HEAD(2, 2), 9.4, 1e-8);
    // its second step keeps them
    mark = split_lines(listing).size();
    flow_step(m, 1000);
    m.io.listing.flush();
    EXPECT_EQ(lines_from(listing, mark)[3], unchanged[3]);
}

// Steady flow along a strip of four active rows, held at both ends by strongly
// leaky columns at 100 and 90. Between the end columns the head is exactly
// linear; the leakance costs each end a small loss q/LEAK. With coupling
// C = T/XDEL^2, n intervals between the end columns and drop Delta between them,
// LEAK (100 - h_2) = C Delta / n = LEAK (h_end - 90).
TEST(SipSolver, StripBetweenLeakyEndsGivesTheStraightLine) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NX = 20;
    a.NY = 6;
    a.WT = 95;
    a.TOL = 1e-6;
    setup_aquifer(m, a, &listing);
    const double L = 1e-2;
    for (int j = 2; j <= 5; ++j) {
        make_leaky(m, 2, j, L, 100);
        make_leaky(m, 19, j, L, 90);
    }
    const double dt = 1e6;
    flow_step(m, dt);
    HEDOUT(m);
    m.io.listing.flush();

    const double C = 0.01 / (10.0 * 10.0);
    const int n = 17;
    const double Delta = L * 10 / (2 * C / n + L);
    const double h2 = 100 - C * Delta / (n * L);
    // The iteration stops once no change exceeds TOL; what it leaves undone is a
    // few TOL at this convergence rate. 2e-5 (20 TOL) is far below the 10 m drop
    // and the 1.1e-3 leakance loss, so both are checked.
    for (int j = 2; j <= 5; ++j) {
        for (int i = 2; i <= 19; ++i) {
            const double exact = h2 - Delta * (i - 2) / n;
            EXPECT_NEAR(m.pg.HEAD(i, j), exact, 2e-5) << i << "," << j;
            const double line = 100 - 10.0 * (i - 2) / n;
            EXPECT_NEAR(m.pg.HEAD(i, j), line, 100 - h2 + 2e-5);
        }
    }
    // Budget: the Darcy flow through the strip, T * Delta / (n XDEL) per unit width
    // over four rows of width YDEL, enters at one end and leaves at the other.
    const double Q = 0.01 * Delta / (n * 10.0) * 10.0 * 4;
    EXPECT_NEAR(m.flow.CUMLI, Q * dt, 1e-4 * Q * dt);
    EXPECT_NEAR(m.flow.CUMLO, -Q * dt, 1e-4 * Q * dt);
    EXPECT_EQ(m.flow.CUMPW, 0.0);
    EXPECT_EQ(m.flow.CUMRI, 0.0);
    EXPECT_LT(std::fabs(test::value_after(listing, "ERROR  (AS PERCENT)    =")), 0.1);
}

// Steady radial flow to a well in the middle of a square aquifer whose outer
// active ring is held at head 0 by strong leakage. Between two radii r1 < r2 the
// drawdown difference is Thiem's Q/(2 pi T) ln(r2/r1). The five-point grid bends
// the field near the well by a term falling off like (XDEL/r)^2 (about 0.3 % of
// the difference at r1 = 5 cells) and the square edge, 40 cells away, adds a term
// growing like (r/a)^4 (below 0.5 % at r2 = 10 cells); 1 % covers both.
TEST(SipSolver, RadialFlowToAWellMatchesThiem) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NX = a.NY = 83;
    a.WT = 0;
    a.TOL = 1e-7;
    a.ITMAX = 300;
    setup_aquifer(m, a, &listing);
    for (int k = 2; k <= 82; ++k) {
        make_leaky(m, 2, k, 1.0, 0);
        make_leaky(m, 82, k, 1.0, 0);
        make_leaky(m, k, 2, 1.0, 0);
        make_leaky(m, k, 82, 1.0, 0);
    }
    const int c = 42;
    const double Q = 0.01, T = 0.01, dt = 86400;
    m.pg.REC(c, c) = Q;
    flow_step(m, dt);
    HEDOUT(m);
    m.io.listing.flush();
    for (int dir = 0; dir < 4; ++dir) {
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        auto drawdown = [&](int r) { return -m.pg.HEAD(c + r * di[dir], c + r * dj[dir]); };
        const double thiem = Q / (2 * M_PI * T) * std::log(10.0 / 5.0);
        EXPECT_NEAR(drawdown(5) - drawdown(10), thiem, 0.01 * thiem) << dir;
    }
    // everything the well takes comes in through the ring
    EXPECT_NEAR(m.flow.CUMLI, Q * dt, 1e-4 * Q * dt);
    EXPECT_DOUBLE_EQ(m.flow.CUMPW, Q * dt);
    EXPECT_LT(std::fabs(test::value_after(listing, "ERROR  (AS PERCENT)    =")), 0.1);
}

TEST(SipSolver, StorageDrainedBelowZeroEmptiesTheCellAndTheRunGoesOn) {
    // A strong well in the middle of the row of three, with storage: its cell loses
    // S * 20 m of a 2.5 m effective volume; the strongly leaky ends hardly move.
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NX = 5;
    a.NY = 3;
    a.WT = 10;
    a.S = 0.2;
    a.TOL = 1e-9;
    setup_aquifer(m, a, &listing);
    make_leaky(m, 2, 2, 1.0, 10);
    make_leaky(m, 4, 2, 1.0, 10);
    m.pg.REC(3, 2) = 0.4;
    const double dt = 1e5;
    flow_step(m, dt);
    m.io.listing.flush();
    EXPECT_LT(m.pg.HEAD(3, 2), 10 - 2.5 / 0.2);
    EXPECT_EQ(m.pg.THCK(3, 2), 0.0);
    EXPECT_GT(m.pg.THCK(2, 2), 2.4);
    EXPECT_GT(m.pg.THCK(4, 2), 2.4);
    auto lines = split_lines(listing);
    const int at =
        find_line(lines, " **** ERROR ****  EFFECTIVE AQUIFER VOLUME IS ZERO IN CELL    3 ,   2");
    ASSERT_GT(at, 0);
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at + 1], "");
    EXPECT_EQ(lines[at + 2], "");
    EXPECT_EQ(lines[at + 3], "0");
    EXPECT_EQ(lines[at + 5], "   N =    1");
    // only the one cell, and its well still counts in this step's budget
    EXPECT_EQ(listing.find("EFFECTIVE AQUIFER VOLUME IS ZERO", listing.find("IS ZERO") + 1),
              std::string::npos);
    EXPECT_DOUBLE_EQ(m.flow.CUMPW, 0.4 * dt);
}

// The listing of a solution given up after one iteration on the row of three:
// the termination lines, the whole head printout of the unfinished heads with the
// budget of no completed step, and the head change of the one iteration.
TEST(SipSolver, IterationLimitPrintsTheFinalOutputAndStops) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    setup_row_of_three(m, &listing, 0.5, 0);
    try {
        flow_step(m, 86400);
        FAIL() << "no stop";
    } catch (const Stop& stop) {
        EXPECT_EQ(stop.status, Status::Simulation);
        EXPECT_FALSE(stop.to_listing);
        const std::string msg = stop.what();
        EXPECT_NE(msg.find("did not converge in pumping period 1, time step 1"), std::string::npos)
            << msg;
    }
    m.io.listing.flush();
    EXPECT_EQ(m.flow.CUMPW, 0.0); // the budget of the step was not taken
    EXPECT_EQ(m.pg.THCK(3, 2), 2.5);

    const std::vector<std::string> header = {
        "1HEAD DISTRIBUTION - ROW",
        " NUMBER OF TIME STEPS =     1",
        "        TIME(SECONDS) =  0.86400E+05",
        "        TIME(DAYS)    =  0.10000E+01",
        "        TIME(YEARS)   =  0.27379E-02",
        " ",
    };
    const std::vector<std::string> expected = test::row_of_three_final_output(header);
    EXPECT_EQ(lines_from(listing, 4), expected);
}

TEST(SipSolver, HeadChangeThatIsNotFiniteStopsAsSingular) {
    // one active node with no face, no leakage and no storage, and a well:
    // its equation has no coefficient at all
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    FlowProblem a;
    a.NX = a.NY = 3;
    a.WT = 10;
    setup_aquifer(m, a, &listing);
    m.pg.REC(2, 2) = 0.01;
    try {
        flow_step(m, 100);
        FAIL() << "no stop";
    } catch (const Stop& stop) {
        EXPECT_EQ(stop.status, Status::Simulation);
        const std::string msg = stop.what();
        EXPECT_NE(msg.find("singular or diverging in pumping period 1, time step 1"),
                  std::string::npos)
            << msg;
    }
    m.io.listing.flush();
    auto lines = split_lines(listing);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[4], "0     *** EXECUTION TERMINATED -- MAX # ITERATIONS EXCEEDED");
    // four parameter lines, two termination lines, the six-line header, then the maps
    ASSERT_GE(lines.size(), 27u);
    // the pivot 0 makes the node's factors 0/0: its head becomes NaN, which the
    // integer fields of the rounded and drawdown maps cannot show
    EXPECT_EQ(lines[13], "    0.0000000         NaN   0.0000000");
    EXPECT_EQ(lines[22], "    0****   0");
    EXPECT_EQ(lines[26], "       0*****    0");
    EXPECT_EQ(lines[lines.size() - 2], " MAXIMUM HEAD CHANGE FOR EACH ITERATION:");
    EXPECT_EQ(lines.back(), "          NaN");
}

} // namespace
} // namespace tarnix
