// The cell-concentration update on small aquifers set up directly in the model
// state: void cells and the regeneration request, the change handed to the
// particles, the immobile set, the geometric-mean rule for fast decay at an
// inflow cell, and the nine-point dispersion with its boundary rule and signs.
// Expected listing lines are written out by hand from their layouts.
#include "chemistry/cell_fixture.hpp"
#include "chemistry/chemistry.hpp"
#include "transport/transport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix {
namespace {

using test::CellFixture;

// A cell without particles keeps its value; it is void only when no well and no
// strong leakage (above 0.09) repopulates it.
TEST(CellConcentration, VoidCellsCountedOnlyWithoutWellOrStrongLeakage) {
    CellFixture f(3, 3);
    auto& m = f.m;
    for (int ii = 1; ii <= 3; ++ii)
        for (int jj = 1; jj <= 3; ++jj) f.old_conc(ii, jj, 1, 1.0);
    f.old_conc(1, 1, 1, 3.0);
    // particles everywhere except in the first row
    for (int ii = 1; ii <= 3; ++ii)
        for (int jj = 2; jj <= 3; ++jj) f.particle(1, ii, jj, {1.0});
    m.pg.LEAK(2, 1) = 0.09;  // exactly 0.09 still counts as void
    m.pg.LEAK(3, 1) = 0.091; // strongly leaky: repopulated, not void
    CELCON(m, 1);
    EXPECT_EQ(m.sg.CONC(1, 1, 1), 3.0);
    EXPECT_EQ(f.flushed_listing(),
              "0     NUMBER OF CELLS WITH ZERO PARTICLES  =     2     IMOV  =     1  Particle "
              "Set   1\n"
              "\n");

    // a well in an empty cell takes it out of the count
    CellFixture w(3, 3);
    for (int ii = 1; ii <= 3; ++ii)
        for (int jj = 2; jj <= 3; ++jj) w.particle(1, ii, jj, {0.0});
    w.m.pg.REC(1, 1) = 2.0;
    w.m.pg.REC(2, 1) = -2.0;
    CELCON(w.m, 1);
    EXPECT_EQ(w.flushed_listing(),
              "0     NUMBER OF CELLS WITH ZERO PARTICLES  =     1     IMOV  =     1  Particle "
              "Set   1\n"
              "\n");
}

// NZCRIT = 5: five void cells are reported, six also request a regeneration,
// which the update leaves standing for the move to carry out once every solute
// of the set is updated; the regenerated particles take up the new values of
// all its solutes.
TEST(CellConcentration, NzcritExceededRequestsRegenerationAfterLastSolute) {
    for (int nvoid : {5, 6}) {
        SCOPED_TRACE(nvoid);
        CellFixture f(4, 3);
        auto& m = f.m;
        f.set_solutes({2});
        m.run.IMOV = 7;
        // particles in row 1 (2, 1, 1, 1) and row 2 (1, 3, and one more for 5 void)
        f.particle(1, 1, 1, {1.0, 1.0});
        f.particle(1, 1, 1, {1.0, 1.0});
        f.particle(1, 2, 1, {1.0, 1.0});
        f.particle(1, 3, 1, {1.0, 1.0});
        f.particle(1, 4, 1, {1.0, 1.0});
        f.particle(1, 1, 2, {1.0, 1.0});
        for (int k = 0; k < 3; ++k) f.particle(1, 2, 2, {1.0, 1.0});
        if (nvoid == 5) f.particle(1, 3, 2, {1.0, 1.0});
        const int placed = m.set.NPTM(1);
        m.sg.RDEG(1, 1, 2) = 0.5; // solute 2 of cell (1,1) falls to 0.5 in its own update
        m.run.KPER = 1;
        m.run.NPTPND = 1;
        m.run.NPMAX = 100;

        CELCON(m, 1);
        std::string expected =
            "0     NUMBER OF CELLS WITH ZERO PARTICLES  =     " + std::to_string(nvoid) +
            "     IMOV  =     7  Particle Set   1\n"
            "\n";
        if (nvoid == 6) {
            EXPECT_EQ(m.set.REGEN(1), REGEN_VOID_CELLS);
            expected += "0     ***   NZCRIT EXCEEDED  ---  CALL GENPT   ***\n"
                        "\n"
                        "            1           2\n"
                        "0  NPCELL\n"
                        "\n"
                        "       2  1  1  1\n"
                        "       1  3  0  0\n"
                        "       0  0  0  0\n";
        } else {
            EXPECT_EQ(m.set.REGEN(1), REGEN_NONE);
        }
        EXPECT_EQ(f.flushed_listing(), expected);
        CELCON(m, 2);
        EXPECT_EQ(m.set.REGEN(1), nvoid == 6 ? REGEN_VOID_CELLS : REGEN_NONE);
        EXPECT_EQ(f.flushed_listing(), expected);
        EXPECT_EQ(m.set.NPTM(1), placed); // the update itself regenerates nothing
        if (nvoid == 6) {
            // regenerated, one particle per cell carrying both updated solutes
            GENPT(m, 1);
            ASSERT_EQ(m.set.NPTM(1), 12);
            EXPECT_EQ(f.pconc(1, 1), 1.0);
            EXPECT_EQ(f.pconc(2, 1), 0.5);
            EXPECT_EQ(f.pconc(1, 12), 0.0); // a void cell kept its value, 0
        }
    }
}

// An immobile set changes only by biodegradation, -(RDEG + RPROD)*TIMV/(RF*RFD),
// whatever wells and dispersion do around it; the change reaches its particles
// as a gain added, a loss scaled while the cell keeps solute, else subtracted.
TEST(CellConcentration, ImmobileSetAndParticleShares) {
    struct Case {
        double RDEG, RPROD;
        double conc, p1, p2; // new cell value and its two particles (1.5 and 2.5 before)
    };
    const Case cases[] = {
        {6.0, 0.0, 0.0, -1.5, -0.5}, // loss 3 > cell value 2: subtracted, may go negative
        {2.0, 0.0, 1.0, 0.75, 1.25}, // loss 1: RELCHG -0.5 scales both
        {0.0, -2.0, 3.0, 2.5, 3.5},  // gain 1: added, not multiplied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.RDEG - c.RPROD);
        CellFixture f(3, 3);
        auto& m = f.m;
        m.set.IMMOB(1) = 1;
        m.set.RF(1) = 2.0;
        m.par.BETA = 10.0;
        m.time.TIMV = 1.0;
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 3; ++jj) {
                f.old_conc(ii, jj, 1, 2.0);
                m.vel.DXX(ii, jj) = m.vel.DYY(ii, jj) = 1.0;
            }
        f.old_conc(1, 1, 1, 0.0); // a gradient dispersion would act on
        const int p1 = f.particle(1, 2, 2, {1.5});
        const int p2 = f.particle(1, 2, 2, {2.5});
        m.sg.RDEG(2, 2, 1) = c.RDEG;
        m.sg.RPROD(2, 2, 1) = c.RPROD;
        // an injection well with a source concentration in a cell of value 4
        m.pg.REC(3, 3) = -50.0;
        m.sg.CSRC(3, 3, 1) = 10.0;
        m.sg.RDEG(3, 3, 1) = 2.0;
        const int q1 = f.particle(1, 3, 3, {3.0});
        const int q2 = f.particle(1, 3, 3, {5.0});
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 3; ++jj)
                if (m.sg.NPCELL(ii, jj, 1) == 0) f.particle(1, ii, jj, {m.sg.CONC(ii, jj, 1)});

        CELCON(m, 1);
        EXPECT_EQ(m.sg.DCONC(2, 2, 1), -(c.RDEG + c.RPROD) / 2.0);
        EXPECT_EQ(m.sg.CONC(2, 2, 1), c.conc);
        EXPECT_EQ(f.pconc(1, p1), c.p1);
        EXPECT_EQ(f.pconc(1, p2), c.p2);
        // no source and no dispersion: the well cell loses only what degrades,
        // and its particles take the new cell value
        EXPECT_EQ(m.sg.DCONC(3, 3, 1), -1.0);
        EXPECT_EQ(m.sg.CONC(3, 3, 1), 3.0);
        EXPECT_EQ(f.pconc(1, q1), 3.0);
        EXPECT_EQ(f.pconc(1, q2), 3.0);
        EXPECT_EQ(m.sg.DCONC(1, 1, 1), 0.0);
        EXPECT_EQ(m.sg.DCONC(1, 2, 1), 0.0);
    }
}

// A cell with net inflow and a half-life within ten moves uses the geometric
// mean of its old and new values in the source term; otherwise the time-centred
// value.
TEST(CellConcentration, GeometricMeanForFastDecayAtInflow) {
    struct Case {
        double thalf_in_moves; // THALF / TIMV
        double REC;            // well rate (negative injection)
        double DCONC;
    };
    const Case cases[] = {
        {5.0, -100.0, -2.0},  // sqrt(4 * 1)
        {10.0, -100.0, -2.0}, // the bound is inclusive
        {20.0, -100.0, -2.5}, // (4 + 1) / 2
        {5.0, 100.0, 0.0},    // outflow: the cell value leaves, no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thalf_in_moves);
        CellFixture f(1, 1);
        auto& m = f.m;
        m.time.TIMV = 2.0;
        m.pg.THCK(1, 1) = 2.0; // TRT = TIMV / THCK = 1
        m.set.THALF(1) = c.thalf_in_moves * m.time.TIMV;
        m.set.DECAY(1) = 0.6931471805599453 / m.set.THALF(1);
        m.pg.REC(1, 1) = c.REC; // QWELL = -1 or +1 per unit area; CSRC is 0
        f.old_conc(1, 1, 1, 4.0);
        f.particle(1, 1, 1, {0.5});
        f.particle(1, 1, 1, {1.5});
        CELCON(m, 1);
        EXPECT_EQ(m.sg.CAVG(1, 1, 1), 2.5);
        EXPECT_DOUBLE_EQ(m.sg.DCONC(1, 1, 1), c.DCONC);
    }
}

// The nine-point dispersion on a 3 x 3 subgrid holding the linear field
// c(ii,jj) = ii + 3*(jj - 1): every coefficient a distinct power of two, so a
// wrong sign or a term formed across the subgrid edge changes the result.
TEST(CellConcentration, NinePointDispersionSignsAndSubgridEdge) {
    for (double beta : {10.0, 0.0}) {
        SCOPED_TRACE(beta);
        CellFixture f(5, 5, /*sub=*/true);
        auto& m = f.m;
        m.par.BETA = beta;
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 3; ++jj) f.old_conc(ii, jj, 1, ii + 3.0 * (jj - 1));
        f.fill_steady(1);
        auto& v = m.vel;
        v.DXX(2, 2) = 1.0;
        v.DXX(1, 2) = 2.0;
        v.DYY(2, 2) = 4.0;
        v.DYY(2, 1) = 8.0;
        v.DXY(2, 2) = 0.5;
        v.DXY(1, 2) = 0.25;
        v.DYX(2, 2) = 0.125;
        v.DYX(2, 1) = 0.0625;
        v.DYY(1, 2) = 1.0;
        v.DYY(1, 1) = 1.0;
        v.DYX(1, 2) = 100.0; // would enter a first-column cell through T7
        v.DYX(1, 1) = 100.0; // ... and T8
        CELCON(m, 1);
        if (beta == 0.0) {
            EXPECT_EQ(m.sg.DCONC(2, 2, 1), 0.0);
            EXPECT_EQ(m.sg.DCONC(1, 2, 1), 0.0);
            continue;
        }
        // The centre (value 5) gains what its faces bring in less what they take
        // out. Along x the field rises by 1 per column: 1 in through the east face
        // (coefficient 1), 1 out through the west one (2): -1. Along y it rises by
        // 3 per row: 3 in through the south face (4), 3 out through the north one
        // (8): -12. The cross terms carry the y difference across two rows, 12,
        // through the x faces: 12 in at the east face (0.5), 12 out at the west
        // one (0.25): +3; and the x difference across two columns, 4, through the
        // y faces: 4 in at the south face (0.125), 4 out at the north one
        // (0.0625): +0.25. In all -9.75.
        EXPECT_EQ(m.sg.DCONC(2, 2, 1), -9.75);
        // The first-column cell (value 4) has no west face and no cross terms
        // through its y faces: 1 in from the east (2), 3 in from the south (1),
        // 3 out to the north (1), and 12 across the east face (0.25): 5.
        EXPECT_EQ(m.sg.DCONC(1, 2, 1), 5.0);
    }
}

// A cell that exchanges no water changes by its reactions alone, and a change of
// nothing is +0, also where a flux or a rate is -0 (a well switched off as "-0.").
TEST(CellConcentration, NoExchangeChangesByReactionsOnlyAndNoChangeIsPositiveZero) {
    struct Case {
        double REC, RECH, LEAK, RDEG, RPROD;
        double DCONC;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {-0.0, -0.0, -0.0, -0.0, -0.0, 0.0},
        {0.0, -0.0, 0.0, 0.5, 0.0, -0.5}, // TRT * THCK * rate, TRT = TIMV / THCK
        {-0.0, 0.0, -0.0, 1.0, -0.5, -0.5},
        {1.0e-3, 0.0, 0.0, 0.0, 0.0, 0.0}, // an outflow leaves at the cell value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.REC << " " << c.RECH << " " << c.LEAK << " " << c.RDEG << " " << c.RPROD);
        CellFixture f(1, 1);
        auto& m = f.m;
        m.pg.THCK(1, 1) = 2.0;
        m.pg.REC(1, 1) = c.REC;
        m.pg.RECH(1, 1) = c.RECH;
        m.pg.LEAK(1, 1) = c.LEAK;
        m.sg.RDEG(1, 1, 1) = c.RDEG;
        m.sg.RPROD(1, 1, 1) = c.RPROD;
        f.old_conc(1, 1, 1, 1.0);
        f.particle(1, 1, 1, {0.0});
        CELCON(m, 1);
        EXPECT_EQ(m.sg.DCONC(1, 1, 1), c.DCONC);
        if (c.DCONC == 0.0) {
            EXPECT_FALSE(std::signbit(m.sg.DCONC(1, 1, 1)));
        }
    }
}

} // namespace
} // namespace tarnix
