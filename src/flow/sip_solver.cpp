// Heads at the end of one time step. The aquifer equation of every active node,
//   sum over the four faces of C*(h_neighbour - h) - S/dt*(h - h_start)
//     + LEAK*(WT - h) = RECH + REC/AREA,
// fully implicit in time, is solved by the strongly implicit procedure: an
// approximate LU factorisation of the five-point matrix, modified by an
// iteration parameter that cycles through a geometric list, with the row order of
// the sweeps alternating from one iteration to the next. Afterwards the storage
// change is taken out of (or put into) the effective aquifer volume THCK and the
// step's water volumes are added to the cumulative budget. A steady problem is
// solved once per period that changes it; later steady steps keep their heads.
#include "flow/flow.hpp"
#include "flow/flow_kernels.hpp"

#include "records/layout.hpp"
#include "records/stop.hpp"

#include <cmath>
#include <string>

namespace tarnix {

namespace {

const Layout fmt_parameters("(1X 'BETA= ' F4.2 / 1X I3 ' ITERATION  PARAMETERS:' 6(/ 1X 6E15.6))");
const Layout fmt_zero_volume("(/ ' **** ERROR ****  EFFECTIVE AQUIFER VOLUME IS ZERO ' "
                             "'IN CELL ' I4 ' ,' I4 / /)");
const Layout fmt_step("('0' / / 3X 'N = ' I4)");
const Layout fmt_iterations("(1X 'NUMBER OF ITERATIONS= ' I3 / 1X 'MAXIMUM HEAD CHANGE FOR EACH "
                            "ITERATION:' 20(/ 1X 10F12.5))");
const Layout fmt_unchanged("(1X 'NUMBER OF ITERATIONS=   0  (HEADS UNCHANGED)')");
const Layout fmt_terminated("('0' 5X '*** EXECUTION TERMINATED -- MAX # ITERATIONS EXCEEDED' / "
                            "26X 'FINAL OUTPUT FOLLOWS:')");
const Layout fmt_head_changes("(1X 'MAXIMUM HEAD CHANGE FOR EACH ITERATION:' 20(/ 1X 10(F12.5)))");

// Why a solution was given up.
enum class Failure { IterationLimit, NotFinite };

// Final output of a step whose heads could not be found, then the end of the run:
// the heads as the last iteration left them, with the budget of the steps before.
[[noreturn]] void stop_unsolved(Model& m, Failure why) {
    auto& fl = m.flow;
    auto& out = m.io.listing;
    write_fixed(out, fmt_terminated, {});
    HEDOUT(m);
    write_fixed(out, fmt_head_changes, {Out::reals(&fl.DHMAX(1), fl.NITER)});
    const std::string where = " in pumping period " + std::to_string(m.run.KPER) + ", time step " +
                              std::to_string(m.run.N);
    if (why == Failure::IterationLimit)
        throw Stop(Status::Simulation, "the flow solution did not converge" + where + " (" +
                                           std::to_string(fl.NITER) +
                                           (fl.NITER == 1 ? " iteration" : " iterations") +
                                           ", ITMAX = " + std::to_string(m.run.ITMAX) + ")");
    throw Stop(Status::Simulation, "the flow equations are singular or diverging" + where +
                                       " (a head change of iteration " + std::to_string(fl.NITER) +
                                       " is not finite)");
}

// Two doubles handled as one vector; each lane is rounded as a scalar would be.
typedef double Pair __attribute__((vector_size(16)));

// The sweeps take this many rows at a time, each row one column behind the row
// before it: a node needs its neighbour in its own row and the one in the row
// before, both formed one column step earlier, so the processor works on the
// chains of divisions of several rows at once. Every node is formed from the same
// values, in the same operations, as in a sweep row after row.
constexpr int band_rows = 4;

// One SIP iteration with parameter ALPHA: forward elimination in the row order s
// (+1 ascending, -1 descending), then back substitution in the opposite order,
// adding each node's head change to its head. Returns the largest absolute head
// change; *bad receives the magnitude of the first change that is not finite
// (and stays untouched when all are finite). Reads the coupling coefficients
// SIPCX, SIPCY; the work arrays hold zeros wherever the sweeps do not write.
double sip_iteration(Model& m, double ALPHA, int s, bool* not_finite, double* bad) {
    const auto& g = m.grid;
    auto& pg = m.pg;
    auto& fl = m.flow;
    const int NX = g.NX;
    const int NY = g.NY;
    const double RDXY = g.RDXY;
    const double SDT = fl.SDT;
    const double RELAX = fl.RELAX;
    const int rows = NY - 2; // rows 2 .. NY-1
    const int cols = NX - 2; // columns 2 .. NX-1

    // node (i,j) of the forward elimination; p is the row eliminated just before
    const auto eliminate = [&](int i, int j, int p) {
        if (pg.THCK(i, j) == 0) return;
        const double D = fl.SIPCX(i - 1, j); // towards column i-1
        const double F = fl.SIPCX(i, j);     // towards column i+1
        const double B = fl.SIPCY(i, j - 1); // towards row j-1
        const double H = fl.SIPCY(i, j);     // towards row j+1
        const double CP = (s > 0) ? B : H;   // couples to row p
        const double CQ = (s > 0) ? H : B;   // couples to row q = j + s
        const double E = -B - D - F - H - SDT - pg.LEAK(i, j);
        const double RES = -D * pg.HEAD(i - 1, j) - F * pg.HEAD(i + 1, j) - H * pg.HEAD(i, j + 1) -
                           B * pg.HEAD(i, j - 1) - E * pg.HEAD(i, j) - SDT * pg.HEADPR(i, j) -
                           pg.LEAK(i, j) * pg.WT(i, j) + pg.RECH(i, j) + RDXY * pg.REC(i, j);
        const double UEP = fl.SIPUE(i, p);
        const double UNW = fl.SIPUN(i - 1, j);
        const Pair bd = Pair{CP * UEP, D * UNW} / Pair{ALPHA * UEP + 1, ALPHA * UNW + 1};
        const double bb = bd[0];
        const double dd = bd[1];
        const double a = CP - ALPHA * bb;
        const double c = D - ALPHA * dd;
        const double e = (bb + dd) * ALPHA + E - a * fl.SIPUN(i, p) - c * fl.SIPUE(i - 1, j);
        const Pair u = Pair{F - ALPHA * bb, CQ - ALPHA * dd} / Pair{e, e};
        fl.SIPUE(i, j) = u[0];
        fl.SIPUN(i, j) = u[1];
        fl.SIPV(i, j) = (RELAX * RES - a * fl.SIPV(i, p) - c * fl.SIPV(i - 1, j)) / e;
    };
    for (int r0 = 0; r0 < rows; r0 += band_rows) {
        for (int t = 0; t < cols + band_rows - 1; ++t) {
#pragma GCC unroll 8
            for (int k = 0; k < band_rows; ++k) {
                const int i = 2 + t - k;
                if (r0 + k >= rows || i < 2 || i > NX - 1) continue;
                const int j = (s > 0) ? 2 + r0 + k : NY - 1 - r0 - k;
                eliminate(i, j, j - s);
            }
        }
    }

    // back substitution, columns from NX-1 down to 2; q is the row substituted
    // just before
    double BIG = 0;
    bool finite = true;
    for (int r0 = 0; r0 < rows; r0 += band_rows) {
        for (int t = 0; t < cols + band_rows - 1; ++t) {
#pragma GCC unroll 8
            for (int k = 0; k < band_rows; ++k) {
                const int i = NX - 1 - t + k;
                if (r0 + k >= rows || i < 2 || i > NX - 1) continue;
                const int j = (s > 0) ? NY - 1 - r0 - k : 2 + r0 + k;
                if (pg.THCK(i, j) == 0) continue;
                const double dh = fl.SIPV(i, j) - fl.SIPUE(i, j) * fl.SIPDH(i + 1, j) -
                                  fl.SIPUN(i, j) * fl.SIPDH(i, j + s);
                fl.SIPDH(i, j) = dh;
                if (std::fabs(dh) > BIG) BIG = std::fabs(dh);
                finite = finite && std::isfinite(dh);
                pg.HEAD(i, j) = pg.HEAD(i, j) + dh;
            }
        }
    }
    if (finite) return BIG;
    // the first change that is not finite in the order of the substitution
    for (int jr = 2; jr <= NY - 1; ++jr) {
        const int j = (s > 0) ? NY + 1 - jr : jr;
        for (int i = NX - 1; i >= 2; --i) {
            if (pg.THCK(i, j) == 0 || std::isfinite(fl.SIPDH(i, j))) continue;
            *not_finite = true;
            *bad = std::fabs(fl.SIPDH(i, j));
            return BIG;
        }
    }
    return BIG;
}

// Iterates until no head changes by more than TOL; ends the run when ITMAX + 1
// iterations do not get there or a head change is not finite. Leaves NITER at
// the index of the last iteration (one less than their number).
void solve_heads(Model& m) {
    const auto& run = m.run;
    const auto& g = m.grid;
    auto& fl = m.flow;
    const int NX = g.NX;
    const int NY = g.NY;
    // Every iteration writes the work arrays at the same active nodes, each before
    // it is read, and reads them elsewhere only as zeros: clearing them once per
    // solution leaves them after every iteration as clearing them at its start would.
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) {
            fl.SIPUE(i, j) = 0;
            fl.SIPUN(i, j) = 0;
            fl.SIPV(i, j) = 0;
            fl.SIPDH(i, j) = 0;
            fl.SIPCX(i, j) = m.pg.TMRX(i, j, 1) / g.XDEL;
            fl.SIPCY(i, j) = m.pg.TMRX(i, j, 2) / g.YDEL;
        }
    }
    for (;;) {
        stop_if_interrupted(m);
        fl.NITER = fl.NITER + 1;
        if (fl.NITER > run.ITMAX) stop_unsolved(m, Failure::IterationLimit);
        fl.DHMAX(fl.NITER + 1) = 0;
        const double ALPHA = fl.ITPAR(fl.NITER % run.NITP + 1);
        fl.SDT = m.par.S / m.time.TIM(run.N);
        // odd iterations eliminate rows top to bottom, even ones (the first among
        // them) bottom to top
        const int s = (fl.NITER % 2 == 1) ? 1 : -1;
        bool not_finite = false;
        double bad = 0;
        const double BIG = sip_iteration(m, ALPHA, s, &not_finite, &bad);
        fl.DHMAX(fl.NITER + 1) = not_finite ? bad : BIG;
        if (not_finite) {
            fl.NITER = fl.NITER + 1; // the number of iterations made
            stop_unsolved(m, Failure::NotFinite);
        }
        if (!(BIG > m.par.TOL)) return;
    }
}

} // namespace

void SIPFLO(Model& m) {
    // reads the grid, S, NITP, ITMAX, TOL, N, KPER, IRDEF, TIM(N), TMRX, LEAK, WT,
    // RECH, REC; writes HEAD, HEADPR, THCK, the cumulative budget, the solver's
    // state and the listing
    const auto& run = m.run;
    const auto& g = m.grid;
    auto& pg = m.pg;
    auto& fl = m.flow;
    auto& out = m.io.listing;
    const int NX = g.NX;
    const int NY = g.NY;
    const double S = m.par.S;
    const double DT = m.time.TIM(run.N);

    double QPW = 0; // withdrawal rate of wells and diffuse discharge (>= 0)
    double QRI = 0; // rate of injection and diffuse recharge (<= 0)

    // Steady heads change only where the period's input may have changed them.
    const bool unchanged = S == 0 && (run.N > 1 || (run.KPER > 1 && run.IRDEF == 0));
    if (!unchanged) {
        fl.NITER = -1;
        for (int j = 1; j <= NY; ++j)
            for (int i = 1; i <= NX; ++i) pg.HEADPR(i, j) = pg.HEAD(i, j);
        if (run.KPER == 1) {
            sip_iteration_parameters(run.NITP, NX, NY, g.XDEL, g.YDEL, m.par.ANFCTR,
                                     fl.ITPAR.data());
            write_fixed(out, fmt_parameters,
                        {fl.RELAX, run.NITP, Out::reals(fl.ITPAR.data(), run.NITP)});
        }
        solve_heads(m);
    }

    // Storage change and the step's water volumes.
    const double AREA = g.AREA;
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) {
            if (pg.THCK(i, j) == 0) continue;
            if (!unchanged) {
                // the water released from storage leaves the pore volume
                pg.THCK(i, j) = pg.THCK(i, j) + S * (pg.HEAD(i, j) - pg.HEADPR(i, j));
                if (pg.THCK(i, j) <= 0) {
                    write_fixed(out, fmt_zero_volume, {i, j});
                    pg.THCK(i, j) = 0;
                }
            }
            add_well_and_diffuse(pg.REC(i, j), pg.RECH(i, j), AREA, QPW, QRI);
            if (pg.LEAK(i, j) != 0) {
                const double r = leakage_rate(AREA, pg.LEAK(i, j), pg.WT(i, j), pg.HEAD(i, j));
                if (r > 0)
                    fl.CUMLI = fl.CUMLI + r * DT;
                else
                    fl.CUMLO = fl.CUMLO + r * DT;
            }
        }
    }
    fl.CUMRI = fl.CUMRI + QRI * DT;
    fl.CUMPW = fl.CUMPW + QPW * DT;

    write_fixed(out, fmt_step, {run.N});
    if (unchanged) {
        write_fixed(out, fmt_unchanged, {});
        return;
    }
    fl.NITER = fl.NITER + 1; // now the number of iterations made
    write_fixed(out, fmt_iterations, {fl.NITER, Out::reals(&fl.DHMAX(1), fl.NITER)});
}

} // namespace tarnix
