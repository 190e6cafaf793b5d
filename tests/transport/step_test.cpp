// One call of the mover for a time step: its listing lines, the move counter,
// the transport time and the observation-well records; and runs of many moves:
// the particle count through a subgrid in uniform flow, and growth at an
// injection well.
#include "driver/particle_moves.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"
#include "transport/transport_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarnix {
namespace {

using test::make_tracker;

TEST(Step, ListingMoveCounterAndTransportTime) {
    auto t = make_tracker(6, 6, 4);
    Model& m = t->m();
    m.run.npset = 2;
    m.run.nsol = 4;
    m.set.nconc(1) = 3;
    m.set.nconc(2) = 1;
    m.set.THALF(1) = 0.5; // shorter than the move: cautioned once per solute
    m.set.DECAY(1) = std::log(2.0) / 0.5;
    m.run.NMOV = 2;
    m.time.TIMV = 1.0;
    m.time.TIM(1) = 2.0;
    m.time.SUMT = 100.0;
    GENPT(m, 1); // 16 cells of 4 particles, at rest
    GENPT(m, 2);
    MOVPTS(m);

    const std::string caution = "0     *** CAUTION ***  DECAY HALF-LIFE IS LESS THAN TIMV;\n"
                                "                       ACCURACY MAY BE AFFECTED\n"
                                "                       (REDUCE TIMV BY DECREASING CELDIS)\n";
    auto np = [](int imov, int kp) {
        return "0  NP     =             64        IMOV     =          " + std::to_string(imov) +
               "  Particle Set   " + std::to_string(kp) + "\n";
    };
    EXPECT_EQ(t->text(),
              "0          NO. OF PARTICLE MOVES REQUIRED TO COMPLETE THIS TIME STEP  =    2\n\n\n" +
                  caution + caution + caution + np(1, 1) + np(1, 2) + np(2, 1) + np(2, 2));
    EXPECT_EQ(m.run.IMOV, 3);
    // from the start of the step, one move length per move (not per set)
    EXPECT_EQ(m.time.SUMTCH, 100.0);
}

TEST(Step, ObservationRecordsWrapInSteadyFlowAndComeOncePerStepInTransient) {
    auto t = make_tracker(8, 8, 4);
    Model& m = t->m();
    m.run.NUMOBS = 2;
    m.run.npop = 1;
    m.obs.IXOBS(1) = 3;
    m.obs.IYOBS(1) = 3;
    m.obs.IXOBS(2) = 8; // beyond IX2 = NX - 1: never recorded
    m.obs.IYOBS(2) = 3;
    m.sg.CONC(3, 3, 1) = 5.0;
    m.sg.CONC(8, 3, 1) = 9.0;
    m.sg.BIOM(3, 3, 1) = 0.7;
    m.run.NMOV = 60;
    m.time.TIM(1) = 60.0;
    m.time.SUMT = 1000.0;
    MOVPTS(m);
    EXPECT_EQ(m.obs.TOBS(10), 1000.0); // move 60
    EXPECT_EQ(m.obs.TOBS(11), 951.0);  // move 11
    EXPECT_EQ(m.obs.TOBS(50), 990.0);
    EXPECT_EQ(m.obs.COBS(1, 10, 1), 5.0);
    EXPECT_EQ(m.obs.BOBS(1, 10, 1), 0.7);
    EXPECT_EQ(m.obs.COBS(2, 10, 1), 0.0);

    for (int N : {50, 51}) {
        auto u = make_tracker(8, 8, 4);
        Model& n = u->m();
        n.par.S = 1.0e-4;
        n.run.NUMOBS = 1;
        n.obs.IXOBS(1) = 3;
        n.obs.IYOBS(1) = 3;
        n.sg.CONC(3, 3, 1) = 5.0;
        n.run.N = N;
        n.run.NMOV = 3;
        n.time.TIM(N) = 3.0;
        n.time.SUMT = 30.0;
        MOVPTS(n);
        const int index = N == 50 ? 50 : 1;
        for (int k = 1; k <= NOBSREC; ++k) {
            EXPECT_EQ(n.obs.TOBS(k), k == index ? 30.0 : 0.0) << N << " " << k;
            EXPECT_EQ(n.obs.COBS(1, k, 1), k == index ? 5.0 : 0.0) << N << " " << k;
        }
    }
}

// Particles per subgrid cell, from their positions.
std::vector<int> occupancy(const Model& m, int kp) {
    const auto& g = m.grid;
    std::vector<int> n(g.NMX * g.NMY, 0);
    for (int ip = 1; ip <= m.set.NPTM(kp); ++ip) {
        const double x = m.pt.PART(1, ip, kp);
        if (x == 0.0) continue;
        const int ii = node_of(x) - g.IX1 + 1;
        const int jj = node_of(std::fabs(m.pt.PART(2, ip, kp))) - g.IY1 + 1;
        EXPECT_TRUE(ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY) << ip;
        if (ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY) ++n[(ii - 1) + (jj - 1) * g.NMX];
    }
    return n;
}

// Uniform flow through an explicit subgrid, without wells: what leaves across the
// outflow face is made up at the inflow face, so the count never changes and no
// cell empties. (The displacement per move is chosen so that no particle lands
// exactly on a face within the run: there the inflow and outflow columns may
// round to different sides and the count dips for one move.)
TEST(Run, UniformFlowThroughASubgridKeepsTheParticleCount) {
    for (int NPTPND : {4, 9}) {
        SCOPED_TRACE(NPTPND);
        auto t = make_tracker(14, 8, NPTPND);
        Model& m = t->m();
        test::set_subgrid(m, 3, 2, 12, 7);
        test::set_uniform_flow(m, 0.2873, 0.0);
        test::fill_conc(m, 1, 1.0);
        GENPT(m, 1);
        const int n0 = 60 * NPTPND;
        ASSERT_EQ(m.set.NPTM(1), n0);
        for (int step = 1; step <= 40; ++step) {
            MOVPTS(m);
            ASSERT_EQ(m.set.NPTM(1), n0) << "step " << step;
            ASSERT_EQ(test::count_particles(m, 1), n0) << "step " << step;
            for (int c : occupancy(m, 1)) ASSERT_GT(c, 0) << "step " << step;
        }
    }
}

// Outward flow from an injection well in a closed aquifer: nothing is removed,
// and the count grows by exactly the resident particles that left the well
// cell, whose replacements keep the cell at its pattern.
TEST(Run, InjectionWellGrowsTheCountOnlyByReplacements) {
    auto t = make_tracker(11, 11, 4);
    Model& m = t->m();
    m.pg.REC(6, 6) = -1.0;
    test::set_flow_from_heads(m, [](int i, int j) {
        return -0.1 * std::sqrt(double((i - 6) * (i - 6) + (j - 6) * (j - 6)));
    });
    test::fill_conc(m, 1, 1.0);
    m.time.TIMV = 2.0;
    GENPT(m, 1);
    int grown = 0;
    for (int step = 1; step <= 30; ++step) {
        std::vector<int> in_well;
        for (int ip = 1; ip <= m.set.NPTM(1); ++ip)
            if (node_of(m.pt.PART(1, ip, 1)) == 6 && node_of(std::fabs(m.pt.PART(2, ip, 1))) == 6)
                in_well.push_back(ip);
        ASSERT_EQ(in_well.size(), 4u) << "step " << step;
        const int before = m.set.NPTM(1);
        MOVPTS(m);
        int left = 0;
        for (int ip : in_well)
            if (node_of(m.pt.PART(1, ip, 1)) != 6 || node_of(std::fabs(m.pt.PART(2, ip, 1))) != 6)
                ++left;
        EXPECT_EQ(m.set.NPTM(1) - before, left) << "step " << step;
        EXPECT_EQ(test::count_particles(m, 1), m.set.NPTM(1)) << "step " << step;
        grown += left;
    }
    EXPECT_GT(grown, 8); // the well did release particles
    EXPECT_EQ(m.set.NPTM(1), 81 * 4 + grown);
}

} // namespace
} // namespace tarnix
