// Face flows, node velocities, their storage form, the velocity printout and the
// velocity file. Expected listing lines are written out by hand from the layouts;
// expected numbers come from Darcy's law for the uniform field of the fixture.
#include "velocity/velocity.hpp"
#include "velocity/velocity_internal.hpp"

#include "aquifer_fixture.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tarnix {
namespace {

using test::split_lines;

using test::Aquifer;
using test::UniformFieldSpec;

// Relative comparison for values computed along different floating-point paths.
void expect_rel(double actual, double expected, double rel, const char* what, int i, int j) {
    EXPECT_NEAR(actual, expected, rel * std::fabs(expected))
        << what << " at (" << i << "," << j << ")";
}

TEST(VelocityPass, UniformFlowAlongXGivesDarcyVelocitiesAndAxialDispersion) {
    UniformFieldSpec s;
    s.BETA = 10;
    s.DLTRAT = 0.1;
    Aquifer a(s);
    Model& m = a.m();
    const double q = test::face_flow_x(s); // 0.125 L^2/s
    VELDSP(m, 1);
    const auto& pg = m.pg;
    const auto& v = m.vel;
    const int NX = s.NX, NY = s.NY;

    for (int j = 2; j <= NY - 1; ++j) {
        for (int i = 2; i <= NX - 1; ++i) {
            // the face toward the inactive ring carries nothing
            expect_rel(pg.QFX(i, j), i <= NX - 2 ? q : 0.0, 1e-12, "QFX", i, j);
            EXPECT_EQ(pg.QFY(i, j), 0.0);
            // flux form after the call: the node mean of the two face flows
            const double node = (i == 2 || i == NX - 1) ? q / 2 : q;
            expect_rel(pg.VX(i, j), node, 1e-12, "VX", i, j);
            EXPECT_EQ(pg.VY(i, j), 0.0);
        }
    }
    // face velocity = Darcy flux over the effective volume, first face in loop order
    EXPECT_NEAR(v.VXMAX, q / s.b, 1e-12 * q / s.b);
    EXPECT_EQ(v.IXVX, 2);
    EXPECT_EQ(v.IYVX, 2);
    EXPECT_EQ(v.VYMAX, 1.0E-10);
    EXPECT_EQ(v.IXVY, 0);

    for (int j = 2; j <= NY - 1; ++j) {
        for (int i = 2; i <= NX - 1; ++i) {
            // DXX = BETA*|qx|/XDEL^2 on the faces between active subgrid columns
            expect_rel(v.DXX(i, j), i <= NX - 2 ? s.BETA * q / (s.XDEL * s.XDEL) : 0.0, 1e-12,
                       "DXX", i, j);
            // DYY = BETA*DLTRAT*|qxy|/YDEL^2; qxy next to the ring averages in its zero faces
            const double qxy = (i == 2 || i == NX - 1) ? q / 2 : q;
            expect_rel(v.DYY(i, j), j <= NY - 2 ? s.BETA * s.DLTRAT * qxy / (s.YDEL * s.YDEL) : 0.0,
                       1e-12, "DYY", i, j);
            EXPECT_EQ(v.DXY(i, j), 0.0) << i << "," << j;
            EXPECT_EQ(v.DYX(i, j), 0.0) << i << "," << j;
        }
    }
}

// Flow at an angle: the coefficients are the dispersion tensor of longitudinal and
// transverse dispersivity times THCK over the grid factor, computed here from the
// seepage velocity.
TEST(VelocityPass, ObliqueFlowMatchesTheDispersionTensor) {
    struct Case {
        double gx, gy;
    } cases[] = {{0.1, 0.1}, {0.2, 0.1}, {-0.05, 0.15}};
    for (const Case& c : cases) {
        UniformFieldSpec s;
        s.NX = 9;
        s.NY = 8;
        s.gx = c.gx;
        s.gy = c.gy;
        s.BETA = 20;
        s.DLTRAT = 0.2;
        Aquifer a(s);
        VELDSP(a.m(), 1);
        const auto& v = a.m().vel;

        const double vx = test::face_flow_x(s) / s.b, vy = test::face_flow_y(s) / s.b;
        const double speed = std::hypot(vx, vy);
        const double aL = s.BETA, aT = s.BETA * s.DLTRAT;
        const double Dxx = (aL * vx * vx + aT * vy * vy) / speed;
        const double Dyy = (aL * vy * vy + aT * vx * vx) / speed;
        const double Dxy = (aL - aT) * vx * vy / speed;
        const double cross = Dxy * s.b / (4 * s.XDEL * s.YDEL);
        // faces whose interpolated flows all lie inside the uniform field
        for (int i = 3; i <= s.NX - 3; ++i) {
            for (int j = 3; j <= s.NY - 3; ++j) {
                SCOPED_TRACE(::testing::Message() << "gx=" << c.gx << " gy=" << c.gy);
                expect_rel(v.DXX(i, j), Dxx * s.b / (s.XDEL * s.XDEL), 1e-12, "DXX", i, j);
                expect_rel(v.DYY(i, j), Dyy * s.b / (s.YDEL * s.YDEL), 1e-12, "DYY", i, j);
                expect_rel(v.DXY(i, j), cross, 1e-12, "DXY", i, j);
                expect_rel(v.DYX(i, j), cross, 1e-12, "DYX", i, j);
            }
        }
    }
}

// In a disturbed field each face takes the cross flow from the four faces around
// it; the expected values are built here from the heads themselves.
TEST(VelocityPass, CrossFlowIsInterpolatedFromTheFourNeighbouringFaces) {
    UniformFieldSpec s;
    s.NX = s.NY = 8;
    s.BETA = 10;
    s.DLTRAT = 0.3;
    Aquifer a(s);
    Model& m = a.m();
    auto h = [](int i, int j) { return 100 - 0.3 * i - 0.02 * i * i * j + 0.05 * j * j; };
    for (int j = 1; j <= s.NY; ++j)
        for (int i = 1; i <= s.NX; ++i) m.pg.HEAD(i, j) = h(i, j);
    VELDSP(m, 1);
    const double tx = s.T / s.XDEL, ty = s.T / s.YDEL;
    auto qx = [&](int i, int j) { return (h(i, j) - h(i + 1, j)) * tx; };
    auto qy = [&](int i, int j) { return (h(i, j) - h(i, j + 1)) * ty; };
    const double aL = s.BETA, aT = s.BETA * s.DLTRAT;
    const int i = 4, j = 4;
    {
        // face between columns 4 and 5: y flows of both columns, above and below
        const double x = qx(i, j);
        const double y = (qy(i, j - 1) + qy(i + 1, j - 1) + qy(i, j) + qy(i + 1, j)) / 4;
        const double V = std::hypot(x, y);
        expect_rel(m.vel.DXX(i, j), (aL * x * x + aT * y * y) / V / (s.XDEL * s.XDEL), 1e-12, "DXX",
                   i, j);
        expect_rel(m.vel.DXY(i, j), (aL - aT) * x * y / V / (4 * s.XDEL * s.YDEL), 1e-12, "DXY", i,
                   j);
    }
    {
        // face between rows 4 and 5: x flows of both rows, left and right
        const double x = (qx(i, j) + qx(i - 1, j) + qx(i - 1, j + 1) + qx(i, j + 1)) / 4;
        const double y = qy(i, j);
        const double V = std::hypot(x, y);
        expect_rel(m.vel.DYY(i, j), (aL * y * y + aT * x * x) / V / (s.YDEL * s.YDEL), 1e-12, "DYY",
                   i, j);
        expect_rel(m.vel.DYX(i, j), (aL - aT) * x * y / V / (4 * s.XDEL * s.YDEL), 1e-12, "DYX", i,
                   j);
    }
}

TEST(VelocityPass, FaceVelocityTakesTheSmallerActiveVolume) {
    UniformFieldSpec s;
    s.gx = 0; // only the faces set below carry flow
    Aquifer a(s);
    Model& m = a.m();
    auto& pg = m.pg;
    // face 3|4 in row 3: the neighbour holds less water, so the water moves faster there
    pg.THCK(4, 3) = 0.125;
    pg.HEAD(4, 3) = pg.HEAD(3, 3) - 1; // QFX(3,3) = 0.125
    // face 4|5 in row 4: the neighbour is outside the aquifer, its own node counts
    pg.THCK(5, 4) = 0;
    pg.HEAD(5, 4) = pg.HEAD(4, 4) - 1.5; // QFX(4,4) = 0.1875
    velocity_pass(m, 1);
    EXPECT_EQ(pg.QFX(3, 3), 0.125);
    EXPECT_EQ(pg.QFX(4, 4), 0.1875);
    // 0.125/0.125 = 1 beats 0.1875/0.25 = 0.75
    EXPECT_EQ(m.vel.VXMAX, 1.0);
    EXPECT_EQ(m.vel.IXVX, 3);
    EXPECT_EQ(m.vel.IYVX, 3);
    pg.THCK(4, 3) = 0.25;
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.VXMAX, 0.75);
    EXPECT_EQ(m.vel.IXVX, 4);
    EXPECT_EQ(m.vel.IYVX, 4);
}

TEST(VelocityPass, InjectionTimeLimitIncludesTheRetardationProduct) {
    UniformFieldSpec s;
    s.XDEL = s.YDEL = 2; // AREA 4
    s.b = 2;
    Aquifer a(s);
    Model& m = a.m();
    m.set.RF(1) = 1.5;
    m.set.RF2MIN(1) = 2;
    // no inflow cell: the initial value times the retardation product
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.TMV, 1000 * 100000 * 3.0);
    EXPECT_EQ(m.vel.IXTMV, 0);
    // an injection well of 1 L^3/s: SNK = -0.25, t = THCK/|SNK| = 8 s
    m.pg.REC(4, 3) = -1;
    // a discharge and a pumping well are not inflows and change nothing
    m.pg.RECH(3, 2) = 1e-3;
    m.pg.REC(5, 4) = 5;
    m.pg.REC(6, 5) = -1; // as fast, found later: the first cell stays
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.TMV, 24.0);
    EXPECT_EQ(m.vel.IXTMV, 4);
    EXPECT_EQ(m.vel.IYTMV, 3);
    // leakage into the aquifer (head below the source bed) and recharge add up
    m.pg.LEAK(2, 5) = 1;
    m.pg.WT(2, 5) = m.pg.HEAD(2, 5) + 0.25; // QL = -0.25
    m.pg.RECH(2, 5) = -0.125;               // SNK = -0.375, t = 5.33 s
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.TMV, 2 / 0.375 * 1.5 * 2);
    EXPECT_EQ(m.vel.IXTMV, 2);
    EXPECT_EQ(m.vel.IYTMV, 5);
}

TEST(VelocityPass, OfEqualLimitsTheFirstInColumnOrderIsKept) {
    UniformFieldSpec s;
    s.gx = 0;
    Aquifer a(s);
    Model& m = a.m();
    auto& pg = m.pg;
    // one lowered head in row 2 and one in row 4: four x faces and four y faces as
    // fast as one another; the columns are searched first, then the rows
    pg.HEAD(6, 2) = pg.HEAD(5, 2) - 1;
    pg.HEAD(4, 4) = pg.HEAD(3, 4) - 1;
    // two injection wells as fast as one another
    pg.REC(5, 2) = -1;
    pg.REC(3, 4) = -1;
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.IXVX, 3);
    EXPECT_EQ(m.vel.IYVX, 4);
    EXPECT_EQ(m.vel.IXVY, 4);
    EXPECT_EQ(m.vel.IYVY, 3);
    EXPECT_EQ(m.vel.IXTMV, 3);
    EXPECT_EQ(m.vel.IYTMV, 4);
}

TEST(VelocityPass, LimitsAreSoughtOnlyInTheSubgridAndItsRim) {
    UniformFieldSpec s;
    s.NX = 10;
    s.gx = 0;
    Aquifer a(s);
    Model& m = a.m();
    m.grid.ISUBG = 1;
    m.grid.IX1 = 3;
    m.grid.IX2 = 4;
    m.grid.NMX = 2;
    m.pg.HEAD(7, 3) = m.pg.HEAD(6, 3) - 8; // fast face 6|7, beyond the rim column 5
    m.pg.HEAD(6, 4) = m.pg.HEAD(5, 4) + 1; // slower face 5|6, on the rim
    m.pg.REC(8, 2) = -1;                   // an injection well far from the subgrid
    velocity_pass(m, 1);
    EXPECT_EQ(m.vel.IXVX, 5);
    EXPECT_EQ(m.vel.IYVX, 4);
    EXPECT_EQ(m.vel.IXTMV, 0);
    // the velocities themselves are computed everywhere
    EXPECT_NE(m.pg.QFX(6, 3), 0.0);
}

TEST(VelocityCall, RecomputationAndOutputTriggers) {
    struct Recompute {
        double S;
        int IRDEF, KPER, N;
        bool expected;
    } recompute[] = {
        {0, 0, 1, 1, true},    {0, 0, 1, 2, false},   {0, 0, 2, 1, false},
        {0, 1, 2, 1, true},    {0, 1, 2, 3, true}, // redefined: every step, heads or not
        {1e-4, 0, 1, 5, true}, {1e-4, 0, 3, 2, true},
    };
    for (const auto& c : recompute) {
        UniformFieldSpec s;
        Aquifer a(s);
        a.m().par.S = c.S;
        a.m().run.IRDEF = c.IRDEF;
        a.m().run.KPER = c.KPER;
        a.m().run.N = c.N;
        EXPECT_EQ(velocities_recomputed(a.m()), c.expected)
            << "S=" << c.S << " IRDEF=" << c.IRDEF << " KPER=" << c.KPER << " N=" << c.N;
    }

    struct Trigger {
        int V, N, NTIM, ILAST;
        bool expected;
    } triggers[] = {
        {0, 1, 5, 1, false}, {-1, 1, 5, 0, true},  {-1, 2, 5, 1, false}, {-2, 5, 5, 0, true},
        {-2, 3, 5, 1, true}, {-2, 3, 5, 0, false}, {3, 6, 10, 0, true},  {3, 7, 10, 1, false},
        {1, 4, 10, 0, true}, {-3, 1, 1, 1, false},
    };
    for (const auto& c : triggers)
        EXPECT_EQ(output_triggered(c.V, c.N, c.NTIM, c.ILAST), c.expected)
            << "V=" << c.V << " N=" << c.N << " NTIM=" << c.NTIM << " ILAST=" << c.ILAST;
}

TEST(VelocityCall, PrintoutShowsVelocitiesAtTheNodes) {
    UniformFieldSpec s;
    s.NX = 4;
    s.NY = 3;
    Aquifer a(s);
    Model& m = a.m();
    m.run.NPNTVL = 1;
    velocity_pass(m, 1);
    print_velocities(m);
    // q = 0.125 across the one interior face, each node has it on one side: 0.0625/0.25
    const std::string zero = "   0.000E+00";
    const std::string zeros = " " + zero + zero + zero + zero + "\n";
    const std::string at_nodes = std::string(" ") + std::string(25, ' ') + "AT NODES\n\n";
    EXPECT_EQ(a.listing(), "1X VELOCITIES\n" + at_nodes + zeros + " " + zero +
                               "   2.500E-01   2.500E-01" + zero + "\n" + zeros +
                               "1Y VELOCITIES\n" + at_nodes + zeros + zeros + zeros);
}

// Steady flow: the step-2 printout shows the velocities of step 1 although the heads
// have been disturbed since, and the node values are again in flux form afterwards.
TEST(VelocityCall, SteadyFlowKeepsTheFirstStepVelocities) {
    UniformFieldSpec s;
    s.BETA = 1;
    s.DLTRAT = 0.1;
    Aquifer a(s);
    Model& m = a.m();
    m.run.NPNTVL = 2;
    VELDSP(m, 1);
    const double vx = m.pg.VX(3, 3), qfx = m.pg.QFX(3, 3), dxx = m.vel.DXX(3, 3);
    const int nmov = m.run.NMOV;
    const double timv = m.time.TIMV;
    ASSERT_EQ(a.listing().find("X VELOCITIES"), std::string::npos);
    const std::size_t step1 = a.listing().size();

    m.run.N = 2;
    m.pg.HEAD(4, 3) += 5; // would change the face flows if they were recomputed
    m.time.TIM(2) = 3000; // would change the move count
    VELDSP(m, 1);
    EXPECT_EQ(m.pg.QFX(3, 3), qfx);
    EXPECT_NEAR(m.pg.VX(3, 3), vx, 1e-15 * vx);
    EXPECT_EQ(m.vel.DXX(3, 3), dxx);
    EXPECT_EQ(m.run.NMOV, nmov);
    EXPECT_EQ(m.time.TIMV, timv);
    const std::string step2 = a.listing().substr(step1);
    EXPECT_EQ(step2.find("STABILITY"), std::string::npos);
    // node (3,3) in the printed row 3: velocity 0.125/0.25, not the flux 0.125
    const auto lines = split_lines(step2);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "1X VELOCITIES");
    EXPECT_EQ(lines[5].substr(1 + 2 * 12, 12), "   5.000E-01");
}

TEST(VelocityFile, OneBlockPerTriggeredStepReadsBackAsTheVelocities) {
    test::TempDir dir;
    UniformFieldSpec s;
    s.NX = 10; // two lines of eight and two per row
    s.NY = 4;
    Aquifer a(s);
    Model& m = a.m();
    m.io.dir = dir.path();
    m.par.S = 1e-4; // transient: the velocities change from step to step
    m.run.NPNCHV = 2;
    m.run.NPNTVL = 2;
    auto disturb = [&](int N) {
        for (int j = 1; j <= s.NY; ++j)
            for (int i = 1; i <= s.NX; ++i)
                m.pg.HEAD(i, j) = 100 - 0.037 * i * i - 0.11 * N * j + 0.013 * i * j;
        m.run.N = N;
        m.time.TIM(N) = 1000;
    };

    std::vector<std::vector<double>> expected; // velocities as stored, per triggered step
    for (int N = 1; N <= 4; ++N) {
        disturb(N);
        VELDSP(m, 1);
        if (N == 1) {
            EXPECT_FALSE(dir.exists("biovel.out")); // not before its first trigger
        }
        if (N % 2 != 0) continue;
        std::vector<double> block;
        for (int j = 1; j <= s.NY; ++j) {
            for (int i = 1; i <= s.NX; ++i) block.push_back(m.pg.VX(i, j) / m.pg.THCK(i, j));
            for (int i = 1; i <= s.NX; ++i) block.push_back(m.pg.VY(i, j) / m.pg.THCK(i, j));
        }
        // the ring is outside the aquifer and holds zero
        for (double& x : block)
            if (std::isnan(x)) x = 0;
        expected.push_back(block);
    }
    m.io.vel.flush();
    const auto lines = split_lines(dir.read("biovel.out"));
    const std::size_t block_lines = 1 + 2 * s.NY * 2;
    ASSERT_EQ(lines.size(), 2 * block_lines);
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(lines[b * block_lines], "  10   4      10.0       5.0 0.0000000 0.0000000");
        std::vector<double> values;
        for (std::size_t k = 1; k < block_lines; ++k) {
            const std::string& line = lines[b * block_lines + k];
            // eight fields of ten columns, then the rest of the row
            EXPECT_EQ(line.size(), (k % 2 == 1) ? 80u : 20u) << "line " << k;
            for (std::size_t p = 0; p + 10 <= line.size(); p += 10)
                values.push_back(std::strtod(line.substr(p, 10).c_str(), nullptr));
        }
        ASSERT_EQ(values.size(), expected[b].size());
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR(values[k], expected[b][k], 5.000001e-8) << "block " << b << " value " << k;
    }
    // the listing printed the same velocities: node (5,2) of step 4
    const std::string& listing = a.listing();
    const std::size_t last = listing.rfind("1X VELOCITIES");
    ASSERT_NE(last, std::string::npos);
    const auto printed = split_lines(listing.substr(last));
    const double vx52 = std::strtod(printed[4].substr(1 + 4 * 12, 12).c_str(), nullptr);
    EXPECT_NEAR(vx52, expected[1][4 + s.NX * 2], 5e-4 * std::fabs(vx52));
}

} // namespace
} // namespace tarnix
