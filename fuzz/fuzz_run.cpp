// Fuzz target for a whole short run: the deck is read, the particles generated and
// the first time step taken (flow, velocities, moves, cell update, output). The
// work per input is bounded so that a big but valid deck is not taken for a hang:
// one period of one step, at most 100 flow iterations, at most 20 particle moves.
#include "driver/driver.hpp"
#include "fuzz_model.hpp"
#include "records/stop.hpp"
#include "velocity/velocity.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarnix;

namespace {

void bounded_deck(Model& m) {
    simulator_operations().RDDECK(m);
    if (m.run.KPER <= 1) {
        if (m.run.NPMP > 1) m.run.NPMP = 1;
        if (m.run.NTIM > 1) m.run.NTIM = 1;
        if (m.run.ITMAX > 100) m.run.ITMAX = 100;
    }
}

void bounded_veldsp(Model& m, int kpsel) {
    VELDSP(m, kpsel);
    if (m.run.NMOV > 20) m.run.NMOV = 20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string sink;
    Model& m = fresh_model(sink, data, size);
    Operations ops = simulator_operations();
    ops.RDDECK = bounded_deck;
    ops.VELDSP = bounded_veldsp;
    try {
        m.io.profile.capture(&sink, "bioprof.out");
        m.io.head.capture(&sink, "biohead.out");
        m.drv.TSTART = 0;
        m.run.KPER = 0;
        ops.RDDECK(m);
        prepare_run(m, ops);
        run_periods(m, ops);
        ops.write_final_grids(m);
    } catch (const Stop&) {}
    flush_all(m);
    return 0;
}
