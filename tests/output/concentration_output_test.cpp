// The concentration output on small states set up directly in the model: the
// print points, the initial printout, the maps, profile records, change maps
// and mass-balance block of a later print point, the error estimates, and the
// observation-well write-outs under transient and steady flow. Every expected
// line is written out by hand from its layout.
#include "output/concentration_output.hpp"
#include "output/output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnix {
namespace {

// A 2 x 2 grid without subgrid, one solute and one population, every file of
// the output captured in memory.
struct OutputFixture {
    std::unique_ptr<Model> owner = make_model();
    Model& m = *owner;
    std::string listing, profile, obs[NOBSMAX];

    OutputFixture(int nsol = 1, int npop = 1) {
        auto& g = m.grid;
        g.NX = g.NY = 2;
        g.NMX = g.NMY = 2;
        g.IX1 = g.IY1 = 1;
        g.IX2 = g.IY2 = 1;
        m.run.nsol = nsol;
        m.run.npop = npop;
        m.run.NPNTMV = 999;
        m.io.listing.capture(&listing, "tarnix.out");
        m.io.profile.capture(&profile, "bioprof.out");
        for (int k = 0; k < NOBSMAX; ++k) m.io.obs[k].capture(&obs[k], "bioobs.out");
    }
    void flush() {
        m.io.listing.flush();
        m.io.profile.flush();
        for (auto& f : m.io.obs) f.flush();
    }
};

int count_lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

std::string line_at(const std::string& s, int n) { // 1-based
    std::size_t b = 0;
    for (int k = 1; k < n; ++k) b = s.find('\n', b) + 1;
    return s.substr(b, s.find('\n', b) - b);
}

TEST(ConcentrationOutput, PrintPoints) {
    struct Case {
        int IMOV, NMOV, NPNTMV, N, NTIM, NPNT, ILAST;
        bool print;
    };
    const Case cases[] = {
        {0, 0, 999, 0, 10, 5, 0, true},   // the initial printout
        {5, 12, 999, 3, 10, 5, 0, false}, // not the last move
        {12, 12, 999, 5, 10, 5, 0, true}, // last move of a step selected by NPNT
        {12, 12, 999, 3, 10, 5, 0, false},
        {12, 12, 999, 4, 10, 0, 0, false}, // NPNT = 0 selects nothing by itself
        {12, 12, 999, 10, 10, 0, 0, true}, // ... N = NTIM does
        {12, 12, 999, 4, 10, 0, 1, true},  // ... and so does the end of the period
        {8, 12, 4, 3, 10, 0, 0, true},     // a multiple of the move interval
        {6, 12, 4, 3, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        RunControl run{};
        run.IMOV = c.IMOV;
        run.NMOV = c.NMOV;
        run.NPNTMV = c.NPNTMV;
        run.N = c.N;
        run.NTIM = c.NTIM;
        run.NPNT = c.NPNT;
        run.ILAST = c.ILAST;
        EXPECT_EQ(is_print_point(run), c.print) << "IMOV " << c.IMOV << " N " << c.N;
    }
}

void fill_maps(Model& m) {
    auto& sg = m.sg;
    sg.CONC(1, 1, 1) = 1.5;
    sg.CONC(2, 1, 1) = 2.5;
    sg.CONC(1, 2, 1) = 0.125;
    sg.CONC(2, 2, 1) = 100.0;
    sg.BIOM(1, 2, 1) = 3.0;
    sg.BIOM(2, 2, 1) = 0.5;
}

const char* const maps_text = " Solute   1\n"
                              "  0.1500E+01  0.2500E+01\n"
                              "  0.1250E+00  0.1000E+03\n"
                              " population   1\n"
                              "  0.0000E+00  0.0000E+00\n"
                              "  0.3000E+01  0.5000E+00\n";

// Before the first step: the header without DELTA T, the maps and one profile
// block, nothing else.
TEST(ConcentrationOutput, InitialPrintout) {
    OutputFixture f;
    fill_maps(f.m);
    f.m.run.NUMOBS = 1;
    CONOUT(f.m);
    f.flush();
    EXPECT_EQ(f.listing, std::string("1CONCENTRATION\n"
                                     "\n"
                                     " NUMBER OF TIME STEPS =     0\n"
                                     "        TIME(SECONDS) =  0.00000E+00\n"
                                     "   CHEM.TIME(SECONDS) =  0.00000E+00\n"
                                     "   CHEM.TIME(DAYS)    =  0.00000E+00\n"
                                     "        TIME(YEARS)   =  0.00000E+00\n"
                                     "   CHEM.TIME(YEARS)   =  0.00000E+00\n"
                                     "  NO. MOVES COMPLETED =     0\n"
                                     " \n") +
                             maps_text);
    EXPECT_EQ(f.profile, " Time =   0.00     days\n"
                         "   1 0.125      3.00    \n"
                         "   2  100.     0.500    \n");
    EXPECT_EQ(f.obs[0], "");
}

// A print point during the run: the concentration block with DELTA T, then the
// change maps and the mass balance.
TEST(ConcentrationOutput, PrintPointWithChangeMapsAndMassBalance) {
    for (int npdelc : {1, 0}) {
        SCOPED_TRACE(npdelc);
        OutputFixture f;
        auto& m = f.m;
        fill_maps(m);
        m.run.N = 2;
        m.run.NTIM = 2;
        m.run.IMOV = m.run.NMOV = 3;
        m.run.NPDELC = npdelc;
        m.time.TIM(2) = 86400.0;
        m.time.SUMT = 31557600.0;  // one year
        m.time.SUMTCH = 3155760.0; // a tenth of a year
        // changes since the start: +2.5, -2.5, +0.49, -0.5
        m.sg.CONC0(1, 1, 1) = 1.5 - 2.5;
        m.sg.CONC0(2, 1, 1) = 2.5 + 2.5;
        m.sg.CONC0(1, 2, 1) = 0.125 - 0.49;
        m.sg.CONC0(2, 2, 1) = 100.5;
        auto& mb = m.mb;
        mb.CMBIN(1) = 100.0;
        mb.CMBOUT(1) = -20.0;
        mb.CMPIN(1) = -50.0;
        mb.CMPOUT(1) = 30.0;
        mb.CMDEC(1) = -5.0;
        mb.CMNET(1) = 100.0;
        mb.CMDIS0(1) = 200.0;
        mb.CMDIS(1) = 290.0;
        mb.CMDCHG(1) = 90.0;
        mb.CMSCHG(1) = 90.0;
        mb.CMDEG(1) = -2.0;
        mb.CMPROD(1) = 1.0;
        CONOUT(m);
        f.flush();
        const std::string times = " NUMBER OF TIME STEPS =     2\n"
                                  "        DELTA T       =   86400.    \n"
                                  "        TIME(SECONDS) =  0.31558E+08\n"
                                  "   CHEM.TIME(SECONDS) =  0.31558E+07\n"
                                  "   CHEM.TIME(DAYS)    =  0.36525E+02\n"
                                  "        TIME(YEARS)   =  0.10000E+01\n"
                                  "   CHEM.TIME(YEARS)   =  0.10000E+00\n"
                                  "  NO. MOVES COMPLETED =     3\n"
                                  " \n";
        std::string expected = "1CONCENTRATION\n\n" + times + maps_text;
        if (npdelc != 0)
            expected += "1CHANGE IN CONCENTRATION\n\n" + times +
                        " Solute   1\n"
                        "0  3 -3\n"
                        "0  0 -1\n";
        // CRES = 100 - 90 - 5 - 2 + 1 = 4; ERR1 = 400/150; ERR2 = -400/(200 - 100)
        expected += " Solute   1\n"
                    " \n"
                    " CHEMICAL MASS BALANCE\n"
                    " \n"
                    "        MASS IN BOUNDARIES     =  0.10000E+03\n"
                    "        MASS OUT BOUNDARIES    = -0.20000E+02\n"
                    "        MASS PUMPED IN         =  0.50000E+02\n"
                    "        MASS PUMPED OUT        = -0.30000E+02\n"
                    "        MASS LOST BY DECAY     = -0.50000E+01\n"
                    "        MASS ADSORBED ON SOLIDS=  0.00000E+00\n"
                    "        INITIAL MASS ADSORBED  =  0.00000E+00\n"
                    "        INFLOW MINUS OUTFLOW   =  0.10000E+03\n"
                    "        INITIAL MASS DISSOLVED =  0.20000E+03\n"
                    "        PRESENT MASS DISSOLVED =  0.29000E+03\n"
                    "        CHANGE MASS DISSOLVED  =  0.90000E+02\n"
                    "        CHANGE TOTL.MASS STORED=  0.90000E+02\n"
                    "        mass lost by degradation=-0.20000E+01\n"
                    "        mass gain by production=  0.10000E+01\n"
                    "      COMPARE RESIDUAL WITH NET FLUX AND MASS ACCUMULATION:\n"
                    "        MASS BALANCE RESIDUAL  =  0.40000E+01\n"
                    "        ERROR  (AS PERCENT)    =  0.26667E+01\n"
                    "      COMPARE INITIAL MASS STORED WITH CHANGE IN MASS STORED:\n"
                    "        ERROR  (AS PERCENT)    = -0.40000E+01\n";
        EXPECT_EQ(f.listing, expected);
        EXPECT_EQ(f.profile, " Time =   36.5     days\n"
                             "   1 0.125      3.00    \n"
                             "   2  100.     0.500    \n");
    }
}

// When the second error's denominator, initial mass stored less net inflow, is
// zero, the listing shows what IEEE division gives: Infinity, or NaN for a zero
// residual; the second comparison is skipped without initial dissolved mass or
// when more came in than was stored.
TEST(ConcentrationOutput, MassBalanceErrorEstimates) {
    struct Case {
        double CMBIN, CMPIN, CMNET, CMSCHG, CMDIS0, CMSRB0;
        double ERR1;
        bool second;
        const char* err2_line; // nullptr: checked as a number below
        double ERR2;
    };
    const Case cases[] = {
        // no inflow at all: ERR1 = 0; CRES = 0 - 10 = -10, ERR2 = 1000/50
        {0, 0, 0, 10, 50, 0, 0.0, true, nullptr, 20.0},
        // stored 30 + 20 equals the net inflow 50: CRES = 50 - 40 = 10
        {50, 0, 50, 40, 30, 20, 20.0, true, "        ERROR  (AS PERCENT)    =    -Infinity\n", 0},
        {50, 0, 50, 60, 30, 20, -20.0, true, "        ERROR  (AS PERCENT)    =     Infinity\n", 0},
        {50, 0, 50, 50, 30, 20, 0.0, true, "        ERROR  (AS PERCENT)    =          NaN\n", 0},
        // without initial dissolved mass, or with more net inflow than stored: no second
        {50, 0, 50, 40, 0, 20, 20.0, false, nullptr, 0},
        {50, -50, 100, 90, 30, 20, 10.0, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CMSCHG);
        OutputFixture f;
        auto& mb = f.m.mb;
        mb.CMBIN(1) = c.CMBIN;
        mb.CMPIN(1) = c.CMPIN;
        mb.CMNET(1) = c.CMNET;
        mb.CMSCHG(1) = c.CMSCHG;
        mb.CMDIS0(1) = c.CMDIS0;
        mb.CMSRB0(1) = c.CMSRB0;
        const MassBalanceErrors e = mass_balance_errors(mb, 1);
        EXPECT_DOUBLE_EQ(e.ERR1, c.ERR1);
        EXPECT_EQ(e.second, c.second);
        if (c.second && !c.err2_line) {
            EXPECT_DOUBLE_EQ(e.ERR2, c.ERR2);
        }
        f.m.run.N = 1;
        f.m.run.NTIM = 1;
        CONOUT(f.m);
        f.flush();
        const std::string compare =
            "      COMPARE INITIAL MASS STORED WITH CHANGE IN MASS STORED:\n";
        EXPECT_EQ(f.listing.find(compare) != std::string::npos, c.second);
        if (c.err2_line) {
            EXPECT_NE(f.listing.find(compare + c.err2_line), std::string::npos);
        }
    }
}

// Transient flow keeps one record per step and writes them at step 50 and at the
// last step (70): 50 records, then 20 holding steps 51 to 70.
TEST(ConcentrationOutput, ObservationWellsTransient) {
    OutputFixture f(1, 0);
    auto& m = f.m;
    m.par.S = 1.0E-4;
    m.run.NUMOBS = 1;
    m.obs.IXOBS(1) = m.obs.IYOBS(1) = 1;
    m.run.NTIM = 70;
    m.run.NMOV = 2;
    for (int N = 1; N <= 70; ++N) {
        m.run.N = N;
        m.time.TIM(N) = 86400.0;
        for (int IMOV = 1; IMOV <= 2; ++IMOV) {
            m.run.IMOV = IMOV;
            if (IMOV == 2) { // as the mover stores it, in slot N mod 50
                const int r = N % 50 == 0 ? 50 : N % 50;
                m.obs.TOBS(r) = N * 86400.0;
                m.obs.COBS(1, r, 1) = N;
            }
            CONOUT(m);
            f.flush();
            if (N == 50 && IMOV == 2) {
                EXPECT_EQ(count_lines(f.obs[0]), 50);
            }
            if (N == 51) {
                EXPECT_EQ(count_lines(f.obs[0]), 50);
            }
        }
    }
    ASSERT_EQ(count_lines(f.obs[0]), 70);
    EXPECT_EQ(line_at(f.obs[0], 1), "  1    1.000 0.100E+01");
    EXPECT_EQ(line_at(f.obs[0], 50), " 50   50.000 0.500E+02");
    EXPECT_EQ(line_at(f.obs[0], 51), "  1   51.000 0.510E+02");
    EXPECT_EQ(line_at(f.obs[0], 70), " 20   70.000 0.700E+02");
}

// Steady flow keeps one record per move: 30 moves give one block of 30; 60 give
// 50 at move 50 and 10 at move 60. A well outside the transport subgrid gets the
// note in the listing at each write-out, and zero records.
TEST(ConcentrationOutput, ObservationWellsSteadyAndOutsideSubgrid) {
    for (int NMOV : {30, 60}) {
        SCOPED_TRACE(NMOV);
        OutputFixture f(1, 1);
        auto& m = f.m;
        m.run.NUMOBS = 2;
        m.obs.IXOBS(1) = m.obs.IYOBS(1) = 1;
        m.obs.IXOBS(2) = 2; // beyond IX2 = 1
        m.obs.IYOBS(2) = 1;
        m.run.N = 1;
        m.run.NTIM = 5;
        m.run.NMOV = NMOV;
        for (int IMOV = 1; IMOV <= NMOV; ++IMOV) {
            m.run.IMOV = IMOV;
            const int r = IMOV % 50 == 0 ? 50 : IMOV % 50;
            m.obs.TOBS(r) = IMOV * 86400.0;
            m.obs.COBS(1, r, 1) = 0.5 * IMOV;
            m.obs.BOBS(1, r, 1) = 2.0;
            CONOUT(m);
        }
        f.flush();
        const std::string note = "    ** NOTE **  THIS OBS. WELL IS LOCATED OUTSIDE\n"
                                 "                OF THE TRANSPORT SUBGRID\n";
        EXPECT_EQ(f.listing, NMOV == 30 ? note : note + note);
        ASSERT_EQ(count_lines(f.obs[0]), NMOV);
        ASSERT_EQ(count_lines(f.obs[1]), NMOV);
        EXPECT_EQ(line_at(f.obs[0], 1), "  1    1.000 0.500E+00 0.200E+01");
        EXPECT_EQ(line_at(f.obs[1], 1), "  1    1.000 0.000E+00 0.000E+00");
        EXPECT_EQ(line_at(f.obs[0], 30), " 30   30.000 0.150E+02 0.200E+01");
        if (NMOV == 60) {
            EXPECT_EQ(line_at(f.obs[0], 60), " 10   60.000 0.300E+02 0.200E+01");
        }
    }
}

} // namespace
} // namespace tarnix
