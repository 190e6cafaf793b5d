// The chemical mass balance of one move, on cells set up directly in the model
// state: the concentration at which water leaves through wells, discharge and
// leakage, inflow booked at the undecayed source concentration with the decay on
// the way in, the edges of an explicit subgrid, sorbed and decayed mass, the
// hand-over of the particle counts, and the immobile set that exchanges nothing.
// Every expected figure is worked out by hand in the comment beside it.
#include "chemistry/cell_fixture.hpp"
#include "chemistry/cell_update.hpp"
#include "chemistry/chemistry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix {
namespace {

using test::CellFixture;

// Sets the old and new value of a cell directly, as the update leaves them.
void cell(Model& m, int ii, int jj, double old_c, double new_c) {
    m.sg.COLD(ii, jj, 1) = old_c;
    m.sg.CONC(ii, jj, 1) = new_c;
}

// Water pumped out leaves at the new value in the share of particles that stayed
// (NPOLD/NPCELL) and at the old value in the rest; discharge always at the plain
// mean of old and new; outflow to the source bed like a well.
TEST(MassBalance, OutflowConcentrations) {
    struct Case {
        int NPOLD, NPCELL;
        double CMPOUT_well; // TIMV * Q * COUT with Q = 3, old 6, new 2
        double CMBOUT_leak; // Q * ATIM * COUT with Q = -0.01, ATIM = 100
    };
    const Case cases[] = {
        {4, 4, 6.0, -2.0},  // count unchanged: the new value
        {3, 0, 18.0, -6.0}, // no particles this move: the old value
        {1, 4, 15.0, -5.0}, // 0.75 * 6 + 0.25 * 2 = 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.NPCELL);
        CellFixture f(3, 1);
        auto& m = f.m;
        for (int ii = 1; ii <= 3; ++ii) {
            cell(m, ii, 1, 6.0, 2.0);
            m.sg.NPOLD(ii, 1, 1) = c.NPOLD;
            m.sg.NPCELL(ii, 1, 1) = c.NPCELL;
        }
        m.pg.REC(1, 1) = 3.0;   // withdrawal well
        m.pg.RECH(2, 1) = 0.01; // discharge: ATIMH * Q * (C + B) = 50 * 0.01 * 8 = 4
        m.pg.LEAK(3, 1) = 0.01; // source bed below the aquifer head
        m.pg.HEAD(3, 1) = 1.0;
        m.sg.CSRC(3, 1, 1) = 100.0; // not used by an outflow
        mass_balance_pass(m, solute_move(m, 1));
        EXPECT_DOUBLE_EQ(m.mb.CMPOUT(1), c.CMPOUT_well + 4.0);
        EXPECT_DOUBLE_EQ(m.mb.CMBOUT(1), c.CMBOUT_leak);
        EXPECT_EQ(m.mb.CMPIN(1), 0.0);
        EXPECT_EQ(m.mb.CMBIN(1), 0.0);
        // present mass 3 cells * 2 * THCK 1 * AREA 100; initial 0
        EXPECT_EQ(m.mb.CMDIS(1), 600.0);
        EXPECT_DOUBLE_EQ(m.mb.CMNET(1), c.CMBOUT_leak - c.CMPOUT_well - 4.0);
    }
}

// Leakage, injection and recharge bring fluid at the source concentration
// CSRC = 8, of which half decays on the way in (EHALF = 0.5): the cell gains at
// the decayed value, the budget books the inflow undecayed and the lost half
// as decay.
TEST(MassBalance, InflowAtSourceConcentrationWithDecayOnTheWayIn) {
    CellFixture f(1, 1);
    auto& m = f.m;
    m.time.TIMV = 10.0;
    m.pg.THCK(1, 1) = 2.0;
    m.set.DECAY(1) = 2.0 * 0.6931471805599453 / m.time.TIMV; // EHALF 0.5, EDEC 0.25
    m.set.THALF(1) = 0.5 * m.time.TIMV;
    m.sg.CSRC(1, 1, 1) = 8.0;
    m.pg.WT(1, 1) = 2.0; // QLEAK = (0 - 2) * 0.05 = -0.1
    m.pg.LEAK(1, 1) = 0.05;
    m.pg.REC(1, 1) = -20.0; // QWELL = -0.2
    m.pg.RECH(1, 1) = -0.4; // QRECH = -0.4
    f.old_conc(1, 1, 1, 1.0);
    const int p = f.particle(1, 1, 1, {1.0});
    CELCON(m, 1);
    // TRT = TIMV / THCK = 5; X = C0 = 1 (geometric mean of 1 and 1);
    // DCONC = 5 * (1 * -0.7 + 0.2 * 4 + 0.1 * 4 + 0.4 * 4) = 10.5
    EXPECT_NEAR(m.sg.DCONC(1, 1, 1), 10.5, 1e-12);
    EXPECT_NEAR(m.sg.CONC(1, 1, 1), 11.5, 1e-12);
    EXPECT_NEAR(f.pconc(1, p), 11.5, 1e-12); // a well cell: particles take the cell value
    // CMPIN = REC * CS * TIMV + RECH * CS * ATIM = -1600 - 3200
    EXPECT_NEAR(m.mb.CMPIN(1), -4800.0, 1e-9);
    // CMBIN = 0.1 * 8 * ATIM 1000
    EXPECT_NEAR(m.mb.CMBIN(1), 800.0, 1e-9);
    // decay of the old value (1 - 0.25) * 1 * THCK 2 * AREA 100 = 150, plus the
    // half lost on the way in: 4 * (0.1 + 0.2 + 0.4) * 1000 = 2800
    EXPECT_NEAR(m.mb.CMDEC(1), -2950.0, 1e-9);
    EXPECT_NEAR(m.mb.CMDIS(1), 2300.0, 1e-9);
    EXPECT_NEAR(m.mb.CMNET(1), 5600.0, 1e-9);
}

// Flow across the edges of an explicit subgrid (columns 2..4, rows 2..3 of a
// 5 x 4 grid) carries the old value of the border cell; the same heads without
// a subgrid book nothing.
TEST(MassBalance, SubgridEdgeFluxes) {
    for (bool sub : {true, false}) {
        SCOPED_TRACE(sub);
        CellFixture f(5, 4, sub);
        auto& m = f.m;
        auto& pg = m.pg;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 4; ++j) pg.HEAD(i, j) = 9.0;
        for (int j = 2; j <= 3; ++j) {
            pg.HEAD(1, j) = 10.0; // west inflow Q = (10 - 9) * 0.5
            pg.TMRX(1, j, 1) = 0.5;
            pg.HEAD(5, j) = 8.0; // east outflow Q = (8 - 9) * 0.25
            pg.TMRX(4, j, 1) = 0.25;
        }
        for (int i = 2; i <= 4; ++i) {
            pg.HEAD(i, 4) = 9.5; // south inflow Q = 0.5 * 0.1
            pg.TMRX(i, 3, 2) = 0.1;
            pg.TMRX(i, 1, 2) = 1.0; // north: equal heads, no flow
        }
        for (int ii = 1; ii <= 3; ++ii)
            for (int jj = 1; jj <= 2; ++jj) m.sg.COLD(ii, jj, 1) = 2.0 * (ii - 1) + jj;
        mass_balance_pass(m, solute_move(m, 1));
        if (!sub) {
            EXPECT_EQ(m.mb.CMBIN(1), 0.0);
            EXPECT_EQ(m.mb.CMBOUT(1), 0.0);
            continue;
        }
        // west 0.5 * YDEL 10 * (1 + 2) = 15; south 0.05 * XDEL 10 * (2 + 4 + 6) = 6
        EXPECT_DOUBLE_EQ(m.mb.CMBIN(1), 21.0);
        // east -0.25 * 10 * (5 + 6)
        EXPECT_DOUBLE_EQ(m.mb.CMBOUT(1), -27.5);
        EXPECT_DOUBLE_EQ(m.mb.CMNET(1), 21.0 - 27.5);
    }
}

// Sorbed mass of a linear set, decay through ARF (which carries RF), no decay
// booked without a decay constant, and the particle counts handed over only
// after the set's last solute; an inactive cell keeps its sums and counts.
TEST(MassBalance, SorptionDecayAndCountHandover) {
    for (double decay : {0.0, 0.1}) {
        SCOPED_TRACE(decay);
        CellFixture f(2, 1);
        auto& m = f.m;
        f.set_solutes({2});
        auto& set = m.set;
        set.IREACT(1) = 1;
        set.RHOB = 2.0;
        set.DK(1) = 0.5;
        set.RF(1) = 1.0 + 2.0 * 0.5 / 0.25; // 5
        set.DECAY(1) = decay;
        m.mb.CMDIS0(1) = 100.0;
        m.mb.CMSRB0(1) = 300.0;
        m.mb.CMDEC(1) = -7.0;
        cell(m, 1, 1, 4.0, 3.0);
        m.pg.THCK(2, 1) = 0.0; // inactive
        m.sg.SUMC(2, 1, 1) = 9.0;
        m.sg.SUMC(1, 1, 1) = 6.0;
        m.sg.NPCELL(1, 1, 1) = 2;
        m.sg.NPOLD(1, 1, 1) = 4;
        m.sg.NPCELL(2, 1, 1) = 5;
        m.sg.NPOLD(2, 1, 1) = 6;

        const SoluteMove v1 = solute_move(m, 1);
        mass_balance_pass(m, v1);
        // dissolved 3 * THCK 1 * 100; sorbed DK * SD * RHOB / POROS * AREA = 0.5 * 3 * 8 * 100
        EXPECT_EQ(m.mb.CMDIS(1), 300.0);
        EXPECT_EQ(m.mb.CMSORB(1), 1200.0);
        EXPECT_EQ(m.mb.CMDCHG(1), 200.0);
        EXPECT_EQ(m.mb.CMSCHG(1), 200.0 + 1200.0 - 300.0);
        if (decay == 0.0) {
            EXPECT_EQ(m.mb.CMDEC(1), -7.0);
        } else {
            // (1 - EDEC) * B * THCK * AREA * RF with EDEC = exp(-0.1)
            EXPECT_NEAR(m.mb.CMDEC(1), -7.0 - (1.0 - std::exp(-0.1)) * 4.0 * 500.0, 1e-10);
        }
        EXPECT_EQ(m.sg.SUMC(1, 1, 1), 0.0);
        EXPECT_EQ(m.sg.NPCELL(1, 1, 1), 2); // solute 1 is not the set's last
        EXPECT_EQ(m.sg.NPOLD(1, 1, 1), 4);

        mass_balance_pass(m, solute_move(m, 2));
        EXPECT_EQ(m.sg.NPOLD(1, 1, 1), 2);
        EXPECT_EQ(m.sg.NPCELL(1, 1, 1), 0);
        EXPECT_EQ(m.sg.SUMC(2, 1, 1), 9.0);
        EXPECT_EQ(m.sg.NPCELL(2, 1, 1), 5);
        EXPECT_EQ(m.sg.NPOLD(2, 1, 1), 6);
    }
}

// An immobile set never exchanges mass with wells, recharge, leakage or the
// subgrid edges; its degradation, production and dissolved mass are booked.
TEST(MassBalance, ImmobileSetBooksNoExchange) {
    CellFixture f(4, 3, /*sub=*/true); // subgrid: columns 2..3, row 2
    auto& m = f.m;
    auto& pg = m.pg;
    m.set.IMMOB(1) = 1;
    pg.REC(2, 2) = -50.0;
    m.sg.CSRC(1, 1, 1) = 10.0;
    m.sg.CSRC(2, 1, 1) = 10.0;
    pg.RECH(3, 2) = 0.01;
    pg.LEAK(3, 2) = 0.5;
    pg.WT(3, 2) = 1.0;
    pg.HEAD(1, 2) = 5.0; // flow into the subgrid across its west edge
    pg.TMRX(1, 2, 1) = 1.0;
    cell(m, 1, 1, 2.0, 2.0);
    cell(m, 2, 1, 2.0, 2.0);
    m.sg.RDEG(1, 1, 1) = 0.5;
    m.sg.RPROD(2, 1, 1) = -0.25;
    mass_balance_pass(m, solute_move(m, 1));
    EXPECT_EQ(m.mb.CMPIN(1), 0.0);
    EXPECT_EQ(m.mb.CMPOUT(1), 0.0);
    EXPECT_EQ(m.mb.CMBIN(1), 0.0);
    EXPECT_EQ(m.mb.CMBOUT(1), 0.0);
    EXPECT_EQ(m.mb.CMNET(1), 0.0);
    EXPECT_EQ(m.mb.CMDEG(1), -50.0); // TIMV * 0.5 * THCK * AREA
    EXPECT_EQ(m.mb.CMPROD(1), 25.0);
    EXPECT_EQ(m.mb.CMDIS(1), 400.0);
}

} // namespace
} // namespace tarnix
