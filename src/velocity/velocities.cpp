// Groundwater velocities of a time step: the Darcy flow per unit width across
// every cell face from the new heads, the seepage velocity at the nodes (the mean
// of the two face flows over the effective aquifer volume THCK), the largest face
// velocities and the shortest time in which a source cell fills with entering
// water, which limit the particle moves. Between steps the node values are kept
// in flux form (velocity times THCK) for the particle mover; they are shown as
// velocities in the listing and in the velocity file biovel.out.
#include "velocity/velocity.hpp"

#include "records/layout.hpp"
#include "state/parallel.hpp"
#include "velocity/velocity_internal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnix {

namespace {

const Layout fmt_vx_title("('1' 'X VELOCITIES')");
const Layout fmt_vy_title("('1' 'Y VELOCITIES')");
const Layout fmt_at_nodes("(' ' 25X 'AT NODES' /)");
const Layout fmt_velocity_row("(' ' 1P 10E12.3)");
const Layout fmt_file_header("(2I4 2F10.1 2F10.7)");
const Layout fmt_file_row("(8F10.7)");

// The two trailing fields of a file header carry no information; they hold the
// smallest velocity the criteria recognise and print as zero.
constexpr double file_header_filler = 1.0E-10;

} // namespace

bool output_triggered(int V, int N, int NTIM, int ILAST) {
    if (V == 0) return false;
    if (V == -1) return N == 1;
    if (V == -2) return N == NTIM || ILAST == 1;
    return V > 0 && N % V == 0;
}

bool velocities_recomputed(const Model& m) {
    const auto& run = m.run;
    // steady heads change only in the first step of the run or of a redefined
    // period; a redefined period recomputes the velocities at every one of its steps
    return !(m.par.S == 0 && run.IRDEF == 0 && (run.KPER > 1 || run.N > 1));
}

void velocity_pass(Model& m, int KPSEL) {
    // reads HEAD, WT, THCK, TMRX, LEAK, REC, RECH, the grid and subgrid bounds, TIM(N),
    // RF, RF2MIN; writes QFX, QFY, VX, VY, VXMAX, VYMAX, TMV with their nodes, DXX..DYX
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& v = m.vel;
    const int NX = g.NX, NY = g.NY;

    // Darcy flow per unit width at the active nodes; no water crosses the edge of
    // the grid. An inactive node keeps the face flows it had.
    const int threads = threads_for(long(NX) * NY);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) {
            if (i <= g.NMX && j <= g.NMY) {
                v.DXX(i, j) = 0;
                v.DYY(i, j) = 0;
                v.DXY(i, j) = 0;
                v.DYX(i, j) = 0;
            }
            if (pg.THCK(i, j) == 0) continue;
            pg.QFX(i, j) = i < NX ? (pg.HEAD(i, j) - pg.HEAD(i + 1, j)) * pg.TMRX(i, j, 1) : 0.0;
            pg.QFY(i, j) = j < NY ? (pg.HEAD(i, j) - pg.HEAD(i, j + 1)) * pg.TMRX(i, j, 2) : 0.0;
        }
    }
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) {
            const double b = pg.THCK(i, j);
            if (b == 0) continue;
            const double qwest = i > 1 ? pg.QFX(i - 1, j) : 0.0;
            const double qnorth = j > 1 ? pg.QFY(i, j - 1) : 0.0;
            pg.VX(i, j) = (pg.QFX(i, j) + qwest) * 0.5 / b;
            pg.VY(i, j) = (pg.QFY(i, j) + qnorth) * 0.5 / b;
        }
    }

    // The limits only matter where particles travel: the subgrid and its rim. Of
    // equal values the node of the smallest column, then the smallest row, is kept.
    v.VXMAX = 1.0E-10;
    v.IXVX = v.IYVX = 0;
    v.VYMAX = 1.0E-10;
    v.IXVY = v.IYVY = 0;
    v.TMV = m.time.TIM(m.run.N) * 100000;
    v.IXTMV = v.IYTMV = 0;
    const auto larger = [](double c, double best, int i, int ibest) {
        return c > best || (c == best && i < ibest);
    };
    for (int j = std::max(1, g.IY1 - 1); j <= std::min(NY, g.IY2 + 1); ++j) {
        for (int i = std::max(1, g.IX1 - 1); i <= std::min(NX, g.IX2 + 1); ++i) {
            const double b = pg.THCK(i, j);
            if (b == 0) continue;

            // a face velocity takes the smaller non-zero effective volume of its two nodes
            const double bx = i < NX ? pg.THCK(i + 1, j) : 0.0;
            const double by = j < NY ? pg.THCK(i, j + 1) : 0.0;
            const double CX =
                (bx != 0 && bx < b) ? std::fabs(pg.QFX(i, j)) / bx : std::fabs(pg.QFX(i, j)) / b;
            const double CY =
                (by != 0 && by < b) ? std::fabs(pg.QFY(i, j)) / by : std::fabs(pg.QFY(i, j)) / b;
            if (larger(CX, v.VXMAX, i, v.IXVX)) {
                v.VXMAX = CX;
                v.IXVX = i;
                v.IYVX = j;
            }
            if (larger(CY, v.VYMAX, i, v.IXVY)) {
                v.VYMAX = CY;
                v.IXVY = i;
                v.IYVY = j;
            }

            // time in which the entering water alone would replace the pore water:
            // inflow per unit area of injection, leakage into the aquifer and
            // recharge, each only when it enters the cell
            const double QA = pg.REC(i, j) / g.AREA;
            const double QL = (pg.HEAD(i, j) - pg.WT(i, j)) * pg.LEAK(i, j);
            double SNK = 0;
            if (QA < 0) SNK = QA;
            if (QL < 0) SNK = SNK + QL;
            if (pg.RECH(i, j) < 0) SNK = SNK + pg.RECH(i, j);
            if (SNK < 0) {
                const double t = b / std::fabs(SNK);
                if (larger(v.TMV, t, i, v.IXTMV)) {
                    v.TMV = t;
                    v.IXTMV = i;
                    v.IYTMV = j;
                }
            }
        }
    }
    // a retarded solute needs proportionally longer to be displaced
    v.TMV = v.TMV * m.set.RF(KPSEL) * m.set.RF2MIN(KPSEL);
}

void to_velocity_form(Model& m) {
    // reads THCK; writes VX, VY of the interior active nodes
    auto& pg = m.pg;
    for (int j = 2; j <= m.grid.NY - 1; ++j) {
        for (int i = 2; i <= m.grid.NX - 1; ++i) {
            const double b = pg.THCK(i, j);
            if (b == 0) continue;
            pg.VX(i, j) = pg.VX(i, j) / b;
            pg.VY(i, j) = pg.VY(i, j) / b;
        }
    }
}

void to_flux_form(Model& m) {
    // reads THCK; writes VX, VY of the interior active nodes
    auto& pg = m.pg;
    for (int j = 2; j <= m.grid.NY - 1; ++j) {
        for (int i = 2; i <= m.grid.NX - 1; ++i) {
            const double b = pg.THCK(i, j);
            if (b == 0) continue;
            pg.VX(i, j) = pg.VX(i, j) * b;
            pg.VY(i, j) = pg.VY(i, j) * b;
        }
    }
}

void print_velocities(Model& m) {
    // reads VX, VY (velocity form); writes the listing
    auto& pg = m.pg;
    auto& out = m.io.listing;
    const int NX = m.grid.NX, NY = m.grid.NY;
    const int threads = threads_for(long(NX) * NY);
    write_fixed(out, fmt_vx_title, {});
    write_fixed(out, fmt_at_nodes, {});
    write_real_rows(out, fmt_velocity_row, NY, NX, threads,
                    [&](int r) { return &pg.VX(1, r + 1); });
    write_fixed(out, fmt_vy_title, {});
    write_fixed(out, fmt_at_nodes, {});
    write_real_rows(out, fmt_velocity_row, NY, NX, threads,
                    [&](int r) { return &pg.VY(1, r + 1); });
}

void write_velocity_file(Model& m) {
    // reads VX, VY (velocity form), the grid; writes biovel.out (opened at its first use)
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& io = m.io;
    // a file handed over already open (a test's capture) is kept
    if (!io.vel.is_open()) open_result_file(m, io.vel, "biovel.out");
    write_fixed(io.vel, fmt_file_header,
                {g.NX, g.NY, g.XDEL, g.YDEL, file_header_filler, file_header_filler});
    // each row of x velocities is followed by the same row of y velocities
    write_real_rows(
        io.vel, fmt_file_row, 2 * g.NY, g.NX, threads_for(2L * g.NX * g.NY),
        [&](int r) { return r % 2 == 0 ? &pg.VX(1, r / 2 + 1) : &pg.VY(1, r / 2 + 1); });
}

void VELDSP(Model& m, int KPSEL) {
    // reads the heads, maps, options and set KPSEL; writes the face flows, node values,
    // move control, dispersion coefficients, the listing and biovel.out
    auto& run = m.run;
    const bool recomputed = velocities_recomputed(m);
    if (recomputed) velocity_pass(m, KPSEL);

    // stored values are in flux form; they are shown as velocities
    bool velocity_form = recomputed;
    if (output_triggered(run.NPNTVL, run.N, run.NTIM, run.ILAST)) {
        if (!velocity_form) to_velocity_form(m);
        velocity_form = true;
        print_velocities(m);
    }
    if (output_triggered(run.NPNCHV, run.N, run.NTIM, run.ILAST)) {
        if (!velocity_form) to_velocity_form(m);
        velocity_form = true;
        write_velocity_file(m);
    }
    if (velocity_form) to_flux_form(m);

    if (recomputed) stability_and_dispersion(m, KPSEL);
    print_dispersion_coefficients(m);
}

} // namespace tarnix
