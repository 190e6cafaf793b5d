// Stability criteria, the number and length of the particle moves, the dispersion
// coefficients near inactive cells and their printout. Listing lines are written
// out by hand from the layouts.
#include "velocity/velocity.hpp"
#include "velocity/velocity_internal.hpp"

#include "aquifer_fixture.hpp"
#include "records/stop.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

namespace tarnix {
namespace {

using test::split_lines;

using test::Aquifer;
using test::UniformFieldSpec;

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

const std::string celdis_line = "0          THE LIMITING STABILITY CRITERION IS CELDIS";
const std::string one_move_line =
    "0          *TIME INCREMENT FOR SOLUTE TRANSPORT EQUALS TIME STEP FOR FLOW*";

// The fixture's field along x: q = 0.125 across every interior face, face velocity
// 0.5 from node (2,2) on, so the CELDIS limit is TX = CELDIS*10/0.5 = 20*CELDIS.
TEST(MoveCount, CeldisLimitGivesTruncatedQuotientPlusOne) {
    {
        UniformFieldSpec s;
        s.CELDIS = 15; // TX = 300 s
        Aquifer a(s);
        VELDSP(a.m(), 1);
        EXPECT_EQ(a.m().run.NMOV, 4);
        EXPECT_EQ(a.m().time.TIMV, 250.0);
        EXPECT_EQ(a.listing(),
                  "1          STABILITY CRITERIA --- M.O.C.\n"
                  "\n"
                  "\n"
                  "0     MAXIMUM FLUID VELOCITIES:  X-VEL =  5.00E-01     Y-VEL =  1.00E-10\n"
                  "0 TMV (MAX. INJ.) =  0.10000E+09\n"
                  "  TIMV (CELDIS)   =   300.00    \n"
                  "0 TIMV =  3.00E+02     NTIMV =     3     NMOV =     4\n"
                  "\n"
                  "   TIM (N)  =   1000.0    \n"
                  "   TIMEVELO =   250.00    \n"
                  "0          THE LIMITING STABILITY CRITERION IS CELDIS\n"
                  "     MAX. X-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (   2,   2) AND (   3,  "
                  " 2)\n");
    }
    struct Case {
        double CELDIS;
        int NTIMV, NMOV;
        double TIMV;
        bool one_move;
    } cases[] = {
        {50, 1, 2, 500, false},  // a limit equal to the step still splits it in two
        {100, 0, 1, 1000, true}, // a longer limit: one move over the whole step
        {0.5, 100, 101, 1000.0 / 101, false},
    };
    for (const Case& c : cases) {
        UniformFieldSpec s;
        s.CELDIS = c.CELDIS;
        Aquifer a(s);
        VELDSP(a.m(), 1);
        SCOPED_TRACE(::testing::Message() << "CELDIS=" << c.CELDIS);
        EXPECT_EQ(a.m().run.NMOV, c.NMOV);
        EXPECT_EQ(a.m().time.TIMV, c.TIMV);
        const auto lines = split_lines(a.listing());
        char ntimv[80];
        std::snprintf(ntimv, sizeof ntimv, "NTIMV = %5d     NMOV = %5d", c.NTIMV, c.NMOV);
        EXPECT_NE(a.listing().find(ntimv), std::string::npos);
        EXPECT_EQ(has_line(lines, one_move_line), c.one_move);
        EXPECT_EQ(has_line(lines, celdis_line), !c.one_move);
    }
}

// Each criterion in turn limits the moves; its message names the place.
TEST(MoveCount, EachLimitingCriterionNamesItsCell) {
    struct Case {
        const char* name;
        std::function<void(UniformFieldSpec&)> shape_aquifer;
        std::function<void(Model&)> setup;
        int NMOV;
        std::vector<std::string> lines;  // must appear
        std::vector<std::string> absent; // must not
    } cases[] = {
        {"y velocity",
         [](UniformFieldSpec& s) {
             s.gx = 0;
             s.gy = 0.2; // one unit of head per row: q = 0.25, face velocity 1
         },
         [](Model&) {},
         401, // TY = 0.5*5/1 = 2.5 s
         {celdis_line,
          "     MAX. Y-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (   2,   2) AND (   2,   3)"},
         {}},
        {"equal x and y limits keep x",
         [](UniformFieldSpec& s) {
             s.XDEL = s.YDEL = 10;
             s.gx = s.gy = 0.1;
         },
         [](Model&) {},
         101, // TX = TY = 10 s
         {celdis_line,
          "     MAX. X-VEL. IS CONSTRAINT AND OCCURS BETWEEN NODES (   2,   2) AND (   3,   2)"},
         {}},
        {"injection",
         [](UniformFieldSpec&) {},
         // 2.01 L^3/s over 50 L^2: t = 0.25/0.0402 = 6.2189 s against TX = 10 s
         [](Model& m) { m.pg.REC(4, 3) = -2.01; },
         161,
         {"0 TMV (MAX. INJ.) =   6.2189    ",
          "0          THE LIMITING STABILITY CRITERION IS MAXIMUM INJECTION RATE",
          "                MAX. INJECTION OCCURS AT CELL IX =    4  IY =    3"},
         {celdis_line}},
        {"dispersion",
         [](UniformFieldSpec& s) {
             s.BETA = 100;
             s.DLTRAT = 0.1;
             s.TIM = 1000.3;
         },
         // DXX = 100*0.125/100, DYY = 10*0.125/25: DMAX = (0.125 + 0.05)/0.25 = 0.7,
         // TIMEDISP = 0.5/0.7 s, TIM/TIMEDISP = 1400.42
         [](Model&) {},
         1401,
         {"   TIMEDISP =  0.71429E+00", "0 TIMV =  7.14E-01     NTIMD =  1400     NMOV =  1401",
          "0          THE LIMITING STABILITY CRITERION IS BETA"},
         {celdis_line}},
        {"dispersion in the last row of a subgrid (here its only row)",
         [](UniformFieldSpec& s) {
             s.BETA = 100;
             s.DLTRAT = 0.1;
             s.TIM = 1000.3;
         },
         // row 3 alone: DXX = 0.125 and no face to a next row, DMAX = 0.125/0.25,
         // TIMEDISP = 1 s
         [](Model& m) {
             m.grid.ISUBG = 1;
             m.grid.IY1 = m.grid.IY2 = 3;
             m.grid.NMY = 1;
         },
         1001,
         {"   TIMEDISP =  0.10000E+01", "0 TIMV =  9.99E-01     NTIMD =  1000     NMOV =  1001",
          "0          THE LIMITING STABILITY CRITERION IS BETA"},
         {celdis_line}},
        {"retarded solute: velocities, TMV and TIMEDISP over RF*RF2MIN",
         [](UniformFieldSpec& s) {
             s.BETA = 100;
             s.DLTRAT = 0.1;
             s.CELDIS = 20; // TX = 20*10/(0.5/3) = 1200 s
         },
         [](Model& m) {
             m.set.IREACT(1) = 1;
             m.set.RF(1) = 2;
             m.set.RF2MIN(1) = 1.5;
         },
         // TIMEDISP = 3*0.5/0.7 = 2.142857 s
         467,
         {"0     MAXIMUM EFFECTIVE SOLUTE VELOCITIES:  X-VEL =  1.67E-01     Y-VEL =  3.33E-11",
          "0 TMV (MAX. INJ.) =  0.30000E+09", "  TIMV (CELDIS)   =   1200.0    ",
          "   TIMEDISP =  0.21429E+01", "0          THE LIMITING STABILITY CRITERION IS BETA"},
         {}},
        {"no sorption: fluid velocities limit, TMV and TIMEDISP still retarded",
         [](UniformFieldSpec& s) {
             s.BETA = 100;
             s.DLTRAT = 0.1;
             s.CELDIS = 20; // TX = 400 s
         },
         [](Model& m) {
             m.set.RF(1) = 2;
             m.set.RF2MIN(1) = 1.5;
         },
         467,
         {"0 TMV (MAX. INJ.) =  0.30000E+09", "  TIMV (CELDIS)   =   400.00    ",
          "   TIMEDISP =  0.21429E+01"},
         {"0     MAXIMUM EFFECTIVE SOLUTE VELOCITIES:  X-VEL =  1.67E-01     Y-VEL =  3.33E-11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UniformFieldSpec s;
        c.shape_aquifer(s);
        Aquifer a(s);
        c.setup(a.m());
        VELDSP(a.m(), 1);
        EXPECT_EQ(a.m().run.NMOV, c.NMOV);
        EXPECT_EQ(a.m().time.TIMV, s.TIM / c.NMOV);
        const auto lines = split_lines(a.listing());
        for (const auto& l : c.lines) EXPECT_TRUE(has_line(lines, l)) << "missing: " << l;
        for (const auto& l : c.absent) EXPECT_FALSE(has_line(lines, l)) << "unexpected: " << l;
    }
}

TEST(MoveCount, DispersionWithoutAnyCoefficientImposesNoLimit) {
    UniformFieldSpec s;
    s.gx = 0; // no flow at all
    s.BETA = 1;
    Aquifer a(s);
    Model& m = a.m();
    m.run.NMOV = 77; // what the previous step left
    VELDSP(m, 1);
    // CELDIS gives 2.5E10 s, the injection limit keeps its start of 1000 s * 100000
    EXPECT_EQ(m.run.NMOV, 1);
    EXPECT_EQ(m.time.TIMV, 1000.0);
    EXPECT_EQ(a.listing(),
              "1          STABILITY CRITERIA --- M.O.C.\n"
              "\n"
              "\n"
              "0     MAXIMUM FLUID VELOCITIES:  X-VEL =  1.00E-10     Y-VEL =  1.00E-10\n"
              "0     *** WARNING ***  DECREASE CRITERIA IN E 230-260\n"
              "0 TMV (MAX. INJ.) =  0.10000E+09\n"
              "  TIMV (CELDIS)   =  0.25000E+11\n"
              "0 TIMV =  1.00E+08     NTIMV =     0     NMOV =     1\n"
              "\n"
              "   TIM (N)  =   1000.0    \n"
              "   TIMEVELO =   1000.0    \n"
              "   TIMEDISP =     Infinity\n"
              "0 TIMV =  1.00E+03     NTIMD =     0     NMOV =     1\n"
              "0          *TIME INCREMENT FOR SOLUTE TRANSPORT EQUALS TIME STEP FOR FLOW*\n");
}

TEST(MoveCount, TooManyMovesStopTheRunBeforeTheirCountIsPrinted) {
    struct Case {
        const char* name;
        double TIM, CELDIS, BETA;
        const char* last_line;
    } cases[] = {
        // TX = 10 s against a step of 1E12 s
        {"CELDIS", 1e12, 0.5, 0, "  TIMV (CELDIS)   =   10.000    "},
        // DMAX = (1.25E9 + 5E8)/0.25, TIMEDISP = 0.5/7E9 s against a step of 1000 s
        {"dispersion", 1000, 1e6, 1e12, "   TIMEDISP =  0.71429E-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UniformFieldSpec s;
        s.TIM = c.TIM;
        s.CELDIS = c.CELDIS;
        s.BETA = c.BETA;
        s.DLTRAT = 0.1;
        Aquifer a(s);
        try {
            VELDSP(a.m(), 1);
            ADD_FAILURE() << "no stop";
        } catch (const Stop& stop) {
            EXPECT_EQ(stop.status, Status::Simulation);
            EXPECT_TRUE(stop.to_listing);
            EXPECT_NE(std::string(stop.what()).find("particle moves"), std::string::npos);
        }
        const auto lines = split_lines(a.listing());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.last_line);
    }

    UniformFieldSpec s;
    Aquifer a(s);
    EXPECT_EQ(whole_moves(a.m(), 2147483645.9, "TIMV"), 2147483645);
    EXPECT_EQ(whole_moves(a.m(), 0.999, "TIMV"), 0);
    EXPECT_THROW(whole_moves(a.m(), 2147483646.0, "TIMV"), Stop);
    EXPECT_THROW(whole_moves(a.m(), std::numeric_limits<double>::quiet_NaN(), "TIMEDISP"), Stop);
    EXPECT_THROW(whole_moves(a.m(), std::numeric_limits<double>::infinity(), "TIMV"), Stop);
}

TEST(Dispersion, CrossTermsNeedAllFourCornerCells) {
    UniformFieldSpec s;
    s.NX = s.NY = 9;
    s.gx = s.gy = 0.1;
    s.BETA = 10;
    s.DLTRAT = 0.1;
    Aquifer a(s);
    Model& m = a.m();
    m.pg.THCK(5, 5) = 0;
    VELDSP(m, 1);
    const auto& v = m.vel;
    // both nodes of the face 4|5 in row 4 are active, yet a corner cell is not
    EXPECT_NE(v.DXX(4, 4), 0.0);
    EXPECT_EQ(v.DXY(4, 4), 0.0);
    EXPECT_EQ(v.DYX(4, 4), 0.0);
    EXPECT_EQ(v.DXY(5, 4), 0.0);
    // no face toward the inactive cell
    EXPECT_EQ(v.DXX(4, 5), 0.0);
    EXPECT_EQ(v.DYY(5, 4), 0.0);
    EXPECT_EQ(v.DYX(5, 4), 0.0);
    // away from it the cross terms stay
    EXPECT_NE(v.DXY(3, 3), 0.0);
    EXPECT_NE(v.DYX(3, 3), 0.0);
    EXPECT_NE(v.DXY(6, 6), 0.0);
}

// Subgrids of the largest grid reaching each of its edges, with an aquifer that
// reaches them too: the coefficients next to the edge read no node beyond the
// grid (the bounds-checked build aborts on any such read), and the cross terms of
// the faces along the edge are cleared, the nodes beyond being outside the aquifer.
TEST(Dispersion, SubgridOnEachEdgeOfTheLargestGrid) {
    struct Case {
        const char* edge;
        int IX1, IY1, IX2, IY2;
    };
    const Case cases[] = {{"west", 1, 2, 210, 99},
                          {"east", 11, 2, NXMAX, 99},
                          {"north", 6, 1, 215, 99},
                          {"south", 6, 2, 215, NYMAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        UniformFieldSpec s;
        s.NX = NXMAX;
        s.NY = NYMAX;
        s.gx = s.gy = 0.1;
        s.BETA = 10;
        s.DLTRAT = 0.1;
        Aquifer a(s);
        Model& m = a.m();
        auto& g = m.grid;
        for (int j = 1; j <= s.NY; ++j)
            for (int i = 1; i <= s.NX; ++i) {
                m.pg.THCK(i, j) = s.b;
                if (i < s.NX) m.pg.TMRX(i, j, 1) = s.T / s.XDEL;
                if (j < s.NY) m.pg.TMRX(i, j, 2) = s.T / s.YDEL;
            }
        g.ISUBG = 1;
        g.IX1 = c.IX1;
        g.IY1 = c.IY1;
        g.IX2 = c.IX2;
        g.IY2 = c.IY2;
        g.NMX = c.IX2 - c.IX1 + 1;
        g.NMY = c.IY2 - c.IY1 + 1;
        VELDSP(m, 1);
        const auto& v = m.vel;
        EXPECT_NE(v.DXY(g.NMX / 2, g.NMY / 2), 0.0);
        for (int js = 1; js <= g.NMY; ++js) EXPECT_EQ(v.DYX(g.NMX, js), 0.0) << js;
        for (int is = 1; is <= g.NMX; ++is) EXPECT_EQ(v.DXY(is, g.NMY), 0.0) << is;
    }
}

TEST(Dispersion, OneColumnSubgridHasOnlyTheYYTerm) {
    UniformFieldSpec s;
    s.NX = s.NY = 8;
    s.gx = 0.1;
    s.gy = 0.2;
    s.BETA = 10;
    s.DLTRAT = 0.1;
    Aquifer a(s);
    Model& m = a.m();
    auto& g = m.grid;
    g.ISUBG = 1;
    g.IX1 = g.IX2 = 4;
    g.IY1 = 2;
    g.IY2 = 7;
    g.NMX = 1;
    g.NMY = 6;
    VELDSP(m, 1);
    for (int js = 1; js <= g.NMY; ++js) {
        EXPECT_EQ(m.vel.DXX(1, js), 0.0);
        EXPECT_EQ(m.vel.DXY(1, js), 0.0);
        EXPECT_EQ(m.vel.DYX(1, js), 0.0);
        // faces between subgrid rows, the last row has none
        if (js < g.NMY) {
            EXPECT_GT(m.vel.DYY(1, js), 0.0) << js;
        } else {
            EXPECT_EQ(m.vel.DYY(1, js), 0.0);
        }
    }
}

TEST(Dispersion, CoefficientPrintoutInTheStepsAskedFor) {
    UniformFieldSpec s;
    s.NX = 5;
    s.NY = 4;
    s.BETA = 4;
    s.DLTRAT = 0.5;
    Aquifer a(s);
    Model& m = a.m();
    m.run.NPNTD = 1;
    VELDSP(m, 1);
    // q = 0.125 across faces 2|3 and 3|4: DXX = 4*0.125/100; DYY = 2*qxy/25 with qxy the
    // mean of four x faces, two of which lie on the ring next to columns 2 and 4
    const std::string z = "   0.00E+00";
    const std::string zeros = " " + z + z + z + z + z;
    const std::string dxx = " " + z + "   5.00E-03   5.00E-03" + z + z;
    const std::string dyy = " " + z + "   5.00E-03   1.00E-02   5.00E-03" + z;
    const std::string pad(35, ' ');
    const std::string block =
        "1DISPERSION EQUATION COEFFICIENTS          =(D-IJ)*(B)*(POROS)/(GRID FACTOR)\n"
        "0" +
        pad + "XX COEFFICIENT\n\n" + zeros + "\n" + dxx + "\n" + dxx + "\n" + zeros + "\n" + "0" +
        pad + "YY COEFFICIENT\n\n" + zeros + "\n" + dyy + "\n" + zeros + "\n" + zeros + "\n" + "0" +
        pad + "XY COEFFICIENT\n\n" + zeros + "\n" + zeros + "\n" + zeros + "\n" + zeros + "\n" +
        "0" + pad + "YX COEFFICIENT\n\n" + zeros + "\n" + zeros + "\n" + zeros + "\n" + zeros +
        "\n";
    const std::size_t at = a.listing().find("1DISPERSION");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(a.listing().substr(at), block);

    // steady flow: step 2 computes nothing; NPNTD = 1 prints only in the first step ...
    std::size_t before = a.listing().size();
    m.run.N = 2;
    VELDSP(m, 1);
    EXPECT_EQ(a.listing().size(), before);
    // ... NPNTD = 2 in every step, showing the coefficients of the last computation
    m.run.N = 3;
    m.run.NPNTD = 2;
    VELDSP(m, 1);
    EXPECT_EQ(a.listing().substr(before), block);
}

} // namespace
} // namespace tarnix
