// Head printout: initial heads, the full printout with rounded heads, drawdown
// and both water budgets. Expected lines are written out by hand from the layouts.
#include "flow_fixture.hpp"

#include "flow/flow.hpp"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

using test::split_lines;

TEST(HeadOutput, InitialHeadsOnlyHeaderAndFullMap) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    test::FlowProblem a;
    a.NX = 12;
    a.NY = 3;
    a.WT = 123.25;
    test::setup_aquifer(m, a, &listing);
    m.pg.HEAD(1, 1) = -999.5;
    m.pg.HEAD(2, 1) = 10000.0; // too wide for F12.7
    HEDOUT(m);
    m.io.listing.flush();

    const std::string z = "   0.0000000";
    const std::string h = " 123.2500000";
    std::string row2 = " " + z;
    for (int k = 0; k < 9; ++k) row2 += h;
    const std::vector<std::string> expected = {
        "1HEAD DISTRIBUTION - ROW",
        " NUMBER OF TIME STEPS =     0",
        "        TIME(SECONDS) =  0.00000E+00",
        "        TIME(DAYS)    =  0.00000E+00",
        "        TIME(YEARS)   =  0.00000E+00",
        " ",
        " -999.5000000************" + z + z + z + z + z + z + z + z,
        " " + z + z,
        row2,
        " " + h + z,
        " " + z + z + z + z + z + z + z + z + z + z,
        " " + z + z,
    };
    EXPECT_EQ(split_lines(listing), expected);
}

// A 5 x 4 grid whose interior holds five active nodes and one inactive node (3,3),
// with wells, diffuse fluxes and leakage of both signs.
TEST(HeadOutput, FullPrintoutMapsAndBothBudgets) {
    std::string listing; // outlives the model, whose listing flushes into it
    auto model = make_model();
    Model& m = *model;
    test::FlowProblem a;
    a.S = 0.001;
    a.WT = 10;
    test::setup_aquifer(m, a, &listing);
    auto& pg = m.pg;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 5; ++i) pg.HEAD(i, j) = pg.HEADIN(i, j) = pg.WT(i, j) = 10;
    pg.THCK(3, 3) = 0;
    pg.HEAD(2, 2) = 9.5;  // drawdown 0.5 prints 1
    pg.HEAD(3, 2) = 10.5; // a rise of 0.5 prints -1
    pg.HEAD(4, 2) = 9.51; // 0.49 prints 0
    pg.HEAD(2, 3) = 7.0;
    pg.HEAD(3, 3) = 12.25; // outside the aquifer: in the head maps, 0 in the drawdown map
    pg.HEAD(1, 4) = -2.5;
    pg.REC(2, 2) = 0.5;
    pg.REC(4, 2) = -0.25;
    pg.REC(3, 3) = 5.0; // outside the aquifer: counts nowhere
    pg.RECH(2, 3) = 1e-3;
    pg.RECH(3, 2) = -2e-3;
    pg.LEAK(4, 3) = 1e-4;
    pg.WT(4, 3) = 12;     // leakage in: 100 * 1e-4 * 2
    pg.LEAK(3, 2) = 1e-4; // leakage out: 100 * 1e-4 * (-0.5)
    m.flow.CUMRI = -200;
    m.flow.CUMPW = 1000;
    m.flow.CUMLI = 500;
    m.flow.CUMLO = -100;
    m.run.N = 3;
    m.time.SUMT = 172800;
    HEDOUT(m);
    m.io.listing.flush();

    const std::vector<std::string> header = {
        "1HEAD DISTRIBUTION - ROW",
        " NUMBER OF TIME STEPS =     3",
        "        TIME(SECONDS) =  0.17280E+06",
        "        TIME(DAYS)    =  0.20000E+01",
        "        TIME(YEARS)   =  0.54757E-02",
        " ",
    };
    std::vector<std::string> expected = header;
    for (const char* line : {
             "   10.0000000  10.0000000  10.0000000  10.0000000  10.0000000",
             "   10.0000000   9.5000000  10.5000000   9.5100000  10.0000000",
             "   10.0000000   7.0000000  12.2500000  10.0000000  10.0000000",
             "   -2.5000000  10.0000000  10.0000000  10.0000000  10.0000000",
         })
        expected.push_back(line);
    expected.insert(expected.end(), header.begin(), header.end());
    for (const char* line : {
             "   10  10  10  10  10",
             "   10  10  11  10  10",
             "   10   7  12  10  10",
             "   -3  10  10  10  10",
             "1DRAWDOWN",
             "       0    0    0    0    0",
             "       0    1   -1    0    0",
             "       0    3    0    0    0",
             "       0    0    0    0    0",
             // storage release 0.1 * (0.5 - 0.5 + 0.49 + 3); in = 0.349 + 200 + 500,
             // out = 1000 + 100, error = -399.651 * 100 / 900.1745
             "0  CUMULATIVE MASS BALANCE -- (IN L**3) ",
             "",
             "",
             "    RECHARGE AND INJECTION     = -0.20000E+03",
             "    PUMPAGE AND E-T WITHDRAWAL =  0.10000E+04",
             "    CUMULATIVE  NET  PUMPAGE   =  0.80000E+03",
             "    WATER RELEASE FROM STORAGE =  0.34900E+00",
             "    LEAKAGE INTO AQUIFER       =  0.50000E+03",
             "    LEAKAGE OUT OF AQUIFER     = -0.10000E+03",
             "    CUMULATIVE  NET  LEAKAGE   =  0.40000E+03",
             "0       MASS BALANCE RESIDUAL  =  -399.65    ",
             "        ERROR  (AS PERCENT)    =  -44.397    ",
             "",
             "0  RATE MASS BALANCE -- (IN C.F.S.) ",
             "",
             "",
             "    LEAKAGE INTO AQUIFER       =  0.20000E-01",
             "    LEAKAGE OUT OF AQUIFER     = -0.50000E-02",
             "    NET LEAKAGE    (QNET)      =  0.15000E-01",
             "    RECHARGE AND INJECTION     = -0.45000E+00",
             "    PUMPAGE AND E-T WITHDRAWAL =  0.60000E+00",
             "    NET WITHDRAWAL   (TPUM)    =  0.15000E+00",
         })
        expected.push_back(line);
    EXPECT_EQ(split_lines(listing), expected);
}

} // namespace
} // namespace tarnix
