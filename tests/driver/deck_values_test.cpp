// Values the first deck derives: conductances between nodes, pore volume,
// conductivity and leakance, the void-cell tolerance, the initial masses, the
// low-concentration and minimum retardation factors, sources of wells and node
// codes, and every reaction type's echo block.
#include "deck_test_support.hpp"

#include <cmath>

namespace tarnix::test {
namespace {

using namespace std::string_literals;

TEST(DeckValues, SteadyLinearDeck) {
    DeckCase c(fixture("steady_linear.dat"));
    c.first_deck();
    const auto& m = c.m;
    const auto& pg = m.pg;
    // harmonic mean of equal transmissivities 0.01 over XDEL = 100 and YDEL = 50;
    // no face toward the outer ring conducts
    EXPECT_DOUBLE_EQ(pg.TMRX(2, 2, 1), 1.0E-4);
    EXPECT_DOUBLE_EQ(pg.TMRX(3, 3, 1), 1.0E-4);
    EXPECT_EQ(pg.TMRX(4, 2, 1), 0.0);
    EXPECT_EQ(pg.TMRX(1, 2, 1), 0.0);
    EXPECT_DOUBLE_EQ(pg.TMRX(2, 2, 2), 2.0E-4);
    EXPECT_EQ(pg.TMRX(2, 3, 2), 0.0);
    // thickness 20 times porosity 0.25; the ring keeps thickness 0
    EXPECT_EQ(pg.THCK(3, 2), 5.0);
    EXPECT_EQ(pg.THCK(1, 2), 0.0);
    EXPECT_EQ(pg.THCK(3, 4), 0.0);
    // node code 1 at every active node: its leakance and source concentration
    EXPECT_EQ(pg.LEAK(3, 3), 1.0E-8);
    EXPECT_EQ(pg.LEAK(1, 1), 0.0);
    EXPECT_EQ(m.sg.CSRC(3, 3, 1), 2.0);
    EXPECT_EQ(pg.NODEID(4, 3), 1);
    EXPECT_EQ(pg.NODEID(5, 3), 0);
    // the pumping well does not set a source concentration
    EXPECT_EQ(pg.REC(2, 3), 0.01);
    EXPECT_EQ(m.sg.CSRC(2, 3, 1), 2.0);
    EXPECT_EQ(m.obs.IXOBS(1), 3);
    EXPECT_EQ(m.obs.IYOBS(1), 2);
    // the aquifer at rest at the water table
    EXPECT_EQ(pg.HEAD(3, 2), 100.0);
    EXPECT_EQ(pg.HEADPR(3, 2), 100.0);
    EXPECT_EQ(pg.HEADIN(3, 2), 100.0);
    EXPECT_EQ(pg.HEAD(1, 1), 0.0);
    EXPECT_EQ(m.grid.AREA, 5000.0);
    EXPECT_EQ(m.grid.RDXY, 1.0 / 100 * (1.0 / 50));
    EXPECT_EQ(m.par.RPOR, 4.0);
    EXPECT_EQ(m.flow.RELAX, 1.0);
    // six active cells: (6 + 25)/50 = 0 is replaced by 1
    EXPECT_EQ(m.run.NZCRIT, 1);
    // 2 mg/L in six cells of 5 L pore volume per unit area and 5000 L**2
    EXPECT_DOUBLE_EQ(m.mb.CMDIS0(1), 6 * 2.0 * 5.0 * 5000);
    // linear sorption: RHOB*DK/POROS = 4 times the dissolved mass
    EXPECT_DOUBLE_EQ(m.mb.CMSRB0(1), 4 * 6 * 2.0 * 5.0 * 5000);
    EXPECT_EQ(m.set.RF(1), 5.0);
    EXPECT_EQ(m.set.RF2MIN(1), 1.0);
    EXPECT_EQ(m.set.RFZERO(1), 1.0);
    EXPECT_EQ(m.set.CLAST(1), 1.0E-15);
    EXPECT_EQ(m.set.NPTM(1), 100);
    EXPECT_EQ(m.sg.CONC0(3, 2, 1), 2.0);
    EXPECT_EQ(m.sg.CONC(1, 1, 1), 0.0);
    // one year in four steady steps; the rest of the table is clear
    EXPECT_EQ(m.time.PERLEN, 31557600.0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.time.TIM(k), 7889400.0);
    EXPECT_EQ(m.time.TIM(5), 0.0);
    EXPECT_EQ(m.run.NPNTMV, 999);
    EXPECT_EQ(m.run.KPER, 0);
    EXPECT_EQ(m.run.N, 0);
}

TEST(DeckValues, SubgridDeckWithTwoNonlinearSets) {
    DeckCase c(fixture("subgrid_transient.dat"));
    c.first_deck();
    const auto& m = c.m;
    const auto& pg = m.pg;
    const auto& set = m.set;
    EXPECT_EQ(m.grid.NX, 12);
    EXPECT_EQ(m.grid.ISUBG, 1);
    EXPECT_EQ(m.grid.NMX, 8);
    EXPECT_EQ(m.grid.NMY, 3);
    // each set's constants use the bulk density read so far: 1.5, then 2.0
    EXPECT_DOUBLE_EQ(set.FRFAC(1), 1.5 * 0.4 * 0.8 / 0.2);
    EXPECT_DOUBLE_EQ(set.LRFAC(2), 2.0 * 0.5 * 3.0 / 0.2);
    EXPECT_EQ(set.RHOB, 2.0);
    EXPECT_EQ(set.RHOBP, 2.0 / 0.2);
    EXPECT_NEAR(set.RFZERO(1), 1 + 2.4 * std::pow(1.0E-15, -0.2), 1.0E-9);
    EXPECT_NEAR(set.RFZERO(2), 16.0, 1.0E-12);
    EXPECT_DOUBLE_EQ(set.DECAY(2), std::log(2.0) / 3600);
    EXPECT_EQ(set.DECAY(1), 0.0);
    EXPECT_EQ(set.IMMOB(2), 1);
    // the later well on a node keeps its rate and its concentrations; the
    // injection outside the subgrid sets a rate only and no maximum
    EXPECT_EQ(pg.REC(5, 3), -0.003);
    EXPECT_EQ(pg.REC(11, 3), -0.002);
    EXPECT_EQ(m.sg.CSRC(3, 2, 1), 12.0);
    EXPECT_EQ(m.sg.CSRC(3, 2, 2), 1.0);
    // node code 2 inside the subgrid (its recharge too), code 3 outside it
    EXPECT_EQ(m.sg.CSRC(2, 2, 1), 20.0);
    EXPECT_EQ(m.sg.CSRC(2, 2, 2), 3.0);
    EXPECT_EQ(pg.RECH(4, 3), -2.0E-8);
    EXPECT_EQ(pg.RECH(2, 3), -1.0E-8);
    EXPECT_DOUBLE_EQ(pg.LEAK(4, 3), 0.05);
    EXPECT_EQ(pg.LEAK(2, 3), 1.0E-7);
    // the largest concentration of each set: the initial 25 beats the wells'
    // and codes' sources; the second set's is the injected 4
    EXPECT_EQ(set.CMAX(1), 25.0);
    EXPECT_EQ(set.CMAX(2), 4.0);
    EXPECT_NEAR(set.RF2MIN(1), 1 + 2.4 * std::pow(25.0, -0.2), 1.0E-12);
    EXPECT_DOUBLE_EQ(set.RF2MIN(2), 1 + 15.0 / 9);
    // initial masses: 25 mg/L in one cell of pore volume 2.0 per unit area, 200 L**2
    EXPECT_DOUBLE_EQ(m.mb.CMDIS0(1), 25 * 2.0 * 200);
    EXPECT_NEAR(m.mb.CMSRB0(1), 0.4 * std::pow(25.0, 0.8) * 10 * 200 * 2.0, 1.0E-9);
    // 2 mg/L in 24 subgrid cells, one of them 12 thick
    EXPECT_NEAR(m.mb.CMDIS0(2), 2 * 200 * (23 * 2.0 + 2.4), 1.0E-9);
    EXPECT_NEAR(m.mb.CMSRB0(2), 1.5 * 10 * 200 * (23 * 2.0 + 2.4), 1.0E-9);
    // ANFCTR 0 is reset to 1 before the row conductances are formed
    EXPECT_EQ(m.par.ANFCTR, 1.0);
    EXPECT_DOUBLE_EQ(pg.TMRX(2, 2, 2), 2 * 1.0E-3 * 1.0E-3 / (2.0E-3 * 20.0));
    EXPECT_DOUBLE_EQ(pg.TMRX(3, 2, 1), 2 * 1.0E-3 * 1.5E-3 / (2.5E-3 * 10.0));
    EXPECT_EQ(pg.THCK(6, 3), 12 * 0.2);
    // transient steps 100, 200, 400 s
    EXPECT_EQ(m.time.TIM(1), 100.0);
    EXPECT_EQ(m.time.TIM(3), 400.0);
    EXPECT_EQ(m.run.NPNTMV, 5);
    EXPECT_EQ(m.run.NZCRIT, 1);
}

// A Freundlich exponent above 1 retards least at low concentration.
TEST(DeckValues, FreundlichGrowingWithConcentrationTakesItsLowValue) {
    DeckCase c(with_line(fixture("subgrid_transient.dat"), 7, "1.5 0.4 1.2 0.0"));
    c.first_deck();
    EXPECT_GT(c.m.set.XNFM1(1), 0.0);
    EXPECT_EQ(c.m.set.RF2MIN(1), c.m.set.RFZERO(1));
    EXPECT_NEAR(c.m.set.RFZERO(1), 1 + 3.6 * std::pow(1.0E-15, 0.2), 1.0E-12);
}

// NZCRIT = (cells + 25)/50 over the active cells (of the subgrid when there is one).
TEST(DeckValues, VoidCellTolerance) {
    struct Case {
        std::string control;
        const char* subgrid; // inserted after the particle-set record, or nullptr
        int NZCRIT;
    };
    const Case cases[] = {
        {"4 1 9 9 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", nullptr, 1},  // 49 cells
        {"4 1 6 21 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", nullptr, 2}, // 76 cells
        {"4 1 4 7 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", nullptr, 1},  // 10 cells
        // a half rounds up: 75 and 125 cells
        {"4 1 7 17 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", nullptr, 2},
        {"4 1 7 27 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", nullptr, 3},
        {"4 1 -7 21 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", "2 2 6 16", 2}, // 75 cells
        {"4 1 -6 21 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", "2 2 5 20", 2},
        {"4 1 -6 21 1000 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", "2 2 3 20", 1}, // 38 cells
    };
    for (const auto& k : cases) {
        auto lines = split_lines(with_line(fixture("steady_linear.dat"), 2, k.control));
        if (k.subgrid) lines.insert(lines.begin() + 3, k.subgrid);
        DeckCase c(join_lines(lines));
        c.first_deck();
        EXPECT_EQ(c.m.run.NZCRIT, k.NZCRIT) << k.control << " / " << (k.subgrid ? k.subgrid : "");
    }
}

TEST(DeckValues, NodeCodeConstantIsTruncated) {
    // a constant of 2.9 gives code 2 at every active node, so code 1 names none
    DeckCase c(with_line(fixture("steady_linear.dat"), 11, "0       2.9"));
    c.first_deck();
    EXPECT_EQ(c.m.pg.NODEID(3, 3), 2);
    EXPECT_EQ(c.m.pg.NODEID(1, 1), 0);
    EXPECT_EQ(c.m.pg.LEAK(3, 3), 0.0);
    EXPECT_EQ(c.m.sg.CSRC(3, 3, 1), 0.0);
}

// Every reaction type: the record it reads and its echo block.
TEST(DeckValues, ReactionTypes) {
    struct Case {
        const char* set_record;
        const char* reaction_record;    // nullptr: the type reads none
        std::vector<std::string> block; // after the REACTION line and its empty line
        int stored_type;
    };
    const std::string rhob = sp(20) + "RHOB    (BULK DENSITY)                =  1.50000E+00";
    const std::vector<std::string> exchange = {
        rhob,
        sp(20) + "EK      (ION EXCHANGE CONSTANT)       =  2.00000E+00",
        sp(20) + "CEC     (CATION EXCHANGE CAPACITY)    =  3.00000E+00",
        sp(20) + "CTOT    (TOTAL SOLUTE CONCENTRATION)  =  5.00000E+00",
    };
    const Case cases[] = {
        {"    0    1    0", nullptr, {}, 0},
        {"    9    1    0", nullptr, {}, 0}, // an unknown type sorbs nothing
        {"   -3    1    0", nullptr, {}, 0},
        {"   -1    1    0",
         "7200.",
         {"", sp(13) + "THALF   (HALF LIFE OF DECAY,IN SEC)   =  7.20000E+03",
          sp(13) + "DECAY   (DECAY CONSTANT=LN 2/THALF)   =  9.62704E-05"},
         0},
        {"    2    1    0",
         "1.5 0.4 0.8 0.0",
         {rhob, sp(20) + "EKF     (FREUNDLICH SORPTION CONSTANT)=  4.00000E-01",
          sp(20) + "XNF     (FREUNDLICH SORPTION SLOPE)   =  8.00000E-01"},
         2},
        {"    3    1    0",
         "1.5 0.5 3.0 0.0",
         {rhob, sp(20) + "EKL     (LANGMUIR SORPTION CONSTANT)  =  5.00000E-01",
          sp(20) + "CEC     (CATION EXCHANGE CAPACITY)    =  3.00000E+00"},
         3},
        {"    4    1    0", "1.5 2.0 3.0 5.0 0.0", exchange, 4},
        {"    5    1    0", "1.5 2.0 3.0 5.0 0.0", exchange, 5},
        {"    6    1    0", "1.5 2.0 3.0 5.0 0.0", exchange, 6},
        {"    7    1    0", "1.5 2.0 3.0 5.0 0.0", exchange, 7},
    };
    const char* const names[] = {
        "NONE                      ", "LINEAR SORPTION           ", "FREUNDLICH SORPTION       ",
        "LANGMUIR SORPTION         ", "MONOVALENT ION EXCHANGE   ", "DIVALENT ION EXCHANGE     ",
        "MONO-DIVALENT ION EXCHANGE", "DI-MONOVALENT ION EXCHANGE", "DECAY ONLY                "};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.set_record);
        auto lines = split_lines(with_line(fixture("steady_linear.dat"), 3, k.set_record));
        if (k.reaction_record) {
            lines[4] = k.reaction_record;
        } else {
            lines.erase(lines.begin() + 4);
        }
        DeckCase c(join_lines(lines));
        const std::string listing = c.first_deck();
        const int code = std::stoi(k.set_record);
        const int entry = code == -1 ? 8 : (code < -1 || code > 7 ? 0 : code);
        std::vector<std::string> expected = {
            sp(13) + "IREACT (REACTION SPECIFIERS):", "", "", sp(13) + "Particle Set    1:", "", "",
            sp(18) + "REACTION - " + names[entry],    ""};
        expected.insert(expected.end(), k.block.begin(), k.block.end());
        expected.push_back("1" + sp(15) + "STEADY-STATE FLOW");
        expect_block(listing, join_lines(expected));
        EXPECT_EQ(c.m.set.IREACT(1), k.stored_type);
    }
}

} // namespace
} // namespace tarnix::test
