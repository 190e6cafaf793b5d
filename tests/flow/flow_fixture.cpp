/*
 * Builds small aquifers directly in a Model so the flow solver can run without a deck, and helps
 * check what it prints. A test calls setup_aquifer first, then make_leaky and its own well edits,
 * then flow_step for each time step; these calls share state only through the Model. The remaining
 * functions work on plain text taken from, or expected in, the listing.
 */
#include "flow_fixture.hpp"

#include "flow/flow.hpp"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tarnix::test {

void setup_aquifer(Model& m, const FlowProblem& a, std::string* listing) {
    auto& g = m.grid;
    auto& pg = m.pg;
    g.NX = a.NX;
    g.NY = a.NY;
    g.XDEL = a.XDEL;
    g.YDEL = a.YDEL;
    g.RDX = 1 / a.XDEL;
    g.RDY = 1 / a.YDEL;
    g.RDXY = g.RDX * g.RDY;
    g.AREA = a.XDEL * a.YDEL;
    g.NMX = a.NX;
    g.NMY = a.NY;
    g.IX1 = g.IY1 = 1;
    g.IX2 = a.NX - 1;
    g.IY2 = a.NY - 1;
    m.par.S = a.S;
    m.par.POROS = a.POROS;
    m.par.RPOR = 1 / a.POROS;
    m.par.ANFCTR = a.ANFCTR;
    m.par.TOL = a.TOL;
    m.run.NITP = a.NITP;
    m.run.ITMAX = a.ITMAX;
    m.run.KPER = 1;
    m.run.N = 0;
    m.run.IRDEF = 0;
    m.run.NTIM = 100;
    m.time.SUMT = 0;
    m.flow.RELAX = 1.0;

    // Wrapping a.T forces the outer ring to zero whatever the caller's function returns, so the
    // faces towards i = NX and j = NY get a zero term and the edge carries no flow.
    auto T = [&](int i, int j) {
        if (i <= 1 || i >= a.NX || j <= 1 || j >= a.NY) return 0.0;
        return a.T(i, j);
    };
    for (int j = 2; j <= a.NY - 1; ++j) {
        for (int i = 2; i <= a.NX - 1; ++i) {
            const double t = T(i, j);
            // Skipping a non-conducting node also avoids 0/0 below when its neighbour does not
            // conduct either.
            if (t == 0) continue;
            const double te = T(i + 1, j), ts = T(i, j + 1);
            // The terms at (i,j) belong to the faces towards i + 1 and j + 1. With 0.01 on both
            // sides and XDEL = 10 the first is 2e-4 / 0.2 = 1e-3; a zero neighbour makes it 0.
            pg.TMRX(i, j, 1) = 2 * t * te / ((t + te) * a.XDEL);
            pg.TMRX(i, j, 2) = 2 * t * ts / ((t + ts) * a.YDEL) * a.ANFCTR;
        }
    }
    for (int j = 1; j <= a.NY; ++j) {
        for (int i = 1; i <= a.NX; ++i) {
            pg.THCK(i, j) = (T(i, j) != 0) ? a.thickness * a.POROS : 0.0;
            pg.WT(i, j) = (pg.THCK(i, j) != 0) ? a.WT : 0.0;
            pg.HEAD(i, j) = pg.HEADPR(i, j) = pg.HEADIN(i, j) = pg.WT(i, j);
        }
    }
    if (listing) m.io.listing.capture(listing, "tarnix.out");
}

// Call it after setup_aquifer, which would reset WT and the heads. HEADIN moves too, so the node
// starts with no drawdown.
void make_leaky(Model& m, int i, int j, double leak, double wt) {
    auto& pg = m.pg;
    pg.LEAK(i, j) = leak;
    pg.WT(i, j) = wt;
    pg.HEAD(i, j) = pg.HEADPR(i, j) = pg.HEADIN(i, j) = wt;
}

void flow_step(Model& m, double dt) {
    // N must advance first because it indexes TIM. SUMT is advanced before the solve, so a
    // printout made when SIPFLO gives up already shows the end time of the failed step.
    m.run.N = m.run.N + 1;
    m.time.TIM(m.run.N) = dt;
    m.time.SUMT = m.time.SUMT + dt;
    SIPFLO(m);
}

double value_after(const std::string& text, const std::string& label) {
    std::size_t at = text.find(label);
    // Throwing keeps a missing label from passing as a small value in checks such as an error
    // below 0.1.
    if (at == std::string::npos) throw std::runtime_error("no line with " + label);
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

std::vector<std::string> row_of_three_final_output(const std::vector<std::string>& header) {
    std::vector<std::string> expected = {
        "0     *** EXECUTION TERMINATED -- MAX # ITERATIONS EXCEEDED",
        "                          FINAL OUTPUT FOLLOWS:",
    };
    expected.insert(expected.end(), header.begin(), header.end());
    for (const char* line : {
             "    0.0000000   0.0000000   0.0000000   0.0000000   0.0000000",
             "    0.0000000   9.7000000   9.4000000   9.7000000   0.0000000",
             "    0.0000000   0.0000000   0.0000000   0.0000000   0.0000000",
         })
        expected.push_back(line);
    expected.insert(expected.end(), header.begin(), header.end());
    // Rounded maps turn 9.7 into 10 and 9.4 into 9; drawdowns 0.3 and 0.6 print as 0 and 1.
    // Cumulative terms stay zero because the failed step is never added, while the rates use the
    // unfinished heads: 2 * 100 * 1e-4 * 0.3 = 0.006 leaks in, matching the well.
    for (const char* line : {
             "    0   0   0   0   0",
             "    0  10   9  10   0",
             "    0   0   0   0   0",
             "1DRAWDOWN",
             "       0    0    0    0    0",
             "       0    0    1    0    0",
             "       0    0    0    0    0",
             "0  CUMULATIVE MASS BALANCE -- (IN L**3) ",
             "",
             "",
             "    RECHARGE AND INJECTION     =  0.00000E+00",
             "    PUMPAGE AND E-T WITHDRAWAL =  0.00000E+00",
             "    CUMULATIVE  NET  PUMPAGE   =  0.00000E+00",
             "    WATER RELEASE FROM STORAGE =  0.00000E+00",
             "    LEAKAGE INTO AQUIFER       =  0.00000E+00",
             "    LEAKAGE OUT OF AQUIFER     =  0.00000E+00",
             "    CUMULATIVE  NET  LEAKAGE   =  0.00000E+00",
             "0       MASS BALANCE RESIDUAL  =   0.0000    ",
             "        ERROR  (AS PERCENT)    =   0.0000    ",
             "",
             "0  RATE MASS BALANCE -- (IN C.F.S.) ",
             "",
             "",
             "    LEAKAGE INTO AQUIFER       =  0.60000E-02",
             "    LEAKAGE OUT OF AQUIFER     =  0.00000E+00",
             "    NET LEAKAGE    (QNET)      =  0.60000E-02",
             "    RECHARGE AND INJECTION     =  0.00000E+00",
             "    PUMPAGE AND E-T WITHDRAWAL =  0.60000E-02",
             "    NET WITHDRAWAL   (TPUM)    =  0.60000E-02",
             " MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
             "      0.60000",
         })
        expected.push_back(line);
    return expected;
}

} // namespace tarnix::test
