// Move control and dispersion of a time step. A particle may cross at most CELDIS
// of a cell per move, a source cell may not be flushed by its entering water
// within one move, and the explicit dispersion step must stay stable; the
// strictest of the three fixes the number of particle moves of the step and
// their length. The dispersion coefficients follow the classical tensor of
// longitudinal and transverse dispersivity (Scheidegger 1961) evaluated on the
// cell faces, times the effective thickness and divided by the grid factor.
#include "records/layout.hpp"
#include "records/stop.hpp"
#include "state/parallel.hpp"
#include "velocity/velocity_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace tarnix {

namespace {

const Layout fmt_stability_title("('1' 10X 'STABILITY CRITERIA --- M.O.C.' / /)");
const Layout fmt_fluid_velocities(
    "('0' 5X 'MAXIMUM FLUID VELOCITIES:  X-VEL = ' 1P E9.2 5X 'Y-VEL = ' 1P E9.2)");
const Layout fmt_solute_velocities(
    "('0' 5X 'MAXIMUM EFFECTIVE SOLUTE VELOCITIES:  X-VEL = ' 1P E9.2 5X 'Y-VEL = ' 1P E9.2)");
const Layout fmt_no_velocity("('0' 5X '*** WARNING ***  DECREASE CRITERIA IN E 230-260')");
const Layout fmt_tmv_timv("('0' ' TMV (MAX. INJ.) = ' G12.5 / '  TIMV (CELDIS)   = ' G12.5)");
const Layout fmt_ntimv("('0' ' TIMV = ' 1P E9.2 5X 'NTIMV = ' I5 5X 'NMOV = ' I5 /)");
const Layout fmt_tim("('   ' 'TIM (N)  = ' G12.5)");
const Layout fmt_timevelo("('   ' 'TIMEVELO = ' G12.5)");
const Layout fmt_timedisp("('   ' 'TIMEDISP = ' E12.5)");
const Layout fmt_ntimd("('0' ' TIMV = ' 1P E9.2 5X 'NTIMD = ' I5 5X 'NMOV = ' I5)");
const Layout
    fmt_one_move("('0' 10X '*TIME INCREMENT FOR SOLUTE TRANSPORT EQUALS TIME STEP FOR FLOW*')");
const Layout fmt_limit_beta("('0' 10X 'THE LIMITING STABILITY CRITERION IS BETA')");
const Layout
    fmt_limit_injection("('0' 10X 'THE LIMITING STABILITY CRITERION IS MAXIMUM INJECTION RATE')");
const Layout fmt_injection_cell("(' ' 15X 'MAX. INJECTION OCCURS AT CELL IX = ' I4 '  IY = ' I4)");
const Layout fmt_limit_celdis("('0' 10X 'THE LIMITING STABILITY CRITERION IS CELDIS')");
const Layout fmt_y_constraint("(' ' 4X 'MAX. Y-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (' I4 "
                              "',' I4 ') AND (' I4 ',' I4 ')')");
const Layout fmt_x_constraint("(' ' 4X 'MAX. X-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (' I4 "
                              "',' I4 ') AND (' I4 ',' I4 ')')");

const Layout fmt_coefficients_title(
    "('1' 'DISPERSION EQUATION COEFFICIENTS' 10X '=(D-IJ)*(B)*(POROS)/(GRID FACTOR)')");
const Layout fmt_xx_title("('0' 35X 'XX COEFFICIENT' /)");
const Layout fmt_yy_title("('0' 35X 'YY COEFFICIENT' /)");
const Layout fmt_xy_title("('0' 35X 'XY COEFFICIENT' /)");
const Layout fmt_yx_title("('0' 35X 'YX COEFFICIENT' /)");
const Layout fmt_coefficient_row("(' ' 1P 10E11.2)");

enum class Limit { Celdis, Injection, Dispersion };

// Faces whose flow is below this carry no dispersion (the direction is undefined).
constexpr double no_flow = 1.0E-20;

// Quotient by a zero denominator as IEEE division gives it: the dispersion limit
// of a subgrid without any positive coefficient is infinitely long.
double quotient_by_zero(double numerator) {
    const double inf = std::numeric_limits<double>::infinity();
    if (numerator > 0) return inf;
    if (numerator < 0) return -inf;
    return std::numeric_limits<double>::quiet_NaN();
}

double larger(double a, double b) {
    return a > b ? a : b;
}

} // namespace

int whole_moves(const Model& m, double quotient, const char* what) {
    // NMOV = quotient + 1 must stay below 2,147,483,647 moves
    if (quotient < 2147483646.0 && quotient > -2147483647.0) return int(quotient);
    char buf[200];
    if (std::isnan(quotient))
        std::snprintf(buf, sizeof buf, "TIM(N)/%s is not a number", what);
    else
        std::snprintf(buf, sizeof buf, "TIM(N)/%s = %.5E; at most 2147483646 moves can be made",
                      what, quotient);
    throw Stop(Status::Simulation,
               "time step " + std::to_string(m.run.N) + " of pumping period " +
                   std::to_string(m.run.KPER) +
                   ": the number of particle moves cannot be counted (" + buf + ")",
               /*to_listing=*/true);
}

void dispersion_coefficients(Model& m) {
    // reads QFX, QFY, THCK, BETA, DLTRAT, XDEL, YDEL, the subgrid bounds;
    // writes DXX, DYY, DXY, DYX (cleared beforehand by the velocity pass)
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& v = m.vel;
    const double BETA = m.par.BETA;
    const double DLTRAT = m.par.DLTRAT;
    const double XDEL = g.XDEL, YDEL = g.YDEL;
    const int IX1 = g.IX1, IY1 = g.IY1, IX2 = g.IX2, IY2 = g.IY2;
    const int I1 = std::max(2, IX1), J1 = std::max(2, IY1);

    // every face on its own. A cross term needs the concentrations of all four
    // corner cells of its face; at a subgrid reaching the last column or row of
    // the grid the corners beyond it are outside the aquifer
    const auto B = [&m](int i, int j) { return thck_at(m, i, j); };
    const int threads = threads_for(long(g.NMX) * g.NMY);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int j = J1; j <= IY2; ++j) {
        for (int i = I1; i <= IX2; ++i) {
            const int is = i - IX1 + 1, js = j - IY1 + 1;
            if (pg.THCK(i, j) != 0) {
                const double qx = pg.QFX(i, j);
                const double qy = pg.QFY(i, j);

                // face between columns i and i+1, the y flow interpolated onto it
                if (i + 1 <= IX2 && pg.THCK(i + 1, j) != 0) {
                    const double qyx =
                        (pg.QFY(i, j - 1) + pg.QFY(i + 1, j - 1) + qy + pg.QFY(i + 1, j)) * 0.25;
                    const double V = std::sqrt(qx * qx + qyx * qyx);
                    if (V >= no_flow) {
                        const double AL = BETA * V;
                        const double AT = BETA * DLTRAT * V;
                        v.DXX(is, js) =
                            (AT * (qyx * qyx) + AL * (qx * qx)) / ((V * V) * (XDEL * XDEL));
                        if (j - 1 >= IY1 && j + 1 <= IY2)
                            v.DXY(is, js) = (AL - AT) * qx * qyx / ((V * V) * 4 * XDEL * YDEL);
                    }
                }
                // face between rows j and j+1, the x flow interpolated onto it
                if (j + 1 <= IY2 && pg.THCK(i, j + 1) != 0) {
                    const double qxy =
                        (qx + pg.QFX(i - 1, j) + pg.QFX(i - 1, j + 1) + pg.QFX(i, j + 1)) * 0.25;
                    const double V = std::sqrt(qxy * qxy + qy * qy);
                    if (V >= no_flow) {
                        const double AL = BETA * V;
                        const double AT = BETA * DLTRAT * V;
                        v.DYY(is, js) =
                            (AT * (qxy * qxy) + AL * (qy * qy)) / ((V * V) * (YDEL * YDEL));
                        if (i - 1 >= IX1 && i + 1 <= IX2)
                            v.DYX(is, js) = (AL - AT) * qxy * qy / ((V * V) * 4 * XDEL * YDEL);
                    }
                }
            }
            if (B(i, j - 1) == 0 || B(i + 1, j - 1) == 0 || B(i, j + 1) == 0 ||
                B(i + 1, j + 1) == 0)
                v.DXY(is, js) = 0;
            if (B(i - 1, j) == 0 || B(i + 1, j) == 0 || B(i - 1, j + 1) == 0 ||
                B(i + 1, j + 1) == 0)
                v.DYX(is, js) = 0;
        }
    }
}

void stability_and_dispersion(Model& m, int KPSEL) {
    // reads VXMAX, VYMAX, TMV and their nodes, CELDIS, BETA, TIM(N), IREACT, RF, RF2MIN,
    // THCK; writes NMOV, TIMV, VXMAX, VYMAX (effective), DXX..DYX and the listing
    auto& v = m.vel;
    auto& g = m.grid;
    auto& set = m.set;
    auto& out = m.io.listing;
    const double TIM = m.time.TIM(m.run.N);
    double& TIMV = m.time.TIMV;
    int& NMOV = m.run.NMOV;
    const double R = set.RF(KPSEL) * set.RF2MIN(KPSEL);

    write_fixed(out, fmt_stability_title, {});
    write_fixed(out, fmt_fluid_velocities, {v.VXMAX, v.VYMAX});
    if (sorbs(set.IREACT(KPSEL))) {
        // sorbing solutes travel slower than the water
        v.VXMAX = v.VXMAX / R;
        v.VYMAX = v.VYMAX / R;
        write_fixed(out, fmt_solute_velocities, {v.VXMAX, v.VYMAX});
    }
    // a particle may travel at most CELDIS of a cell per move
    const double TX = m.par.CELDIS * g.XDEL / v.VXMAX;
    const double TY = m.par.CELDIS * g.YDEL / v.VYMAX;
    const bool YLIM = TY < TX;
    TIMV = TX > TY ? TY : TX;
    if (larger(v.VXMAX, v.VYMAX) <= 1.0E-10) write_fixed(out, fmt_no_velocity, {});
    write_fixed(out, fmt_tmv_timv, {v.TMV, TIMV});

    // a source cell must not be flushed by its entering water within one move
    Limit LIMIT = Limit::Celdis;
    if (v.TMV < TIMV) {
        TIMV = v.TMV;
        LIMIT = Limit::Injection;
    }

    // the count is the truncated quotient plus one, so every move is shorter than the limit
    const int NTIMV = whole_moves(m, TIM / TIMV, "TIMV");
    NMOV = NTIMV + 1;
    write_fixed(out, fmt_ntimv, {TIMV, NTIMV, NMOV});
    TIMV = TIM / NMOV;
    write_fixed(out, fmt_tim, {TIM});
    write_fixed(out, fmt_timevelo, {TIMV});

    if (m.par.BETA != 0) {
        dispersion_coefficients(m);

        // the explicit dispersion step is stable while a move lasts at most half the
        // inverse of the largest sum of face coefficients per unit effective volume
        // (longer for a retarded solute)
        // (a largest value, the same in any order: each thread searches the rows
        // whose coefficients it has just formed)
        double DMAX = 0;
        [[maybe_unused]] const int threads = threads_for(long(g.NMX) * g.NMY);
#pragma omp parallel num_threads(threads) if (threads > 1)
        {
            double dmax = 0;
#pragma omp for schedule(static) nowait
            for (int js = 1; js <= g.NMY; ++js) {
                for (int is = 1; is <= g.NMX; ++is) {
                    const int i = g.IX1 + is - 1, j = g.IY1 + js - 1;
                    const double b = m.pg.THCK(i, j);
                    if (!(b > 0)) continue;
                    const double XT =
                        is == 1 ? v.DXX(is, js) : larger(v.DXX(is, js), v.DXX(is - 1, js));
                    const double YT =
                        js == 1 ? v.DYY(is, js) : larger(v.DYY(is, js), v.DYY(is, js - 1));
                    if ((XT + YT) / b > dmax) dmax = (XT + YT) / b;
                }
            }
#pragma omp critical(tarnix_dispersion_limit)
            if (dmax > DMAX) DMAX = dmax;
        }
        const double numerator = set.RF(KPSEL) * 0.5 * set.RF2MIN(KPSEL);
        const double TIMEDISP = DMAX > 0 ? numerator / DMAX : quotient_by_zero(numerator);
        write_fixed(out, fmt_timedisp, {TIMEDISP});
        // without any positive coefficient dispersion sets no limit
        const int NTIMD = DMAX > 0 ? whole_moves(m, TIM / TIMEDISP, "TIMEDISP") : 0;
        if (NTIMD + 1 > NMOV) {
            NMOV = NTIMD + 1;
            TIMV = TIM / NMOV;
            LIMIT = Limit::Dispersion;
        }
        write_fixed(out, fmt_ntimd, {TIMV, NTIMD, NMOV});
    }

    if (NMOV == 1) {
        write_fixed(out, fmt_one_move, {});
    } else if (LIMIT == Limit::Dispersion) {
        write_fixed(out, fmt_limit_beta, {});
    } else if (LIMIT == Limit::Injection) {
        write_fixed(out, fmt_limit_injection, {});
        write_fixed(out, fmt_injection_cell, {v.IXTMV, v.IYTMV});
    } else {
        write_fixed(out, fmt_limit_celdis, {});
        if (YLIM)
            write_fixed(out, fmt_y_constraint, {v.IXVY, v.IYVY, v.IXVY, v.IYVY + 1});
        else
            write_fixed(out, fmt_x_constraint, {v.IXVX, v.IYVX, v.IXVX + 1, v.IYVX});
    }
}

void print_dispersion_coefficients(Model& m) {
    // reads NPNTD, N, DXX..DYX; writes the listing
    const int NPNTD = m.run.NPNTD;
    if (!(NPNTD == 2 || (NPNTD == 1 && m.run.N == 1))) return;
    auto& v = m.vel;
    auto& out = m.io.listing;
    const int NMX = m.grid.NMX, NMY = m.grid.NMY;
    write_fixed(out, fmt_coefficients_title, {});
    const Layout* const titles[4] = {&fmt_xx_title, &fmt_yy_title, &fmt_xy_title, &fmt_yx_title};
    const SubgridReal* const maps[4] = {&v.DXX, &v.DYY, &v.DXY, &v.DYX};
    const int threads = threads_for(long(NMX) * NMY);
    for (int k = 0; k < 4; ++k) {
        write_fixed(out, *titles[k], {});
        write_real_rows(out, fmt_coefficient_row, NMY, NMX, threads,
                        [&](int r) { return &(*maps[k])(1, r + 1); });
    }
}

} // namespace tarnix
