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

// One SIP iteration with parameter ALPHA: forward elimination in the row order s
// (+1 ascending, -1 descending), then back substitution in the opposite order,
// adding each node's head change to its head. Returns the largest absolute head
// change; *bad receives the magnitude of the first change that is not finite
// (and stays untouched when all are finite).
double sip_iteration(Model& m, double ALPHA, int s, bool* not_finite, double* bad) {
    const auto& g = m.grid;
    auto& pg = m.pg;
    auto& fl = m.flow;
    const int NX = g.NX;
    const int NY = g.NY;
    const double XDEL = g.XDEL;
    const double YDEL = g.YDEL;
    const double RDXY = g.RDXY;
    const double SDT = fl.SDT;
    const double RELAX = fl.RELAX;

    for (int jr = 2; jr <= NY - 1; ++jr) {
        const int j = (s > 0) ? jr : NY + 1 - jr;
        const int p = j - s; // the row eliminated just before
        for (int i = 2; i <= NX - 1; ++i) {
            if (pg.THCK(i, j) == 0) continue;
            const double D = pg.TMRX(i - 1, j, 1) / XDEL; // towards column i-1
            const double F = pg.TMRX(i, j, 1) / XDEL;     // towards column i+1
            const double B = pg.TMRX(i, j - 1, 2) / YDEL; // towards row j-1
            const double H = pg.TMRX(i, j, 2) / YDEL;     // towards row j+1
            const double CP = (s > 0) ? B : H;            // couples to row p
            const double CQ = (s > 0) ? H : B;            // couples to row q = j + s
            const double E = -B - D - F - H - SDT - pg.LEAK(i, j);
            const double RES = -D * pg.HEAD(i - 1, j) - F * pg.HEAD(i + 1, j) -
                               H * pg.HEAD(i, j + 1) - B * pg.HEAD(i, j - 1) - E * pg.HEAD(i, j) -
                               SDT * pg.HEADPR(i, j) - pg.LEAK(i, j) * pg.WT(i, j) + pg.RECH(i, j) +
                               RDXY * pg.REC(i, j);
            const double bb = CP * fl.SIPUE(i, p) / (ALPHA * fl.SIPUE(i, p) + 1);
            const double dd = D * fl.SIPUN(i - 1, j) / (ALPHA * fl.SIPUN(i - 1, j) + 1);
            const double a = CP - ALPHA * bb;
            const double c = D - ALPHA * dd;
            const double e = (bb + dd) * ALPHA + E - a * fl.SIPUN(i, p) - c * fl.SIPUE(i - 1, j);
            fl.SIPUE(i, j) = (F - ALPHA * bb) / e;
            fl.SIPUN(i, j) = (CQ - ALPHA * dd) / e;
            fl.SIPV(i, j) = (RELAX * RES - a * fl.SIPV(i, p) - c * fl.SIPV(i - 1, j)) / e;
        }
    }

    double BIG = 0;
    for (int jr = 2; jr <= NY - 1; ++jr) {
        const int j = (s > 0) ? NY + 1 - jr : jr;
        const int q = j + s; // the row substituted just before
        for (int i = NX - 1; i >= 2; --i) {
            if (pg.THCK(i, j) == 0) continue;
            const double dh = fl.SIPV(i, j) - fl.SIPUE(i, j) * fl.SIPDH(i + 1, j) -
                              fl.SIPUN(i, j) * fl.SIPDH(i, q);
            fl.SIPDH(i, j) = dh;
            if (std::fabs(dh) > BIG) BIG = std::fabs(dh);
            if (!std::isfinite(dh) && !*not_finite) {
                *not_finite = true;
                *bad = std::fabs(dh);
            }
            pg.HEAD(i, j) = pg.HEAD(i, j) + dh;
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
    for (;;) {
        stop_if_interrupted(m);
        fl.NITER = fl.NITER + 1;
        if (fl.NITER > run.ITMAX) stop_unsolved(m, Failure::IterationLimit);
        fl.DHMAX(fl.NITER + 1) = 0;
        const double ALPHA = fl.ITPAR(fl.NITER % run.NITP + 1);
        for (int j = 1; j <= NY; ++j) {
            for (int i = 1; i <= NX; ++i) {
                fl.SIPUE(i, j) = 0;
                fl.SIPUN(i, j) = 0;
                fl.SIPV(i, j) = 0;
                fl.SIPDH(i, j) = 0;
            }
        }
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
