// Particle moves on small grids: displacement, reflection at the edge of the
// aquifer, decay and counting, replacement at sources, sinks and inflow faces,
// removal, vacancy reuse and the full table.
#include "chemistry/chemistry.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"
#include "transport/transport_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tarnix {
namespace {

using test::make_tracker;
using test::put_particle;

// An 8 x 8 grid (active cells 2..7) with uniform flow and one particle set.
std::unique_ptr<test::Tracker> flow_grid(double qx, double qy, int NPTPND = 4) {
    auto t = make_tracker(8, 8, NPTPND);
    test::set_uniform_flow(t->m(), qx, qy);
    return t;
}

void start_step(Model& m) {
    m.run.IMOV = 1;
    step_factors(m);
    step_cell_factors(m);
}

void one_move(Model& m) {
    start_step(m);
    move_set(m, 1);
}

double px(const Model& m, int ip) {
    return m.pt.PART(1, ip, 1);
}
double py(const Model& m, int ip) {
    return m.pt.PART(2, ip, 1);
}

TEST(Move, DisplacementInUniformFlowIsVelocityTimesMoveRetarded) {
    auto t = flow_grid(0.5, -0.25);
    Model& m = t->m();
    for (int i = 2; i <= 7; ++i)
        for (int j = 2; j <= 7; ++j) m.pg.THCK(i, j) = 2.0; // seepage (0.25, -0.125)
    m.time.TIMV = 10.0;
    m.grid.RDX = 0.1; // XDEL 10
    m.grid.RDY = 0.2; // YDEL 5
    m.set.RF(1) = 2.0;
    put_particle(m, 1, 1, 4.25, 4.25, true, 4, 3.0);
    one_move(m);
    EXPECT_DOUBLE_EQ(px(m, 1), 4.375);
    EXPECT_DOUBLE_EQ(py(m, 1), -4.125); // still in its cell: still resident
    EXPECT_EQ(m.sg.NPCELL(4, 4, 1), 1);
    EXPECT_EQ(m.sg.SUMC(4, 4, 1), 3.0);
    EXPECT_EQ(m.set.NPTM(1), 1);
}

struct ReflectCase {
    const char* name;
    double x, y, qx, qy;
    int inactive[3][2]; // up to three cells outside the aquifer, {0,0} for none
    double xe, ye;      // end position
};

const ReflectCase reflect_cases[] = {
    // 0.2 beyond the left face of cell 2 ends 0.2 inside it
    {"x", 1.8, 4.3, -0.5, 0, {}, 1.7, 4.3},
    {"y", 4.3, 7.2, 0, 0.5, {}, 4.3, 7.3},
    // diagonal cell alone inactive: no x mirror, then y mirror into the cell beside
    {"diagonal only", 4.3, 4.3, 0.5, 0.5, {{5, 5}}, 4.8, 4.2},
    // the cell beside in the own row inactive too: x mirror, and the cell below is open
    {"diagonal and beside", 4.3, 4.3, 0.5, 0.5, {{5, 5}, {5, 4}}, 4.2, 4.8},
    {"into a corner", 4.3, 4.3, 0.5, 0.5, {{5, 5}, {5, 4}, {4, 5}}, 4.2, 4.2},
};

TEST(Move, ReflectionAtCellsOutsideTheAquifer) {
    for (const auto& rc : reflect_cases) {
        SCOPED_TRACE(rc.name);
        auto t = flow_grid(rc.qx, rc.qy);
        Model& m = t->m();
        for (const auto& c : rc.inactive)
            if (c[0]) m.pg.THCK(c[0], c[1]) = 0.0;
        put_particle(m, 1, 1, rc.x, rc.y, false);
        one_move(m);
        EXPECT_NEAR(px(m, 1), rc.xe, 1e-14);
        EXPECT_NEAR(py(m, 1), rc.ye, 1e-14);
        EXPECT_EQ(m.sg.NPCELL(node_of(rc.xe), node_of(rc.ye), 1), 1);
    }
}

TEST(Move, AParticleOnAFaceBelongsToTheCellOnItsHigherSide) {
    // rightward onto the face x = 4.5: counted in cell 5, no longer resident
    auto t = flow_grid(0.25, 0);
    Model& m = t->m();
    put_particle(m, 1, 1, 4.25, 4.0, true);
    one_move(m);
    EXPECT_EQ(px(m, 1), 4.5);
    EXPECT_EQ(py(m, 1), 4.0);
    EXPECT_EQ(m.sg.NPCELL(5, 4, 1), 1);
    EXPECT_EQ(m.sg.NPCELL(4, 4, 1), 0);

    // leftward onto the face x = 3.5: still in cell 4 and still resident
    auto u = flow_grid(-0.75, 0);
    Model& n = u->m();
    put_particle(n, 1, 1, 4.25, 4.0, true);
    one_move(n);
    EXPECT_EQ(px(n, 1), 3.5);
    EXPECT_EQ(py(n, 1), -4.0);
    EXPECT_EQ(n.sg.NPCELL(4, 4, 1), 1);
}

// Landing exactly on the face toward an inactive cell on the higher side: the
// mirror of a point on the face is the point itself, which would round into the
// inactive cell, where the particle would never move or count again.
TEST(Move, AParticleLandingOnTheFaceOfAnInactiveCellStaysInItsOwn) {
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        auto t = flow_grid(axis == 0 ? 0.25 : 0, axis == 0 ? 0 : 0.25);
        Model& m = t->m();
        if (axis == 0)
            m.pg.THCK(7, 4) = 0.0;
        else
            m.pg.THCK(4, 7) = 0.0;
        const double x = axis == 0 ? 6.25 : 4.0, y = axis == 0 ? 4.0 : 6.25;
        put_particle(m, 1, 1, x, y, true);
        one_move(m);
        const int IX = axis == 0 ? 6 : 4, IY = axis == 0 ? 4 : 6;
        EXPECT_EQ(node_of(px(m, 1)), IX);
        EXPECT_EQ(node_of(-py(m, 1)), IY); // still resident in its own cell
        EXPECT_NEAR(axis == 0 ? px(m, 1) : -py(m, 1), 6.5, 1e-14);
        EXPECT_EQ(m.sg.NPCELL(IX, IY, 1), 1);
    }
}

TEST(Move, ImmobileSetStaysButDecaysAndIsCounted) {
    auto t = flow_grid(0.5, 0.5);
    Model& m = t->m();
    m.set.IMMOB(1) = 1;
    m.set.DECAY(1) = 0.1;
    put_particle(m, 1, 1, 4.25, 4.25, true, 4, 2.0);
    one_move(m);
    EXPECT_EQ(px(m, 1), 4.25);
    EXPECT_EQ(py(m, 1), -4.25);
    EXPECT_DOUBLE_EQ(m.pt.PCONC(1, 1, 1), 2.0 * std::exp(-0.1));
    EXPECT_DOUBLE_EQ(m.sg.SUMC(4, 4, 1), 2.0 * std::exp(-0.1));
    EXPECT_EQ(m.sg.NPCELL(4, 4, 1), 1);
}

TEST(Move, DecayAndRetardationUseTheCellTheMoveStartedIn) {
    // Freundlich sorption S = EKF*C^0.5 with RHOBP*EKF*XNF = 1: at C = 4 RFD = 1.5 and
    // RFC = 2, at C = 1 RFD = 2 and RFC = 3. A particle moving from a cell at 4 into
    // one at 1 is slowed by 1.5 and decays by exp(-DECAY*TIMV*2/1.5).
    auto t = flow_grid(0.6, 0);
    Model& m = t->m();
    m.set.IREACT(1) = 2;
    m.set.XNF(1) = 0.5;
    m.set.XNFM1(1) = -0.5;
    m.set.FRFAC(1) = 1.0;
    m.set.CLAST(1) = 1.0e-15;
    m.set.DECAY(1) = 0.3;
    test::fill_conc(m, 1, 1.0);
    m.sg.CONC(4, 4, 1) = 4.0;
    put_particle(m, 1, 1, 4.3, 4.0, false, 5, 1.0);
    start_step(m);
    EXPECT_DOUBLE_EQ(m.sg.RFD(4, 4, 1), 1.5);
    EXPECT_DOUBLE_EQ(m.sg.DECF(5, 4, 1), std::exp(-0.3 * 3 / 2));
    move_set(m, 1);
    EXPECT_DOUBLE_EQ(px(m, 1), 4.7);
    EXPECT_DOUBLE_EQ(m.pt.PCONC(1, 1, 1), std::exp(-0.3 * 2 / 1.5));
    EXPECT_DOUBLE_EQ(m.sg.SUMC(5, 4, 1), std::exp(-0.3 * 2 / 1.5));

    // linear sorption: the set's decay over the move, no per-cell retardation
    auto u = flow_grid(0.8, 0);
    Model& n = u->m();
    n.set.IREACT(1) = 1;
    n.set.DECAY(1) = 0.1;
    put_particle(n, 1, 1, 4.3, 4.0, false, 5, 1.0);
    start_step(n);
    n.sg.RFD(4, 4, 1) = 2.0;
    move_set(n, 1);
    EXPECT_DOUBLE_EQ(px(n, 1), 5.1);
    EXPECT_DOUBLE_EQ(n.pt.PCONC(1, 1, 1), std::exp(-0.1));
}

// Replacement of a resident particle leaving an injection-well cell at (4,4).
struct SourceSlotCase {
    int NPTPND, code;
    double x, y;   // where the departing particle starts
    double ox, oy; // offset of the replacement
    int new_code;
};

const SourceSlotCase source_slot_cases[] = {
    {4, 3, 4.25, 3.75, 0.25, -0.25, 3},
    {8, 6, 4.1, 4.0, -0.25, 0.0, 6},       // edge slot at the edge offset of 8
    {16, 7, 4.0, 4.125, -0.125, 0.125, 7}, // sixteen-slot table
    {16, 5, 4.0, 4.0, 0.0, 0.0, 5},        // code 5 is the node in both tables
    {9, 0, 4.3, 4.1, 0.0, 0.0, 5},         // no code: the node
};

TEST(SourcesSinks, ResidentParticleLeavingAnInjectionWellIsReplacedAtItsSlot) {
    for (const auto& sc : source_slot_cases) {
        SCOPED_TRACE(sc.NPTPND * 100 + sc.code);
        auto t = flow_grid(0.6, 0, sc.NPTPND);
        Model& m = t->m();
        m.pg.REC(4, 4) = -1.0;
        m.sg.CONC(4, 4, 1) = 7.0;
        put_particle(m, 1, 1, sc.x, sc.y, true, sc.code, 2.0);
        one_move(m);
        ASSERT_EQ(m.set.NPTM(1), 2);
        EXPECT_DOUBLE_EQ(px(m, 2), 4 + sc.ox);
        EXPECT_DOUBLE_EQ(py(m, 2), -(4 + sc.oy)); // resident
        EXPECT_EQ(m.pt.ICODE(2, 1), sc.new_code);
        EXPECT_EQ(m.pt.PCONC(1, 2, 1), 7.0);
        EXPECT_EQ(m.sg.NPCELL(4, 4, 1), 0); // not counted in this move
        EXPECT_EQ(m.sg.NPCELL(5, 4, 1), 1);
        EXPECT_GT(py(m, 1), 0.0); // the departed particle is no longer resident
    }
}

TEST(SourcesSinks, ParticlePassingThroughAnInjectionWellIsNotReplaced) {
    auto t = flow_grid(0.6, 0);
    Model& m = t->m();
    m.pg.REC(4, 4) = -1.0;
    put_particle(m, 1, 1, 4.25, 3.75, false, 3);
    one_move(m);
    EXPECT_EQ(m.set.NPTM(1), 1);
    EXPECT_EQ(m.pt.PART(1, 2, 1), 0.0);
}

TEST(SourcesSinks, InflowFaceOfTheSubgridReplacesResidentParticlesInPlace) {
    auto t = flow_grid(0.5, 0);
    Model& m = t->m();
    test::set_subgrid(m, 3, 2, 6, 7);
    m.set.DECAY(1) = 0.1;
    m.sg.CONC(1, 3, 1) = 4.0; // cell (3,4)
    put_particle(m, 1, 1, 3.3, 4.25, true, 1);
    put_particle(m, 1, 2, 3.3, 5.25, false, 1); // not resident: no replacement
    one_move(m);
    ASSERT_EQ(m.set.NPTM(1), 3);
    EXPECT_DOUBLE_EQ(px(m, 3), 2.8); // the departing particle's place, one cell back
    EXPECT_DOUBLE_EQ(py(m, 3), -4.25);
    EXPECT_EQ(m.pt.ICODE(3, 1), 0);
    EXPECT_DOUBLE_EQ(m.pt.PCONC(1, 3, 1), 4.0 * std::exp(-0.1));
    EXPECT_DOUBLE_EQ(m.sg.SUMC(1, 3, 1), 4.0 * std::exp(-0.1));
    EXPECT_EQ(m.sg.NPCELL(1, 3, 1), 1);
    EXPECT_EQ(m.sg.NPCELL(1, 4, 1), 0);
}

TEST(SourcesSinks, ParticleLeavingTheSubgridIsRemovedUncounted) {
    auto t = flow_grid(0.5, 0);
    Model& m = t->m();
    test::set_subgrid(m, 3, 2, 6, 7);
    put_particle(m, 1, 1, 6.3, 4.25, true, 1);
    one_move(m);
    EXPECT_EQ(m.set.NPTM(1), 1);
    EXPECT_EQ(px(m, 1), 0.0);
    EXPECT_EQ(py(m, 1), 0.0);
    EXPECT_EQ(m.pt.IVAC(1, 1), 1);
    int counted = 0;
    for (int ii = 1; ii <= 4; ++ii)
        for (int jj = 1; jj <= 6; ++jj) counted += m.sg.NPCELL(ii, jj, 1);
    EXPECT_EQ(counted, 0);
}

// Withdrawal at node (5,4), flow toward +x; CONC 6 in the sink cell, 3 elsewhere.
struct SinkSetup {
    double rec = 1.0, leak = 0.0, wt = 0.0, head = 0.0;
};

std::unique_ptr<test::Tracker> sink_grid(const SinkSetup& s) {
    auto t = flow_grid(0.5, 0);
    Model& m = t->m();
    test::fill_conc(m, 1, 3.0);
    m.sg.CONC(5, 4, 1) = 6.0;
    m.pg.REC(5, 4) = s.rec;
    m.pg.LEAK(5, 4) = s.leak;
    m.pg.WT(5, 4) = s.wt;
    m.pg.HEAD(5, 4) = s.head;
    m.set.DECAY(1) = 0.2;
    return t;
}

TEST(SourcesSinks, ParticleLeavingAWithdrawalCellIsReplacedAtTheNodeAndCounted) {
    for (bool resident : {true, false}) {
        auto t = sink_grid({});
        Model& m = t->m();
        m.sg.NPOLD(5, 4, 1) = 2;
        put_particle(m, 1, 1, 5.3, 4.2, resident, 4, 6.0);
        one_move(m);
        ASSERT_EQ(m.set.NPTM(1), 2);
        EXPECT_EQ(px(m, 2), 5.0);
        EXPECT_EQ(py(m, 2), -4.0);
        EXPECT_EQ(m.pt.ICODE(2, 1), 5);
        EXPECT_EQ(m.pt.PCONC(1, 2, 1), 6.0);
        EXPECT_EQ(m.sg.NPCELL(5, 4, 1), 1);
        // half a move of decay for the replacement counted at once
        EXPECT_DOUBLE_EQ(m.sg.SUMC(5, 4, 1), 6.0 * std::exp(-0.5 * 0.2));
        EXPECT_EQ(m.sg.NPOLD(5, 4, 1), 1);
    }
}

TEST(SourcesSinks, ArrivingParticleIsRemovedAtASinkWhileItsCountAllows) {
    for (int npold : {2, 0}) {
        SCOPED_TRACE(npold);
        auto t = sink_grid({});
        Model& m = t->m();
        m.sg.NPOLD(5, 4, 1) = npold;
        put_particle(m, 1, 1, 4.3, 4.2, false, 4, 3.0);
        one_move(m);
        EXPECT_EQ(m.set.NPTM(1), 1);
        if (npold > 0) {
            EXPECT_EQ(px(m, 1), 0.0);
            EXPECT_EQ(m.pt.PCONC(1, 1, 1), 0.0);
            EXPECT_EQ(m.pt.IVAC(1, 1), 1);
            EXPECT_EQ(m.sg.NPCELL(5, 4, 1), 0);
            EXPECT_EQ(m.sg.NPOLD(5, 4, 1), 1);
            // the count is undone with the cell's concentration, not the particle's
            EXPECT_DOUBLE_EQ(m.sg.SUMC(5, 4, 1), 3.0 * std::exp(-0.2) - 6.0);
        } else {
            EXPECT_DOUBLE_EQ(px(m, 1), 4.8);
            EXPECT_EQ(m.sg.NPCELL(5, 4, 1), 1);
            EXPECT_EQ(m.pt.IVAC(1, 1), 0);
        }
    }
}

// Strong leakage without a well: the departure test includes 0.09, the arrival
// test needs more; equal heads make the node neither source nor sink.
struct LeakCase {
    const char* name;
    double leak, wt, head;
    bool arrival_removed;
    int replacements_on_departure; // for a resident particle leaving the cell
};

const LeakCase leak_cases[] = {
    {"0.09, leakage out", 0.09, 1.0, 2.0, false, 1},
    {"above 0.09, leakage out", 0.1, 1.0, 2.0, true, 1},
    {"0.09, leakage in", 0.09, 2.0, 1.0, false, 1},
    {"equal heads", 0.5, 1.0, 1.0, false, 0},
};

TEST(SourcesSinks, StrongLeakage) {
    for (const auto& lc : leak_cases) {
        SCOPED_TRACE(lc.name);
        {
            auto t = sink_grid({0.0, lc.leak, lc.wt, lc.head});
            Model& m = t->m();
            m.sg.NPOLD(5, 4, 1) = 4;
            put_particle(m, 1, 1, 4.3, 4.2, false);
            one_move(m);
            EXPECT_EQ(px(m, 1) == 0.0, lc.arrival_removed);
        }
        {
            auto t = sink_grid({0.0, lc.leak, lc.wt, lc.head});
            Model& m = t->m();
            put_particle(m, 1, 1, 5.3, 4.2, true, 4);
            one_move(m);
            EXPECT_EQ(m.set.NPTM(1) - 1, lc.replacements_on_departure);
        }
    }
}

TEST(SourcesSinks, VacatedSlotsTakeTheReplacementsOfTheMove) {
    auto t = flow_grid(0.6, 0);
    Model& m = t->m();
    test::set_subgrid(m, 2, 2, 6, 7);
    m.pg.REC(4, 4) = -1.0;
    m.sg.CONC(3, 3, 1) = 7.0;                   // cell (4,4)
    put_particle(m, 1, 1, 6.2, 5.0, false);     // leaves the subgrid: removed
    put_particle(m, 1, 2, 4.25, 3.75, true, 3); // leaves the well: replaced as 3
    one_move(m);
    EXPECT_EQ(m.set.NPTM(1), 2);
    // the replacement moved into the vacated slot 1, slot 3 cleared
    EXPECT_EQ(px(m, 1), 4.25);
    EXPECT_EQ(py(m, 1), -3.75);
    EXPECT_EQ(m.pt.ICODE(1, 1), 3);
    EXPECT_EQ(m.pt.PCONC(1, 1, 1), 7.0);
    EXPECT_EQ(px(m, 3), 0.0);
    EXPECT_EQ(m.pt.ICODE(3, 1), 0);
    EXPECT_EQ(m.pt.IVAC(1, 1), 0);
}

// 5 x 5 grid, one particle per node, a table of exactly nine: the particle
// leaving the injection well at (3,3) finds the table full, the set is
// regenerated and moved again, and the second time the replacement is skipped.
TEST(SourcesSinks, FullTableRegeneratesOnceThenSkipsTheReplacement) {
    auto t = make_tracker(5, 5, 1);
    Model& m = t->m();
    test::set_uniform_flow(m, 0.6, 0);
    test::fill_conc(m, 1, 2.0);
    m.pg.REC(3, 3) = -1.0;
    m.run.NPMAX = 9;
    GENPT(m, 1);
    ASSERT_EQ(m.set.NPTM(1), 9);
    m.pt.PCONC(1, 1, 1) = 99.0; // forgotten by the regeneration
    one_move(m);
    EXPECT_EQ(
        t->text(),
        "0     ***   NOTE   ***          NPTM.EQ.NPMAX --- IMOV=   1     PT. NO.=     5 kp=   1"
        "     CALL GENPT\n"
        "\n"
        "0     ***   NOTE   ***          NPTM.EQ.NPMAX AFTER GENPT --- REPLACEMENT SKIPPED, "
        "IMOV=   1 kp=   1\n"
        "0  NP     =              9        IMOV     =          1  Particle Set   1\n");
    EXPECT_EQ(m.set.NPTM(1), 9);
    EXPECT_EQ(m.set.REGEN(1), 0.0);
    int counted = 0;
    double sum = 0;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) {
            counted += m.sg.NPCELL(i, j, 1);
            sum += m.sg.SUMC(i, j, 1);
        }
    EXPECT_EQ(counted, 9); // the first, abandoned pass left nothing behind
    EXPECT_EQ(sum, 18.0);
}

} // namespace
} // namespace tarnix
