// Writing a full concentration map through the layout interpreter: the cost per
// value of the listing's largest blocks.
#include "records/layout.hpp"
#include "state/model.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace tarnix {
namespace {

const Layout fmt_map_row("(10E12.4)");

void BM_ConcentrationMap(benchmark::State& state) {
    auto m = make_model();
    const int nmx = NMXMAX, nmy = NMYMAX;
    for (int jj = 1; jj <= nmy; ++jj)
        for (int ii = 1; ii <= nmx; ++ii)
            m->sg.CONC(ii, jj, 1) = std::exp(-0.01 * ii) * (1.0 + 0.001 * jj);
    TextOut out;
    out.open("/dev/null", "/dev/null");
    for (auto _ : state) {
        for (int jj = 1; jj <= nmy; ++jj)
            write_fixed(out, fmt_map_row, {Out::reals(&m->sg.CONC(1, jj, 1), nmx)});
    }
    out.flush();
    state.SetItemsProcessed(state.iterations() * nmx * nmy);
    state.counters["ns_per_value"] =
        benchmark::Counter(double(state.iterations()) * nmx * nmy,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConcentrationMap)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnix
