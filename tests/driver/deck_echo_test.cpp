// The input echo of the first deck, written out line by line from the layouts
// (never copied from the program's output). steady_linear.dat is echoed whole;
// subgrid_transient.dat block by block.
#include "deck_test_support.hpp"

namespace tarnix::test {
namespace {

// Ten characters wide, like the other values of these maps, so a row is the carriage-control blank
// followed by the values run together: rep(z2, 5) gives 50 characters for five columns. The 1P
// scale puts one digit before the point, which is why 0.01 appears as 1.00E-02 beside it. Changing
// the width here shifts the expected zero cells in both map tests.
const std::string z2 = "  0.00E+00"; // 0 under 1P E10.2

// Runs a small steady deck and states its echo from the title to the initial head map. Because the
// text is one sequence, the order of the sections, the blank lines and the page breaks are pinned
// along with the values. A new or reworded line in the echo therefore has to be added here at its
// exact place.
TEST(DeckEcho, SteadyLinearDeckWhole) {
    DeckCase c(fixture("steady_linear.dat"));
    const std::string listing = c.first_deck();
    // The first character of a line is Fortran carriage control: 1 starts a page and 0
    // double-spaces, so "1WATER TABLE" holds no number. The derived values follow from the deck's
    // own. The retardation factor is 1 + 2.0 * 0.5 / 0.25 = 5. The 5 by 4 grid without its outer
    // ring leaves 3 * 2 = 6 cells of 100 * 50 = 5000, hence an aquifer area of 30000. One year of
    // 31557600 s in four steps gives 0.78894E+07.
    const std::string expected = text({
        "1Q.V.X.T. METHOD-OF-CHARACTERISTICS MODEL FOR SOLUTE TRANSPORT IN GROUND WATER",
        "0" + pad("TINY STEADY DECK", 80),
        " ",
        "0" + sp(21) + "I N P U T     D A T A",
        "0" + sp(23) + "GRID DESCRIPTORS",
        "",
        sp(13) + "NX    (NUMBER OF COLUMNS)  =     5",
        sp(13) + "NY    (NUMBER OF ROWS)     =     4",
        sp(13) + "XDEL  (X-DISTANCE (L UNITS)) =   100.0",
        sp(13) + "YDEL  (Y-DISTANCE (L UNITS)) =    50.0",
        "0" + sp(23) + "TIME  PARAMETERS",
        "",
        sp(13) + "NTIM   (MAX. NO. OF TIME STEPS)       =      4",
        sp(13) + "NPMP   (NO. OF PUMPING PERIODS)       =      1",
        sp(13) + "PINT   (PUMPING PERIOD IN YEARS)      =      1.000",
        sp(13) + "TIMX   (TIME INCREMENT MULTIPLIER)    =      1.00",
        sp(13) + "TINIT  (INITIAL TIME STEP IN SEC.)    =      1.",
        "0" + sp(14) + "HYDROLOGIC AND CHEMICAL PARAMETERS",
        "",
        sp(13) + "S       (STORAGE COEFFICIENT)       =      0.000000",
        sp(13) + "POROS   (EFFECTIVE POROSITY)        =      0.250",
        sp(13) + "BETA    (LONGITUDINAL DISPERSIVITY) =     10.0",
        sp(13) + "DLTRAT  (RATIO OF TRANSVERSE TO",
        sp(21) + "LONGITUDINAL DISPERSIVITY)  =      0.30",
        sp(13) + "ANFCTR  (RATIO OF T-YY TO T-XX)     =      1.000000",
        "",
        sp(13) + "nsol    (No. of solutes)            =       1",
        sp(13) + "npop    (No. of microbial pop.)     =       0",
        sp(13) + "ibio    (0=no degradation, 1=mult.",
        sp(23) + "Monod, 2=min. Monod)      =       0",
        "",
        sp(13) + "npset   (No. of particle sets)      =       1",
        sp(13) + "No. of concentrations per particle set:",
        "",
        sp(18) + "nconc( 1)= 1",
        "0" + sp(21) + "EXECUTION PARAMETERS",
        "",
        sp(13) + "NITP   (NO. OF ITERATION PARAMETERS) =   10",
        sp(13) + "TOL    (CONVERGENCE CRITERIA - SIPP) =  0.10E-01",
        sp(13) + "ITMAX  (MAX.NO.OF ITERATIONS - SIP)  =      50",
        sp(13) + "CELDIS (MAX.CELL DISTANCE PER MOVE",
        sp(24) + "OF PARTICLES - M.O.C.)    =    0.500",
        sp(13) + "NPMAX  (MAX. NO. OF PARTICLES)       =    100",
        sp(12) + " NPTPND (NO. PARTICLES PER NODE)      =     4",
        "1",
        "0" + sp(23) + "PROGRAM OPTIONS",
        "",
        sp(13) + "NPNT   (TIME STEP INTERVAL FOR",
        sp(21) + "COMPLETE PRINTOUT)       =     1",
        sp(13) + "NPNTMV (MOVE INTERVAL FOR CHEM.",
        sp(21) + "CONCENTRATION PRINTOUT)  =     0",
        sp(13) + "NPNTVL (TIME STEP INTERVAL FOR",
        sp(21) + "VELOCITY PRINTOUT; 0=NEVER;",
        sp(21) + "-1=FIRST TIME STEP;",
        sp(21) + "-2=LAST TIME STEP)       =     0",
        sp(13) + "NPNTD  (PRINT OPTION-DISP.COEF.",
        sp(21) + "0=NO; 1=FIRST TIME STEP;",
        sp(21) + "2=ALL TIME STEPS)        =     0",
        sp(13) + "NUMOBS (NO. OF OBSERVATION WELLS",
        sp(21) + "FOR HYDROGRAPH PRINTOUT) =     1",
        sp(13) + "NREC   (NO. OF PUMPING WELLS)    =     1",
        sp(13) + "NCODES (FOR NODE IDENT.)         =     1",
        sp(13) + "NPNCHV (TIME STEP INTERVAL FOR",
        sp(21) + "VELOCITY PRINTOUT ON",
        sp(21) + "FILE UNIT 7; 0=NEVER;",
        sp(21) + "-1=FIRST TIME STEP;",
        sp(21) + "-2=LAST TIME STEP)       =     0",
        sp(13) + "NPDELC (PRINT OPT.-CONC. CHANGE) =     0",
        sp(13) + "IREACT (REACTION SPECIFIERS):",
        "",
        "",
        sp(13) + "Particle Set    1:",
        "",
        "",
        sp(18) + "REACTION - LINEAR SORPTION           ",
        "",
        sp(20) + "RHOB    (BULK DENSITY)                =  2.00000E+00",
        sp(20) + "DK      (DISTRIBUTION COEFFICIENT)    =  5.00000E-01",
        sp(20) + "RF      (RETARDATION FACTOR)          =  5.00000E+00",
        // steady flow: one year in four equal steps of 7889400 s
        "1" + sp(15) + "STEADY-STATE FLOW",
        "",
        sp(5) + "TIME INTERVALS (IN SEC) FOR SOLUTE-TRANSPORT SIMULATION",
        "   " + rep(" 0.78894E+07", 4),
        " ",
        "0" + sp(10) + "LOCATION OF OBSERVATION WELLS",
        "",
        sp(17) + "NO.     X     Y",
        "",
        " " + sp(15) + "  1" + sp(4) + "  3" + sp(3) + "  2",
        " ",
        "0" + sp(10) + "LOCATION  OF  PUMPING  WELLS",
        "",
        sp(11) + "X   Y   RATE(IN CFS)   SOLUTE CONC. (1,2,....,NSOL)",
        "",
        " " + sp(7) + "   2   3" + sp(3) + " 0.100E-01 0.500E+01",
        " ",
        "0" + sp(10) + "AREA OF ONE CELL =    5000.    ",
        "0" + sp(10) + "X-Y SPACING:",
        " " + sp(12) + "  100.00    ",
        " " + sp(12) + "  50.000    ",
        "1TRANSMISSIVITY MAP (L**2/SEC)",
        " ",
        " " + rep(z2, 5),
        " " + z2 + rep("  1.00E-02", 3) + z2,
        " " + z2 + rep("  1.00E-02", 3) + z2,
        " " + rep(z2, 5),
        "1AQUIFER THICKNESS (L)",
        " ",
        "   " + rep("  0.0", 5),
        "     0.0" + rep(" 20.0", 3) + "  0.0",
        "     0.0" + rep(" 20.0", 3) + "  0.0",
        "   " + rep("  0.0", 5),
        "1DIFFUSE RECHARGE AND DISCHARGE (L/SEC)",
        " ",
        " " + rep(z2, 5),
        " " + rep(z2, 5),
        " " + rep(z2, 5),
        " " + rep(z2, 5),
        // conductivity = POROS * T / (thickness * POROS) = 0.01 / 20
        "1HYDRAULIC CONDUCTIVITY MAP (L/SEC)",
        " ",
        " " + rep(z2, 5),
        " " + z2 + rep("  5.00E-04", 3) + z2,
        " " + z2 + rep("  5.00E-04", 3) + z2,
        " " + rep(z2, 5),
        "0" + sp(10) + "NO. OF FINITE-DIFFERENCE CELLS IN AQUIFER =        6",
        "",
        sp(10) + "AREA OF AQUIFER IN MODEL  =   30000.       L**2",
        "",
        "",
        "",
        sp(10) + "NZCRIT   (MAX. NO. OF CELLS THAT CAN BE VOID OF",
        sp(20) + "PARTICLES;  IF EXCEEDED, PARTICLES ARE REGENERATED)   =    1",
        "",
        "1NODE IDENTIFICATION MAP",
        "",
        "",
        " " + rep("  0", 5),
        "   0  1  1  1  0",
        "   0  1  1  1  0",
        " " + rep("  0", 5),
        "0" + sp(5) + "NO. OF NODE IDENT. CODES SPECIFIED =  1",
        "0" + sp(10) + "THE FOLLOWING ASSIGNMENTS HAVE BEEN MADE:",
        sp(5) + "CODE NO.     LEAKANCE     SOURCE SOLUTE CONC.(1,2,...,NSOL)           RECHARGE",
        "0" + sp(7) + " 1" + sp(7) + " 0.100E-07 0.200E+01",
        "1VERTICAL HYDRAULIC CONDUCTIVITY/THICKNESS (L/(L*SEC))",
        " ",
        " " + rep(z2, 5),
        " " + z2 + rep("  1.00E-08", 3) + z2,
        " " + z2 + rep("  1.00E-08", 3) + z2,
        " " + rep(z2, 5),
        "1WATER TABLE",
        " ",
        " " + rep("   0.", 5),
        "    0." + rep(" 100.", 3) + "   0.",
        "    0." + rep(" 100.", 3) + "   0.",
        " " + rep("   0.", 5),
        head_begin,
        "1HEAD DISTRIBUTION - ROW",
        " NUMBER OF TIME STEPS =     0",
        sp(8) + "TIME(SECONDS) =  0.00000E+00",
        sp(8) + "TIME(DAYS)    =  0.00000E+00",
        sp(8) + "TIME(YEARS)   =  0.00000E+00",
        " ",
        " " + rep("   0.0000000", 5),
        "    0.0000000" + rep(" 100.0000000", 3) + "   0.0000000",
        "    0.0000000" + rep(" 100.0000000", 3) + "   0.0000000",
        " " + rep("   0.0000000", 5),
        head_end,
    });
    // The expected value is built by expected_listing from the literal text and the listing
    // itself, not taken from the literal alone. The head_begin and head_end entries enclose the
    // initial head map in that text, so they have to stay directly around it when lines are added
    // nearby.
    EXPECT_EQ(listing, expected_listing(expected, listing));
}

// Covers what the steady deck lacks: a transport subgrid, an immobile particle set, nonlinear
// sorption with decay, transient time steps, and rows too long for one line. Columns 3 to 10 and
// rows 2 to 4 give the 8 by 3 subgrid, so 24 cells of 200 make 4800, against 10 * 3 = 30 cells and
// 6000 for the primary grid. Lines that fall between two blocks, such as the one for npop, are not
// compared here.
TEST(DeckEcho, SubgridTransientDeckBlocks) {
    DeckCase c(fixture("subgrid_transient.dat"));
    const std::string listing = c.first_deck();
    // The common transmissivity, in the same ten-character form as z2. A row of twelve values
    // prints ten on the first line and two on the next, each line with its own leading blank, so
    // an inner row ends in a line holding one e1 and the zero of the ring. Where transmissivity is
    // 2.00E-03 and thickness 12, the conductivity block expects 0.002 / 12 = 1.67E-04 instead of
    // the usual 0.001 / 10 = 1.00E-04.
    const std::string e1 = "  1.00E-03";
    // grid and subgrid descriptors
    expect_block(listing, text({
                              sp(13) + "NX    (NUMBER OF COLUMNS)  =    12",
                              sp(13) + "NY    (NUMBER OF ROWS)     =     5",
                              sp(13) + "XDEL  (X-DISTANCE (L UNITS)) =    10.0",
                              sp(13) + "YDEL  (Y-DISTANCE (L UNITS)) =    20.0",
                              "0" + sp(18) + "SECONDARY SUBGRID FOR TRANSPORT",
                              "",
                              sp(16) + "NMX   (NUMBER OF COLUMNS)  =     8",
                              sp(16) + "NMY   (NUMBER OF ROWS)     =     3",
                              "",
                              sp(16) + "CROSS-REF. TO PRIMARY GRID      IX  IY",
                              sp(46) + " --- ---",
                              sp(18) + "FIRST NODE (UPPER LEFT) AT:    3   2",
                              sp(18) + "LAST NODE (LOWER RIGHT) AT:   10   4",
                              "0" + sp(23) + "TIME  PARAMETERS",
                          }));
    // time, hydrologic and execution parameters, with an immobile set and NITP 8
    expect_block(listing, text({
                              sp(13) + "PINT   (PUMPING PERIOD IN YEARS)      =      0.500",
                              sp(13) + "TIMX   (TIME INCREMENT MULTIPLIER)    =      2.00",
                              sp(13) + "TINIT  (INITIAL TIME STEP IN SEC.)    =    100.",
                              "0" + sp(14) + "HYDROLOGIC AND CHEMICAL PARAMETERS",
                              "",
                              sp(13) + "S       (STORAGE COEFFICIENT)       =      0.000100",
                              sp(13) + "POROS   (EFFECTIVE POROSITY)        =      0.200",
                              sp(13) + "BETA    (LONGITUDINAL DISPERSIVITY) =      0.0",
                              sp(13) + "DLTRAT  (RATIO OF TRANSVERSE TO",
                              sp(21) + "LONGITUDINAL DISPERSIVITY)  =      0.10",
                              sp(13) + "ANFCTR  (RATIO OF T-YY TO T-XX)     =      0.000000",
                              "",
                              sp(13) + "nsol    (No. of solutes)            =       2",
                          }));
    // The block runs on past the execution parameters to the heading of the options page. This
    // fixes the place of two conditional lines: the note that set 2 is not mobile comes after the
    // list of concentrations, and the warning about NITP = 8 comes after NPTPND but before the
    // page break.
    expect_block(listing, text({
                              sp(13) + "npset   (No. of particle sets)      =       2",
                              sp(13) + "No. of concentrations per particle set:",
                              "",
                              sp(18) + "nconc( 1)= 1",
                              sp(18) + "nconc( 2)= 1",
                              sp(20) + "Particle set   2 is not mobile",
                              "0" + sp(21) + "EXECUTION PARAMETERS",
                              "",
                              sp(13) + "NITP   (NO. OF ITERATION PARAMETERS) =    8",
                              sp(13) + "TOL    (CONVERGENCE CRITERIA - SIPP) =  0.10E-02",
                              sp(13) + "ITMAX  (MAX.NO.OF ITERATIONS - SIP)  =     100",
                              sp(13) + "CELDIS (MAX.CELL DISTANCE PER MOVE",
                              sp(24) + "OF PARTICLES - M.O.C.)    =    1.000",
                              sp(13) + "NPMAX  (MAX. NO. OF PARTICLES)       =    500",
                              sp(12) + " NPTPND (NO. PARTICLES PER NODE)      =     9",
                              "0" + sp(5) + "*** WARNING ***  NITP SHOULD EQUAL 10 ",
                              "1",
                              "0" + sp(23) + "PROGRAM OPTIONS",
                          }));
    // An option's label can span several lines with the value on the last, so the block opens in
    // the middle of the first label. The legend for -1 and -2 is printed for two velocity options.
    // The value -1 that closes this block belongs to NPNTVL, while the -2 that opens the next
    // belongs to the later option, just before NPDELC. Keep the neighbouring lines in both blocks,
    // since they tell the two options apart.
    expect_block(listing, text({
                              sp(21) + "COMPLETE PRINTOUT)       =     2",
                              sp(13) + "NPNTMV (MOVE INTERVAL FOR CHEM.",
                              sp(21) + "CONCENTRATION PRINTOUT)  =     5",
                              sp(13) + "NPNTVL (TIME STEP INTERVAL FOR",
                              sp(21) + "VELOCITY PRINTOUT; 0=NEVER;",
                              sp(21) + "-1=FIRST TIME STEP;",
                              sp(21) + "-2=LAST TIME STEP)       =    -1",
                          }));
    // two nonlinear sets: both print the last bulk density read and warn of BETA = 0;
    // the Langmuir set decays; then the transient time steps 100, 200, 400 s
    expect_block(listing, text({
                              sp(21) + "-2=LAST TIME STEP)       =    -2",
                              sp(13) + "NPDELC (PRINT OPT.-CONC. CHANGE) =     1",
                              sp(13) + "IREACT (REACTION SPECIFIERS):",
                              "",
                              "",
                              sp(13) + "Particle Set    1:",
                              "",
                              "",
                              sp(18) + "REACTION - FREUNDLICH SORPTION       ",
                              "",
                              sp(20) + "RHOB    (BULK DENSITY)                =  2.00000E+00",
                              sp(20) + "EKF     (FREUNDLICH SORPTION CONSTANT)=  4.00000E-01",
                              sp(20) + "XNF     (FREUNDLICH SORPTION SLOPE)   =  8.00000E-01",
                              "",
                              " *** WARNING ***  BETA.EQ.0.0 AND SORPTION-EXCHANGE IS NONLINEAR",
                              "",
                              "",
                              sp(13) + "Particle Set    2:",
                              "",
                              "",
                              sp(18) + "REACTION - LANGMUIR SORPTION         ",
                              "",
                              sp(20) + "RHOB    (BULK DENSITY)                =  2.00000E+00",
                              sp(20) + "EKL     (LANGMUIR SORPTION CONSTANT)  =  5.00000E-01",
                              sp(20) + "CEC     (CATION EXCHANGE CAPACITY)    =  3.00000E+00",
                              "",
                              " *** WARNING ***  BETA.EQ.0.0 AND SORPTION-EXCHANGE IS NONLINEAR",
                              "",
                              sp(13) + "THALF   (HALF LIFE OF DECAY,IN SEC)   =  3.60000E+03",
                              sp(13) + "DECAY   (DECAY CONSTANT=LN 2/THALF)   =  1.92541E-04",
                              "1TIME INTERVALS (IN SECONDS)",
                              "     100.00      200.00      400.00    ",
                              " ",
                              "0" + sp(10) + "LOCATION  OF  PUMPING  WELLS",
                          }));
    // two injection wells on one node and one outside the subgrid
    expect_block(listing, text({
                              sp(11) + "X   Y   RATE(IN CFS)   SOLUTE CONC. (1,2,....,NSOL)",
                              "",
                              " " + sp(7) + "   5   3" + sp(3) + "-0.100E-02 0.100E+02 0.400E+01",
                              " " + sp(7) + "  11   3" + sp(3) + "-0.200E-02 0.700E+01 0.700E+01",
                              " " + sp(7) + "   5   3" + sp(3) + "-0.300E-02 0.120E+02 0.100E+01",
                              " ",
                              "0" + sp(10) + "AREA OF ONE CELL =    200.0    ",
                              "0" + sp(10) + "X-Y SPACING:",
                              " " + sp(12) + "  10.000    ",
                              " " + sp(12) + "  20.000    ",
                          }));
    // rows of twelve values continue on a second line; the ring is cleared; a
    // value without a decimal point (1500) has three implied decimals
    expect_block(listing, text({
                              "1TRANSMISSIVITY MAP (L**2/SEC)",
                              " ",
                              " " + rep(z2, 10),
                              " " + rep(z2, 2),
                              " " + z2 + rep(e1, 2) + "  1.50E-03" + rep(e1, 6),
                              " " + e1 + z2,
                              " " + z2 + rep(e1, 4) + "  2.00E-03" + rep(e1, 4),
                              " " + e1 + z2,
                              " " + z2 + rep(e1, 9),
                              " " + e1 + z2,
                              " " + rep(z2, 10),
                              " " + rep(z2, 2),
                              "0" + sp(5) + "*** WARNING ***   ANFCTR WAS SPECIFIED AS 0.0",
                              sp(23) + "DEFAULT ACTION: RESET ANFCTR = 1.0",
                              "1AQUIFER THICKNESS (L)",
                              " ",
                              "   " + rep("  0.0", 12),
                              "   " + std::string("  0.0") + rep(" 10.0", 10) + "  0.0",
                              "   " + std::string("  0.0") + rep(" 10.0", 4) + " 12.0" +
                                  rep(" 10.0", 5) + "  0.0",
                          }));
    // recharge given as a constant reaches only the aquifer
    expect_block(listing, text({
                              "1DIFFUSE RECHARGE AND DISCHARGE (L/SEC)",
                              " ",
                              " " + rep(z2, 10),
                              " " + rep(z2, 2),
                              " " + z2 + rep(" -1.00E-08", 9),
                              "  -1.00E-08" + z2,
                          }));
    // cell counts of the primary grid and of the subgrid
    expect_block(listing,
                 text({
                     " " + z2 + rep("  1.00E-04", 4) + "  1.67E-04" + rep("  1.00E-04", 4),
                     " " + std::string("  1.00E-04") + z2,
                     " " + z2 + rep("  1.00E-04", 9),
                     " " + std::string("  1.00E-04") + z2,
                     " " + rep(z2, 10),
                     " " + rep(z2, 2),
                     "0",
                     "",
                     "",
                     "",
                     "  FLOW MODEL (PRIMARY GRID):",
                     "",
                     "0" + sp(10) + "NO. OF FINITE-DIFFERENCE CELLS IN AQUIFER =   30",
                     "",
                     sp(10) + "AREA OF AQUIFER IN MODEL  =   6000.0       L**2",
                     "",
                     "0",
                     "",
                     "",
                     "  TRANSPORT SUBGRID:",
                     "",
                     "0" + sp(10) + "NO. OF FINITE-DIFFERENCE CELLS IN AQUIFER =       24",
                     "",
                     sp(10) + "AREA OF AQUIFER IN MODEL  =   4800.0       L**2",
                     "",
                     "",
                     "",
                     sp(10) + "NZCRIT   (MAX. NO. OF CELLS THAT CAN BE VOID OF",
                     sp(20) + "PARTICLES;  IF EXCEEDED, PARTICLES ARE REGENERATED)   =    1",
                     "",
                     "1NODE IDENTIFICATION MAP",
                 }));
    // node codes read as a map; a leakance of 5 without a point reads 0.05; a
    // code with its recharge; a code outside the subgrid; a code no node carries
    expect_block(
        listing,
        text({
            " " + rep("  0", 12),
            "   0  3  0  2" + rep("  0", 8),
            " " + rep("  0", 12),
            " " + rep("  0", 12),
            "0" + sp(5) + "NO. OF NODE IDENT. CODES SPECIFIED =  3",
            "0" + sp(10) + "THE FOLLOWING ASSIGNMENTS HAVE BEEN MADE:",
            sp(5) + "CODE NO.     LEAKANCE     SOURCE SOLUTE CONC.(1,2,...,NSOL)           "
                    "RECHARGE",
            "0" + sp(7) + " 2" + sp(7) + " 0.500E-01 0.200E+02 0.300E+01",
            " " + sp(46) + "-0.200E-07",
            "0" + sp(7) + " 3" + sp(7) + " 0.100E-06 0.100E+01 0.100E+01",
            "0" + sp(7) + " 1" + sp(7) + " 0.100E-05 0.990E+02 0.990E+02",
            "1VERTICAL HYDRAULIC CONDUCTIVITY/THICKNESS (L/(L*SEC))",
            " ",
            " " + rep(z2, 10),
            " " + rep(z2, 2),
            " " + rep(z2, 10),
            " " + rep(z2, 2),
            " " + z2 + "  1.00E-07" + z2 + "  5.00E-02" + rep(z2, 6),
            " " + rep(z2, 2),
            " " + rep(z2, 10),
            " " + rep(z2, 2),
            " " + rep(z2, 10),
            " " + rep(z2, 2),
            "1WATER TABLE",
            " ",
            "    7." + rep("   0.", 11),
            "    0." + rep("  50.", 10) + "   0.",
        }));
    // after the initial heads: the smallest retardation of each nonlinear set,
    // then the node checks (a water level outside the aquifer at node 1,1)
    const std::size_t tail = listing.rfind("\n0Particle Set  1 MINIMUM");
    // Must stop the test here: npos + 1 wraps round to 0, so without the assertion the substr
    // below would return the whole listing and bury the real cause, a missing retardation heading,
    // in a huge difference. The search runs from the end and therefore settles on the last such
    // heading in the listing.
    ASSERT_NE(tail, std::string::npos);
    // Compares everything up to the end of the listing, so an unexpected further warning fails
    // too. The value for set 2 can be checked by hand: 2.0 * 0.5 * 3.0 / 0.2 = 15, and at a
    // concentration of 4 the Langmuir factor is 1 + 15 / (1 + 0.5 * 4)^2 = 1 + 15 / 9 = 2.6667.
    // Set 1 cannot be checked from the echo in the same way, because the bulk density printed for
    // it is the last one read and need not be its own.
    EXPECT_EQ(
        listing.substr(tail + 1),
        text({
            "0Particle Set  1 MINIMUM NONLINEAR RETARDATION FACTOR FOR THIS PUMPING PERIOD",
            "",
            sp(10) + " RF2MIN =   2.2607E+00",
            "0Particle Set  2 MINIMUM NONLINEAR RETARDATION FACTOR FOR THIS PUMPING PERIOD",
            "",
            sp(10) + " RF2MIN =   2.6667E+00",
            " " + sp(5) + "*** WARNING ***   THCK.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   1, IY =   1",
            " " + sp(5) + "*** WARNING ***   TMRX.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   1, IY =   1",
        }));
}

// The biodegradation echo closes the first deck's listing (no node check fires).
std::string biodegradation_echo(const std::string& listing) {
    // The two newlines require a blank line before the heading. The match begins at the newline
    // that ends the preceding line, so one character further on lies the newline of the blank line
    // itself. The returned text thus starts with an empty line, which is why the expected text
    // starts with an empty entry.
    const std::size_t at = listing.find("\n\n Initial microbial mass:\n");
    // A missing heading gives an empty string instead of an exception from substr, so the caller's
    // comparison fails and shows the expected text. Otherwise the result runs to the end of the
    // listing, and anything printed after the last microbe population counts as a difference.
    return at == std::string::npos ? std::string() : listing.substr(at + 1);
}

// The two processes are chosen as opposites. The first has two substrates and all three kinds of
// inhibition, the second has neither substrates nor inhibitors. Together they show that the
// inhibition headings appear only when there is something to list, while the uptake table has a
// row for each of the three solutes even where the coefficient is zero.
TEST(DeckEcho, BiodegradationRecords) {
    DeckCase c(fixture("biodegradation.dat"));
    const std::string listing = c.first_deck();
    // Also ten characters, but without the scale factor behind z2: the mantissa starts with 0. and
    // has three decimals, so 3 prints as 0.300E+01 here and would be 3.00E+00 in the property
    // maps. The two constants are not interchangeable.
    const std::string zero = " 0.000E+00";
    // Shared by both processes because these three lines do not depend on the process. In the
    // expected text it sits between the inhibition part, or the yield line when there is none, and
    // the solute rows, which is why that text is joined from several pieces.
    const std::string uptake_head = text({
        sp(10) + "Uptake coefficients:  =1 for primary substrate",
        sp(20) + ">0 for solutes consumed, <0 for solutes produced",
        sp(20) + "=0 for solutes not involved in process",
    });
    // The deck's inhibition factors 4.0 and 0.5 appear as 1 / 4.0 = 0.25 and 1 / 0.5 = 2.00. The
    // inverted value is the one that multiplies the biomass in the denominator 1 + zinhibfac * X,
    // so a larger number in the deck means weaker self-inhibition. The two mass maps differ on
    // purpose: population 1 is uniform over the aquifer, while population 2 varies by node and
    // would reveal a swapped row or column.
    EXPECT_EQ(biodegradation_echo(listing),
              text({
                  "",
                  " Initial microbial mass:",
                  "",
                  " Population  1",
                  rep(zero, 5),
                  zero + rep(" 0.100E+00", 3) + zero,
                  zero + rep(" 0.100E+00", 3) + zero,
                  rep(zero, 5),
                  "",
                  " Population  2",
                  rep(zero, 5),
                  zero + " 0.300E+01 0.200E+01 0.400E+01" + zero,
                  zero + rep(" 0.200E+01", 3) + zero,
                  rep(zero, 5),
                  "",
                  sp(10) + "There are   2  degradation processes active",
                  "",
                  sp(10) + "Process   1 depends on solutes    1   2",
                  sp(10) + "With half saturation constants of   0.500       1.50    ",
                  sp(10) + "Maximum uptake rate =  0.100E-04",
                  sp(10) + "Microbial population   1",
                  sp(10) + "Yield coefficient   0.500E+00",
                  sp(10) + "Competitive inhibition by:",
                  sp(14) + "Solute   3  Inhibition constant=    2.00    ",
                  sp(10) + "Noncompetitive inhibition by:",
                  sp(14) + "Solute   2  Inhibition constant=    4.00    ",
                  sp(14) + "Solute   3  Inhibition constant=    8.00    ",
                  sp(10) + "Haldane inhibition by:",
                  sp(14) + "Solute   1  Inhibition consant=    10.0    ",
              }) + uptake_head +
                  text({
                      sp(20) + "Solute   1 Uptake coefficient =   0.100E+01",
                      sp(20) + "Solute   2 Uptake coefficient =   0.250E+01",
                      sp(20) + "Solute   3 Uptake coefficient =  -0.300E+00",
                      "",
                      // a process without substrates and without inhibitors
                      sp(10) + "Process   2 depends on solutes ",
                      sp(10) + "With half saturation constants of ",
                      sp(10) + "Maximum uptake rate =  0.200E-05",
                      sp(10) + "Microbial population   2",
                      sp(10) + "Yield coefficient   0.100E+00",
                  }) +
                  uptake_head +
                  text({
                      sp(20) + "Solute   1 Uptake coefficient =   0.000E+00",
                      sp(20) + "Solute   2 Uptake coefficient =   0.100E+01",
                      sp(20) + "Solute   3 Uptake coefficient =   0.000E+00",
                      // one write for both nutrients: the layout restarts for the second
                      "",
                      sp(10) + "Solute   3 is a nutrient with a yield coefficient of   0.200    ,",
                      sp(20) + "a Kh of   0.500E-01,",
                      sp(20) + "and a release coefficient of   0.100E-01",
                      "",
                      sp(10) + "Solute   2 is a nutrient with a yield coefficient of   0.400    ,",
                      sp(20) + "a Kh of   0.100    ,",
                      sp(20) + "and a release coefficient of   0.200E-01",
                      // the inhibition factors read 4.0 and 0.5 are printed as reciprocals
                      "",
                      sp(5) + "Microbe population  1:",
                      sp(10) + "death rate constant     0.100E-06  nzinhib=  1,  zinhibfac= 0.25",
                      "",
                      sp(5) + "Microbe population  2:",
                      sp(10) + "death rate constant     0.200E-06  nzinhib=  1,  zinhibfac= 2.00",
                  }));
}

// Switches self-inhibition off but leaves 4.0 and 0.5 in the record. The zeros expected below can
// then come only from the switch, since the factors would otherwise give 0.25 and 2.00 as in the
// test above.
TEST(DeckEcho, NoSelfInhibitionPrintsZeroFactors) {
    const std::string deck = fixture("biodegradation.dat");
    // Counted from 1, as with_line expects; the check below subtracts 1 for the vector index.
    const int inhibition_line = 29;
    // Guards the fixed line number. If a record is added to or removed from the fixture above this
    // one, the test stops here rather than overwriting some other record and failing later for an
    // unrelated reason. A fixture shorter than 29 lines makes at() throw.
    ASSERT_EQ(split_lines(deck).at(inhibition_line - 1), "1 4.0 0.5");
    DeckCase c(with_line(deck, inhibition_line, "0 4.0 0.5"));
    const std::string listing = c.first_deck();
    // Starts at the rate line of population 1 and ends at that of population 2, so both factors
    // are covered: the switch has to clear the whole list, not just its first entry.
    expect_block(listing,
                 text({
                     sp(10) + "death rate constant     0.100E-06  nzinhib=  0,  zinhibfac= 0.00",
                     "",
                     sp(5) + "Microbe population  2:",
                     sp(10) + "death rate constant     0.200E-06  nzinhib=  0,  zinhibfac= 0.00",
                 }));
    // Looks at the stored parameter as well as the print, because the listing alone could show
    // 0.00 while the model still held 0.25. With zero the denominator 1 + zinhibfac * X is 1 for
    // whatever biomass, so the rate is not reduced.
    EXPECT_EQ(c.m.bio.zinhibfac(1), 0.0);
}

// Varies the number of rows and the particles per node, and checks which warning, if any, follows
// the NPTPND line. The outer ring of the grid is not aquifer, so NY = 3 leaves a single row of
// cells and NY = 4 leaves two.
TEST(DeckEcho, ParticlePatternWarnings) {
    // Written with its own newline because it does not pass through text(), which ends its lines
    // itself. Both warnings must end in a newline, as the page break is appended directly after
    // them.
    const std::string caution =
        "0" + sp(5) + "*** CAUTION *** USE OF NPTPND=1 MAY CAUSE LOSS OF ACCURACY\n";
    // Expected only when a single row of cells meets more than one particle per node. With NPTPND
    // = 1 the pattern is already one line of particles, and the case with NY = 3 expects the
    // caution alone.
    const std::string one_dimensional =
        text({"0" + sp(5) + "*** ONE-DIMENSIONAL *** WILL USE ONLY 1 ROW OF PARTICLES",
              sp(13) + "USE 2 PARTICLES FOR NPTPND = 4 OR 5",
              sp(13) + "USE 3 PARTICLES FOR NPTPND = 8 OR 9",
              sp(13) + "USE 4 PARTICLES FOR NPTPND = 16"});
    struct Case {
        // The complete second line of the deck. The values that matter here are the third and
        // fourth, NX and NY, and the eleventh, NPTPND; the others repeat the fixture's control
        // record.
        const char* control;
        // Must agree with the eleventh value of control and is already padded to four characters.
        // Appended to the two blanks after the equals sign, "   4" gives the same line as the
        // whole-deck test expects.
        const char* nptpnd;
        // Empty when no warning is expected; otherwise whole lines including the final newline.
        std::string warnings;
    };
    // The four cases pair one and two rows of cells with one and several particles per node. The
    // last is the negative case: two rows and 16 particles must print nothing.
    const Case cases[] = {
        // a single row of cells: one line of particles, or the caution for one a node
        {"4 1 5 3 100 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1", "   4", one_dimensional},
        {"4 1 5 3 100 1 10 1 50 1 1 1 0 0 0 0 0 0 1 0 1", "   1", caution},
        {"4 1 5 4 100 1 10 1 50 1 1 1 0 0 0 0 0 0 1 0 1", "   1", caution},
        {"4 1 5 4 100 1 10 1 50 1 16 1 0 0 0 0 0 0 1 0 1", "  16", ""},
    };
    for (const auto& k : cases) {
        // A fresh copy of the fixture is changed for each case, so no case depends on the one
        // before. Only the control record differs; the remaining records are still those of the
        // four-row deck, and the comparison stops at the options heading.
        DeckCase c(with_line(fixture("steady_linear.dat"), 2, k.control));
        const std::string listing = c.first_deck();
        // The block reaches from the NPTPND line across the warnings to the next page's heading.
        // That makes an empty warning a real check: for 16 particles the line must be followed at
        // once by the page break, and a stray warning between them would break the match.
        expect_block(listing, sp(12) + " NPTPND (NO. PARTICLES PER NODE)      =  " + k.nptpnd +
                                  "\n" + k.warnings + "1\n0" + sp(23) + "PROGRAM OPTIONS\n");
    }
}

// A 5 x 5 grid whose thickness map has a value on the outer ring (3,1) and a
// hole at the interior node (3,3), which carries a node code and a well.
TEST(DeckEcho, NodeChecks) {
    auto lines = split_lines(fixture("steady_linear.dat"));
    // Raises NY from 4 to 5. The aquifer area becomes 3 by 3, so that (3,3) is its centre, with
    // cells on all four sides, and not part of the outer ring.
    lines[1] = "4 1 5 5 100 1 10 1 50 1 4 1 0 0 0 0 0 0 1 0 1";
    // Moves the pumping well from (2,3) to the hole at (3,3), which provokes the last warning, a
    // pumping rate at a node without thickness.
    lines[6] = "    3    3      0.01       5.0";
    // Replaces the single thickness record by a header and five rows of five values. The 5 in the
    // first row is the thickness on the boundary at (3,1), and the 0 in the middle of the third
    // row is the hole at (3,3). Both must stay in step with the node numbers in the expected
    // warnings.
    lines[8] = "1       1.0\n  0  0  5  0  0\n  0 20 20 20  0\n  0 20  0 20  0\n  0 20 20 20  0\n"
               "  0  0  0  0  0";
    // Gives the node codes as a map with one digit per node, the rows running from IY = 1 to 5.
    // Its only nonzero code is the third digit of the third row, which places it in the hole and
    // provokes the NODEID warning.
    lines[10] = "1         0\n00000\n00000\n00100\n00000\n00000";
    DeckCase c(join_lines(lines));
    const std::string listing = c.first_deck();
    // The common start of the warnings, carriage-control blank included. The blanks after it
    // belong to the individual messages, because the NODEID and REC warnings have four of them and
    // the others three.
    const std::string w = " " + sp(5) + "*** WARNING ***";
    // Takes the first warning in the listing and compares from there to the end, so the order of
    // the checks and the absence of others are tested as well. Any warning printed earlier in the
    // echo would move this start and make the comparison fail.
    const std::size_t tail = listing.find("\n" + w);
    // Ends the test before npos + 1 can wrap to 0, and prints the listing, since without a single
    // warning there is nothing else to show what the run did.
    ASSERT_NE(tail, std::string::npos) << listing;
    // (3,1) is on the boundary, conducts nowhere, and got the water-table constant;
    // (3,3) is outside the aquifer but its own faces and those of its left and
    // upper neighbours conduct
    EXPECT_EQ(listing.substr(tail + 1),
              text({
                  w + "   THCK.NE.0.0 ON BOUNDARY AT NODE IX =   3, IY =   1",
                  w + "   TMRX.EQ.0.0 AND WT.NE.0.0 AT NODE IX =   3, IY =   1",
                  w + "   TMRX.EQ.0.0 AND THCK.GT.0.0 AT NODE IX =   3, IY =   1",
                  w + "   THCK.EQ.0.0 AND TMRX(X).GT.0.0 AT NODE IX =   3, IY =   3",
                  w + "   THCK.EQ.0.0 AND TMRX(Y).GT.0.0 AT NODE IX =   3, IY =   3",
                  w + "   THCK.EQ.0.0 AND TMRX(X).GT.0.0 AT NODE IX =   3, IY =   3",
                  w + "   THCK.EQ.0.0 AND TMRX(Y).GT.0.0 AT NODE IX =   3, IY =   3",
                  w + "    THCK.EQ.0.0 AND NODEID.GT.0.0 AT NODE IX =   3, IY =   3",
                  w + "    THCK.EQ.0.0 AND REC.NE.0.0 AT NODE IX =   3, IY =   3",
              }));
}

} // namespace
} // namespace tarnix::test
