// Whole runs of small decks through the driver: the number of particles in
// uniform flow through a subgrid, and its growth at an injection well.
#include "driver/driver.hpp"
#include "driver/particle_moves.hpp"
#include "support/deck_builder.hpp"
#include "support/test_support.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"
#include "transport/transport_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarnix {
namespace {

test::DeckMap map_of(int NX, int NY, double (*f)(int i, int j)) {
    test::DeckMap m;
    m.given = true;
    m.fctr = 1;
    for (int j = 1; j <= NY; ++j)
        for (int i = 1; i <= NX; ++i) m.value.push_back(f(i, j));
    return m;
}

// What the watching mover saw after each time step.
struct StepSeen {
    int live;        // particles in use in set 1
    int NPTM;        // highest particle number in use
    int empty_cells; // active subgrid cells holding none of them
};
std::vector<StepSeen> seen;

void move_and_watch(Model& m) {
    MOVPTS(m);
    const auto& g = m.grid;
    std::vector<int> n(std::size_t(g.NMX * g.NMY), 0);
    for (int ip = 1; ip <= m.set.NPTM(1); ++ip) {
        const double x = m.pt.PART(1, ip, 1);
        if (x == 0.0) continue;
        const int ii = node_of(x) - g.IX1 + 1;
        const int jj = node_of(std::fabs(m.pt.PART(2, ip, 1))) - g.IY1 + 1;
        if (ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY)
            ++n[std::size_t((ii - 1) + (jj - 1) * g.NMX)];
    }
    int empty = 0;
    for (int ii = 1; ii <= g.NMX; ++ii)
        for (int jj = 1; jj <= g.NMY; ++jj)
            if (m.pg.THCK(g.IX1 + ii - 1, g.IY1 + jj - 1) != 0.0 &&
                n[std::size_t((ii - 1) + (jj - 1) * g.NMX)] == 0)
                ++empty;
    seen.push_back({test::count_particles(m, 1), m.set.NPTM(1), empty});
}

// Runs the deck in dir with the simulator's operations, watching the particles.
std::unique_ptr<Model> run_watched(const test::TempDir& dir, const test::Deck& d) {
    dir.write("input.dat", d.text());
    seen.clear();
    Operations ops = simulator_operations();
    ops.MOVPTS = move_and_watch;
    auto model = make_model();
    model->io.dir = dir.path();
    run(*model, ops);
    flush_all(*model);
    return model;
}

// Flow from fixed heads in column 2 to column 13 through a subgrid of columns
// 3..12 without wells: every particle leaving across the outflow face is made up
// by one entering at the inflow face, and no cell empties.
TEST(RunDeck, UniformFlowThroughASubgridKeepsTheParticleCount) {
    test::Deck d;
    d.NX = 14;
    d.NY = 6;
    d.subgrid = true;
    d.sub = {3, 2, 12, 5};
    d.NPTPND = 4;
    d.NTIM = 4;
    d.PINT = 20;
    d.TOL = 1e-9; // heads to rounding: the same flow across every column
    d.nodeid = map_of(14, 6, [](int i, int) { return i == 2 ? 1.0 : (i == 13 ? 2.0 : 0.0); });
    d.codes = {{1, 1.0, {0}}, {2, 1.0, {0}}};
    d.wt = map_of(14, 6, [](int i, int) { return i <= 2 ? 101.0 : 100.0; });
    d.conc = {test::DeckMap::constant(1)};
    test::TempDir dir;
    auto model = run_watched(dir, d);
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t s = 0; s < seen.size(); ++s) {
        EXPECT_EQ(seen[s].live, 160) << "step " << s + 1;
        EXPECT_EQ(seen[s].NPTM, 160) << "step " << s + 1;
        EXPECT_EQ(seen[s].empty_cells, 0) << "step " << s + 1;
    }
    EXPECT_EQ(dir.read("tarnix.out").find("NUMBER OF CELLS WITH ZERO PARTICLES"),
              std::string::npos);
    // the particles did travel, some twenty cells in 48 moves
    EXPECT_EQ(model->run.NMOV, 12);
}

// Injection at the centre of a closed aquifer drained by weak leakage: no
// particle is ever removed, so between regenerations each move adds at most the
// particles placed in the well cell (the replacements of those that left it).
// The cells beside the well may empty now and then, and the set is regenerated.
TEST(RunDeck, InjectionWellGrowsTheCountOnlyByReplacements) {
    test::Deck d;
    d.NX = 11;
    d.NY = 11;
    d.NPTPND = 4;
    d.NTIM = 10;
    d.PINT = 20;
    d.wells = {{6, 6, -0.001, {5.0}}};
    d.nodeid = map_of(11, 11, [](int i, int j) {
        const bool ring = i == 2 || i == 10 || j == 2 || j == 10;
        return ring && i >= 2 && i <= 10 && j >= 2 && j <= 10 ? 1.0 : 0.0;
    });
    d.codes = {{1, 0.05, {0}}};
    test::TempDir dir;
    auto model = run_watched(dir, d);
    // nothing removed: every number up to NPTM is a particle
    for (const auto& s : seen) EXPECT_EQ(s.live, s.NPTM);

    std::istringstream in(dir.read("tarnix.out"));
    std::string line;
    const int generated = 81 * 4;
    int base = generated, moves = 0, grown = 0;
    while (std::getline(in, line)) {
        if (line.find("NZCRIT EXCEEDED") != std::string::npos) base = generated;
        if (line.rfind("0  NP     = ", 0) != 0) continue;
        const int np = std::stoi(line.substr(18, 8));
        EXPECT_GE(np, base) << "move " << moves + 1;
        EXPECT_LE(np, base + 4) << "move " << moves + 1;
        grown += np - base;
        base = np;
        ++moves;
    }
    EXPECT_EQ(moves, 30);
    EXPECT_GT(grown, 0);
}

} // namespace
} // namespace tarnix
