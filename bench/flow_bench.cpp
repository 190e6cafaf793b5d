// One flow solution on the full 220 x 100 primary grid: a water-table aquifer
// (storage coefficient S) held by leakage along its outer active ring, with two
// pumping wells and one injection well, solved for a time step of one day. The
// iteration parameters of the method make the steady problem on a grid this
// size diverge (the head change shrinks for a few cycles, then grows); with the
// storage of a water-table aquifer the step converges: S = 0.05 in 31
// iterations, S = 0.01 in 231.
#include "flow/flow.hpp"
#include "state/model.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace tarnix {
namespace {

// Uniform transmissivity 0.01 L^2/s, cells of 10 x 10, thickness 10 at porosity
// 0.25, water table 100; the ring of nodes next to the border leaks to 100.
void setup_full_grid(Model& m, double S) {
    auto& g = m.grid;
    auto& pg = m.pg;
    g.NX = NXMAX;
    g.NY = NYMAX;
    g.XDEL = g.YDEL = 10;
    g.AREA = 100;
    g.RDX = g.RDY = 0.1;
    g.RDXY = 0.01;
    m.par.S = S;
    m.par.POROS = 0.25;
    m.par.ANFCTR = 1;
    m.par.TOL = 1e-4;
    m.run.NITP = 10;
    m.run.ITMAX = 499;
    m.run.KPER = 1;
    m.run.N = 1;
    m.time.TIM(1) = 86400;
    m.flow.RELAX = 1;
    const double T = 0.01;
    for (int j = 2; j <= g.NY - 1; ++j) {
        for (int i = 2; i <= g.NX - 1; ++i) {
            pg.TMRX(i, j, 1) = (i < g.NX - 1) ? T / g.XDEL : 0.0;
            pg.TMRX(i, j, 2) = (j < g.NY - 1) ? T / g.YDEL : 0.0;
            pg.THCK(i, j) = 10 * 0.25;
            pg.WT(i, j) = 100;
            if (i == 2 || i == g.NX - 1 || j == 2 || j == g.NY - 1) pg.LEAK(i, j) = 1e-3;
        }
    }
    pg.REC(60, 50) = 0.01;
    pg.REC(150, 40) = 0.005;
    pg.REC(110, 70) = -0.004;
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i)
            pg.HEAD(i, j) = pg.HEADPR(i, j) = pg.HEADIN(i, j) = pg.WT(i, j);
}

void BM_SipSolveFullGrid(benchmark::State& state) {
    auto model = make_model();
    Model& m = *model;
    const double S = double(state.range(0)) / 1000;
    setup_full_grid(m, S);
    m.io.listing.open("/dev/null", "/dev/null");
    // the heads and volumes every solve starts from
    auto start_head = std::make_unique<PrimaryReal>(m.pg.HEAD);
    auto start_thck = std::make_unique<PrimaryReal>(m.pg.THCK);
    long iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.pg.HEAD = *start_head;
        m.pg.THCK = *start_thck;
        m.run.N = 1;
        state.ResumeTiming();
        SIPFLO(m);
        iterations += m.flow.NITER;
    }
    m.io.listing.flush();
    const double nodes = double(NXMAX - 2) * (NYMAX - 2);
    state.counters["sip_iterations"] = double(iterations) / double(state.iterations());
    state.counters["ns_per_node_iteration"] = benchmark::Counter(
        double(iterations) * nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SipSolveFullGrid)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnix
