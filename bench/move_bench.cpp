// One particle move of full tables, next to a kernel that only streams the same
// particle arrays once (every coordinate and every concentration carried read and
// written back): the ratio of the two is the figure that holds across machines.
// And one cell update of every solute after such a move. The state is that of the
// full-capacity whole-run deck at its first move (bench_run.hpp); every iteration
// starts again from it.
#include "bench_run.hpp"

#include "chemistry/chemistry.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace tarnix::bench {
namespace {

// What one move changes, to be put back before the next iteration.
struct MoveState {
    std::unique_ptr<Particles> pt;
    std::unique_ptr<ParticleSets> set;
    std::unique_ptr<SoluteReal> SUMC;
    std::unique_ptr<SetInt> NPCELL, NPOLD;
    double SUMTCH;

    explicit MoveState(const Model& m)
        : pt(std::make_unique<Particles>(m.pt)), set(std::make_unique<ParticleSets>(m.set)),
          SUMC(std::make_unique<SoluteReal>(m.sg.SUMC)),
          NPCELL(std::make_unique<SetInt>(m.sg.NPCELL)),
          NPOLD(std::make_unique<SetInt>(m.sg.NPOLD)), SUMTCH(m.time.SUMTCH) {}
    void restore(Model& m) const {
        m.pt = *pt;
        m.set = *set;
        m.sg.SUMC = *SUMC;
        m.sg.NPCELL = *NPCELL;
        m.sg.NPOLD = *NPOLD;
        m.time.SUMTCH = SUMTCH;
    }
};

void set_counters(benchmark::State& state, long particles) {
    state.counters["particles"] = double(particles);
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(state.iterations()) * double(particles),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: particles per node, subgrid columns.
void BM_ParticleMove(benchmark::State& state) {
    auto run = prepare_full_capacity(int(state.range(0)), int(state.range(1)));
    Model& m = *run->model;
    const MoveState start(m);
    const long particles = particles_in_use(m);
    for (auto _ : state) {
        state.PauseTiming();
        start.restore(m);
        run->files.clear();
        state.ResumeTiming();
        for (int kp = 1; kp <= m.run.npset; ++kp) move_set(m, kp);
    }
    set_counters(state, particles);
}
BENCHMARK(BM_ParticleMove)
    ->Args({4, 210})
    ->Args({4, 105})
    ->Args({8, 105})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reads and writes back every coordinate and every concentration carried by every
// particle of every set once: the least a move can cost.
void stream_particles(Model& m, double f) {
    auto& pt = m.pt;
    for (int kp = 1; kp <= m.run.npset; ++kp) {
        const int nc = m.set.nconc(kp);
        for (int ip = 1; ip <= m.set.NPTM(kp); ++ip) {
            pt.PART(1, ip, kp) = pt.PART(1, ip, kp) * f;
            pt.PART(2, ip, kp) = pt.PART(2, ip, kp) * f;
            for (int ic = 1; ic <= nc; ++ic) pt.PCONC(ic, ip, kp) = pt.PCONC(ic, ip, kp) * f;
        }
    }
}

void BM_ParticleStream(benchmark::State& state) {
    auto run = prepare_full_capacity(int(state.range(0)), int(state.range(1)));
    Model& m = *run->model;
    const long particles = particles_in_use(m);
    volatile double one = 1.0; // keeps the compiler from dropping the stores
    for (auto _ : state) {
        stream_particles(m, one);
        benchmark::ClobberMemory();
    }
    set_counters(state, particles);
}
BENCHMARK(BM_ParticleStream)->Args({4, 210})->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the seepage velocity at every particle of every set, from the corner
// tables of the step: the one piece of arithmetic no move can do without, and so
// a floor under the move's cost.
double velocities_at_particles(const Model& m) {
    const auto& pt = m.pt;
    const auto& sw = m.sw;
    const auto& g = m.grid;
    double sum = 0.0;
    for (int kp = 1; kp <= m.run.npset; ++kp) {
        for (int ip = 1; ip <= m.set.NPTM(kp); ++ip) {
            const double x = pt.PART(1, ip, kp);
            if (x == 0.0) continue;
            const double y = std::fabs(pt.PART(2, ip, kp));
            const int IX = node_of(x), IY = node_of(y);
            const int ii = IX - g.IX1 + 1, jj = IY - g.IY1 + 1;
            if (ii < 1 || ii > g.NMX || jj < 1 || jj > g.NMY) continue;
            const int t = Sweeps::t_of(ii, jj);
            const double thck = sw.cell_thck[t];
            if (thck == 0.0) continue;
            const int q = 4 * t + (x > IX ? 1 : 0) + (y > IY ? 2 : 0);
            double vx, vy;
            blend_corners(x, y, sw.corners[q], thck, vx, vy);
            sum = sum + vx + vy;
        }
    }
    return sum;
}

void BM_ParticleVelocity(benchmark::State& state) {
    auto run = prepare_full_capacity(int(state.range(0)), int(state.range(1)));
    const Model& m = *run->model;
    for (auto _ : state) benchmark::DoNotOptimize(velocities_at_particles(m));
    set_counters(state, particles_in_use(m));
}
BENCHMARK(BM_ParticleVelocity)->Args({4, 210})->Unit(benchmark::kMillisecond)->UseRealTime();

// The cell update of every solute after one move of every set.
void BM_CellUpdate(benchmark::State& state) {
    auto run = prepare_full_capacity(4, NMXMAX);
    Model& m = *run->model;
    for (int kp = 1; kp <= m.run.npset; ++kp) move_set(m, kp);
    const auto pt = std::make_unique<Particles>(m.pt);
    const auto set = std::make_unique<ParticleSets>(m.set);
    const auto sg = std::make_unique<Subgrid>(m.sg);
    const auto mb = std::make_unique<MassBalance>(m.mb);
    for (auto _ : state) {
        state.PauseTiming();
        m.pt = *pt;
        m.set = *set;
        m.sg = *sg;
        m.mb = *mb;
        run->files.clear();
        state.ResumeTiming();
        for (int kp = 1; kp <= m.run.npset; ++kp) update_set_cells(m, kp);
    }
    const double values = double(m.grid.NMX) * m.grid.NMY * m.run.nsol;
    state.counters["ns_per_cell_solute"] =
        benchmark::Counter(double(state.iterations()) * values,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CellUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarnix::bench
