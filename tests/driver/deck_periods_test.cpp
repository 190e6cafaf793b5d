// Records of later pumping periods: a kept period (flag 0 and a blank flag
// line), a redefinition with new wells and one without; the wells of the period
// before are shut for every solute. Listing pages written out from the layouts.
#include "deck_test_support.hpp"

namespace tarnix::test {
namespace {

using namespace std::string_literals;

std::string rf2min_line(const std::string& value) {
    return text({
        "0Particle Set  1 MINIMUM NONLINEAR RETARDATION FACTOR FOR THIS PUMPING PERIOD",
        "",
        sp(10) + " RF2MIN =   " + value,
    });
}

std::string steady_table(const std::string& steps) {
    return text({
        "1"s + sp(15) + "STEADY-STATE FLOW",
        "",
        sp(5) + "TIME INTERVALS (IN SEC) FOR SOLUTE-TRANSPORT SIMULATION",
        "   "s + steps,
    });
}

std::string kept_page(int kper) {
    return text({
        "1"s + sp(5) + "START PUMPING PERIOD NO.  " + std::to_string(kper),
        "",
        sp(2) + "NO PARAMETERS REDEFINED",
        "",
    });
}

std::string redefined_page(int kper) {
    return text({
        "1"s + sp(5) + "START PUMPING PERIOD NO.  " + std::to_string(kper),
        "",
        sp(2) + "THE FOLLOWING TIME STEP, PUMPAGE, AND PRINT PARAMETERS HAVE BEEN REDEFINED:",
        "",
    });
}

TEST(DeckPeriods, KeptAndRedefinedPeriods) {
    DeckCase c(fixture("pumping_periods.dat"));
    auto& m = c.m;
    c.first_deck();
    // the Langmuir set (LRFAC = 2*0.5*3/0.25 = 12) at the injected 8 mg/L: 1 + 12/(1 + 4)^2
    EXPECT_DOUBLE_EQ(m.set.RF2MIN(1), 1.48);
    ASSERT_EQ(m.sg.CSRC(3, 2, 1), 8.0);
    ASSERT_EQ(m.sg.CSRC(3, 2, 2), 6.0);

    const std::string four_steps = rep(" 0.78894E+07", 4);
    // flag 0, then a blank flag line: everything carries over
    EXPECT_EQ(c.period(2), kept_page(2) + steady_table(four_steps) + rf2min_line("1.4800E+00"));
    EXPECT_EQ(c.period(3), kept_page(3) + steady_table(four_steps) + rf2min_line("1.4800E+00"));
    EXPECT_EQ(m.pg.REC(3, 2), -0.005);

    // redefinition with a new pumping well: the injection well is shut and its
    // source concentration cleared for both solutes, although recharge still
    // enters there; the largest concentration is the resident 1.0 and 0.5 mg/L,
    // and the set keeps the last solute's: 1 + 12/(1 + 0.25)^2 = 8.68
    EXPECT_EQ(c.period(4),
              redefined_page(4) +
                  text({
                      "0"s + sp(14) + "NTIM   =    2",
                      sp(15) + "NPNT   =    1",
                      sp(15) + "NITP   =   10",
                      sp(15) + "ITMAX  =   60",
                      sp(15) + "NREC   =    1",
                      sp(15) + "NPNTMV =    0",
                      sp(15) + "NPNTVL =    0",
                      sp(15) + "NPNTD  =    0",
                      sp(15) + "NPDELC =    0",
                      sp(15) + "NPNCHV =    0",
                      sp(15) + "PINT   =      0.500",
                      sp(15) + "TIMX   =      1.000",
                      sp(15) + "TINIT  =      1.000",
                      "",
                  }) +
                  steady_table(rep(" 0.78894E+07", 2)) +
                  text({
                      " ",
                      "0"s + sp(10) + "LOCATION  OF  PUMPING  WELLS",
                      "",
                      sp(11) + "X   Y   RATE(IN CFS)   SOLUTE CONC. (1,2,....,NSOL)",
                      "",
                      " "s + sp(7) + "   2   3" + sp(3) + " 0.200E-01 0.000E+00 0.000E+00",
                  }) +
                  rf2min_line("8.6800E+00"));
    EXPECT_EQ(m.pg.REC(3, 2), 0.0);
    EXPECT_EQ(m.pg.REC(2, 3), 0.02);
    EXPECT_EQ(m.sg.CSRC(3, 2, 1), 0.0);
    EXPECT_EQ(m.sg.CSRC(3, 2, 2), 0.0);
    EXPECT_DOUBLE_EQ(m.set.CMAX(1), 0.5);
    EXPECT_DOUBLE_EQ(m.set.RF2MIN(1), 8.68);
    EXPECT_EQ(m.run.NPNTMV, 999); // echoed as read, then replaced
    EXPECT_EQ(m.run.ITMAX, 60);
    EXPECT_DOUBLE_EQ(m.time.PERLEN, 0.5 * 86400 * 365.25);

    // redefinition without wells: the pumping well is shut, none is read
    EXPECT_EQ(c.period(5), redefined_page(5) +
                               text({
                                   "0"s + sp(14) + "NTIM   =    3",
                                   sp(15) + "NPNT   =    1",
                                   sp(15) + "NITP   =   10",
                                   sp(15) + "ITMAX  =   60",
                                   sp(15) + "NREC   =    0",
                                   sp(15) + "NPNTMV =    7",
                                   sp(15) + "NPNTVL =    0",
                                   sp(15) + "NPNTD  =    0",
                                   sp(15) + "NPDELC =    0",
                                   sp(15) + "NPNCHV =    0",
                                   sp(15) + "PINT   =      2.000",
                                   sp(15) + "TIMX   =      1.000",
                                   sp(15) + "TINIT  =      1.000",
                                   "",
                               }) +
                               steady_table(rep(" 0.21038E+08", 3)) + rf2min_line("8.6800E+00"));
    EXPECT_EQ(m.pg.REC(2, 3), 0.0);
    EXPECT_EQ(m.run.NPNTMV, 7);
    EXPECT_DOUBLE_EQ(m.time.TIM(3), 2 * 31557600.0 / 3);
    EXPECT_EQ(m.time.TIM(4), 0.0);

    // the deck ends here: a sixth period finds no flag line
    try {
        c.period(6);
        ADD_FAILURE() << "no end-of-file stop";
    } catch (const Stop& s) {
        EXPECT_EQ(s.status, Status::Input);
        EXPECT_NE(std::string(s.what()).find("end-of-file"), std::string::npos) << s.what();
    }
}

// A transient first period: the steps grow by TIMX, a redefined period starts
// again from its own TINIT, and a first step longer than the period is reported.
TEST(DeckPeriods, TransientTimeStepsAndTheLongFirstStep) {
    std::string deck = fixture("pumping_periods.dat");
    deck = with_line(deck, 4, "  1.0 0.01 0.25 10.01.E-4  2.0 100. 100. 50.0  0.3  0.5  1.0");
    deck = with_line(deck, 18, "    2    1   10   60    0    0    0    0    0    01.E-6  3.0 100.");
    DeckCase c(deck);
    const std::string first = c.first_deck();
    expect_block(first, text({
                            "1TIME INTERVALS (IN SECONDS)",
                            "     100.00      200.00      400.00      800.00    ",
                            " ",
                        }));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(c.m.time.TIM(k), 100.0 * (1 << (k - 1)));
    c.period(2);
    c.period(3);
    // 1.E-6 years is 31.5576 s, shorter than the first step of 100 s
    const std::string fourth = c.period(4);
    expect_block(
        fourth,
        text({
            "1TIME INTERVALS (IN SECONDS)",
            "     100.00      300.00    ",
            "0"s + sp(5) + "*** WARNING ***   INITIAL TIME STEP IS LONGER THAN PUMPING PERIOD",
            sp(25) + "***ADJUST EITHER TINIT OR PINT.***",
            "",
            "0Particle Set  1 MINIMUM NONLINEAR RETARDATION FACTOR FOR THIS "
            "PUMPING PERIOD",
        }));
}

} // namespace
} // namespace tarnix::test
