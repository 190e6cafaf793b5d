// Head printout of the listing: the head map at full precision and rounded to
// whole numbers, the drawdown since the start of the run, and the water mass
// balance, cumulative (volumes since the start, from the flow solver) and as
// rates (from the wells, diffuse fluxes and leakage as they stand now). Positive
// well and diffuse rates remove water; leakage into the aquifer is
// AREA*LEAK*(WT - HEAD). Every sum is rebuilt per call; of the model state only the
// run's largest water error, which the summary at a terminal gives, is written.
#include "flow/flow.hpp"
#include "flow/flow_kernels.hpp"

#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "state/parallel.hpp"

#include <cmath>

namespace tarnix {

namespace {

const Layout fmt_head_title("('1' 'HEAD DISTRIBUTION - ROW')");
const Layout fmt_step_count("(1X 'NUMBER OF TIME STEPS = ' I5)");
const Layout fmt_time_seconds("(8X 'TIME(SECONDS) = ' E12.5)");
const Layout fmt_time_days("(8X 'TIME(DAYS)    = ' E12.5)");
const Layout fmt_time_years("(8X 'TIME(YEARS)   = ' E12.5)");
const Layout fmt_blank("(' ')");
const Layout fmt_head_row("(' ' 10F12.7)");
const Layout fmt_rounded_row("(' ' 30I4)");
const Layout fmt_drawdown_title("('1' 'DRAWDOWN')");
const Layout fmt_drawdown_row("('   ' 25I5)");

const Layout fmt_cum_title("('0' 2X 'CUMULATIVE MASS BALANCE -- (IN L**3) ' / /)");
const Layout fmt_recharge("(4X 'RECHARGE AND INJECTION     = ' E12.5)");
const Layout fmt_pumpage("(4X 'PUMPAGE AND E-T WITHDRAWAL = ' E12.5)");
const Layout fmt_net_pumpage("(4X 'CUMULATIVE  NET  PUMPAGE   = ' E12.5)");
const Layout fmt_storage("(4X 'WATER RELEASE FROM STORAGE = ' E12.5)");
const Layout fmt_leak_in("(4X 'LEAKAGE INTO AQUIFER       = ' E12.5)");
const Layout fmt_leak_out("(4X 'LEAKAGE OUT OF AQUIFER     = ' E12.5)");
const Layout fmt_net_leakage("(4X 'CUMULATIVE  NET  LEAKAGE   = ' E12.5)");
const Layout fmt_residual("('0' 7X 'MASS BALANCE RESIDUAL  = ' G12.5)");
const Layout fmt_error("(' ' 7X 'ERROR  (AS PERCENT)    = ' G12.5 /)");
const Layout fmt_rate_title("('0' 2X 'RATE MASS BALANCE -- (IN C.F.S.) ' / /)");
const Layout fmt_qnet("(4X 'NET LEAKAGE    (QNET)      = ' E12.5)");
const Layout fmt_tpum("(4X 'NET WITHDRAWAL   (TPUM)    = ' E12.5)");

// Step count and elapsed time above every head map.
void write_head_header(Model& m) {
    auto& out = m.io.listing;
    const double SUMT = m.time.SUMT;
    write_fixed(out, fmt_head_title, {});
    write_fixed(out, fmt_step_count, {m.run.N});
    write_fixed(out, fmt_time_seconds, {SUMT});
    write_fixed(out, fmt_time_days, {SUMT / seconds_per_day});
    write_fixed(out, fmt_time_years, {SUMT / seconds_per_year});
    write_fixed(out, fmt_blank, {});
}

} // namespace

void HEDOUT(Model& m) {
    // reads N, SUMT, the grid, S, HEAD, HEADIN, THCK, REC, RECH, LEAK, WT and the
    // cumulative volumes; writes the listing
    const auto& g = m.grid;
    const auto& pg = m.pg;
    const auto& fl = m.flow;
    auto& out = m.io.listing;
    const int NX = g.NX;
    const int NY = g.NY;

    write_head_header(m);
    write_real_rows(out, fmt_head_row, NY, NX, threads_for(long(NX) * NY),
                    [&](int r) { return &pg.HEAD(1, r + 1); });
    if (m.run.N == 0) return; // the initial heads only

    int row[NXMAX];
    write_head_header(m);
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) row[i - 1] = nearest_int(pg.HEAD(i, j));
        write_fixed(out, fmt_rounded_row, {Out::ints(row, NX)});
    }

    // Drawdown map; the rates and the storage release are summed over the
    // aquifer on the way.
    write_fixed(out, fmt_drawdown_title, {});
    const double AREA = g.AREA;
    const double S = m.par.S;
    double RRI = 0, RPW = 0, RLI = 0, RLO = 0, QNET = 0, STOR = 0;
    for (int j = 1; j <= NY; ++j) {
        for (int i = 1; i <= NX; ++i) {
            row[i - 1] = 0;
            if (pg.THCK(i, j) == 0.0) continue;
            add_well_and_diffuse(pg.REC(i, j), pg.RECH(i, j), AREA, RPW, RRI);
            if (pg.LEAK(i, j) != 0) {
                const double r = leakage_rate(AREA, pg.LEAK(i, j), pg.WT(i, j), pg.HEAD(i, j));
                if (r > 0)
                    RLI = RLI + r;
                else
                    RLO = RLO + r;
                QNET = QNET + r;
            }
            const double DD = pg.HEADIN(i, j) - pg.HEAD(i, j); // positive where the head fell
            row[i - 1] = nearest_int(DD);
            STOR = STOR + DD * AREA * S;
        }
        write_fixed(out, fmt_drawdown_row, {Out::ints(row, NX)});
    }

    // Water into the aquifer is storage release, recharge (CUMRI <= 0) and
    // leakage in; water out is pumpage and leakage out (CUMLO <= 0).
    const double TPUM = RRI + RPW;
    const double total_in = STOR - fl.CUMRI + fl.CUMLI;
    const double total_out = fl.CUMPW - fl.CUMLO;
    const double residual = total_in - total_out;
    const double mean = (total_in + total_out) * 0.5;
    const double error_percent = (mean != 0) ? residual * 100 / mean : 0.0;

    write_fixed(out, fmt_cum_title, {});
    write_fixed(out, fmt_recharge, {fl.CUMRI});
    write_fixed(out, fmt_pumpage, {fl.CUMPW});
    write_fixed(out, fmt_net_pumpage, {fl.CUMRI + fl.CUMPW});
    write_fixed(out, fmt_storage, {STOR});
    write_fixed(out, fmt_leak_in, {fl.CUMLI});
    write_fixed(out, fmt_leak_out, {fl.CUMLO});
    write_fixed(out, fmt_net_leakage, {fl.CUMLO + fl.CUMLI});
    write_fixed(out, fmt_residual, {residual});
    write_fixed(out, fmt_error, {error_percent});
    if (std::fabs(error_percent) > m.drv.water_error) m.drv.water_error = std::fabs(error_percent);
    write_fixed(out, fmt_rate_title, {});
    write_fixed(out, fmt_leak_in, {RLI});
    write_fixed(out, fmt_leak_out, {RLO});
    write_fixed(out, fmt_qnet, {QNET});
    write_fixed(out, fmt_recharge, {RRI});
    write_fixed(out, fmt_pumpage, {RPW});
    write_fixed(out, fmt_tpum, {TPUM});
}

} // namespace tarnix
