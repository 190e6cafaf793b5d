// The head of the input deck: the title, the control record with the counts and
// print options of the run, one record per particle set (its reaction type, its
// number of solutes, whether it moves), the optional transport subgrid, the
// hydraulic and numerical parameters, and one reaction record per set with the
// sorption, exchange and decay constants. From them follow the derived
// constants of every isotherm and each set's linear retardation factor and decay
// constant; the section ends with the first part of the input echo.
#include "chemistry/chemistry.hpp"
#include "driver/deck_parts.hpp"
#include "records/layout.hpp"

namespace tarnix::deck {

namespace {

// The layouts are written in Fortran FORMAT notation. In its printer convention the first
// character of an output line controls the paper: 1 starts a page, 0 skips a line, a blank moves
// to the next line.
const Layout fmt_banner(
    "('1' 'Q.V.X.T. METHOD-OF-CHARACTERISTICS MODEL FOR SOLUTE TRANSPORT IN GROUND WATER')");
// Ten words of eight characters, 80 in all, matching the 10 and 8 passed with TITLE.
const Layout fmt_title_in("(10A8)");
const Layout fmt_title_out("('0' 10A8)");
// Only the first three of the twenty fields are used, columns 1 to 15: reaction code, number of
// solutes, immobility flag.
const Layout fmt_set_record("(20I5)");
// Twelve fields of five columns, one for each value of the parameter record.
const Layout fmt_parameter_record("(12G5.0)");

const Layout fmt_blank("(' ')");
const Layout fmt_input_data("('0' 21X 'I N P U T     D A T A')");
const Layout
    fmt_grid("('0' 23X 'GRID DESCRIPTORS' / / 13X 'NX    (NUMBER OF COLUMNS)  =  ' I4 / 13X 'NY    "
             "(NUMBER OF ROWS)     =' I6 / 13X 'XDEL  (X-DISTANCE (L UNITS)) = ' F7.1 / 13X 'YDEL  "
             "(Y-DISTANCE (L UNITS)) = ' F7.1)");
const Layout fmt_subgrid(
    "('0' 18X 'SECONDARY SUBGRID FOR TRANSPORT' / / 16X 'NMX   (NUMBER OF COLUMNS)  =  ' I4 / "
    "16X 'NMY   (NUMBER OF ROWS)     =  ' I4 / / 16X 'CROSS-REF. TO PRIMARY GRID      IX  IY' / "
    "46X ' --- ---' / 18X 'FIRST NODE (UPPER LEFT) AT: ' 2I4 / 18X 'LAST NODE (LOWER RIGHT) "
    "AT: ' 2I4)");
const Layout fmt_time(
    "('0' 23X 'TIME  PARAMETERS' / / 13X 'NTIM   (MAX. NO. OF TIME STEPS)       = ' I6 / 13X "
    "'NPMP   (NO. OF PUMPING PERIODS)       = ' I6 / 13X 'PINT   (PUMPING PERIOD IN YEARS)      "
    "=' F11.3 / 13X 'TIMX   (TIME INCREMENT MULTIPLIER)    =' F10.2 / 13X 'TINIT  (INITIAL TIME "
    "STEP IN SEC.)    =' F8.0)");
const Layout fmt_hydrologic(
    "('0' 14X 'HYDROLOGIC AND CHEMICAL PARAMETERS' / / 13X 'S' 7X '(STORAGE COEFFICIENT)       ='"
    " 5X F9.6 / 13X 'POROS   (EFFECTIVE POROSITY)' 8X '=  ' F9.3 / 13X 'BETA    (LONGITUDINAL "
    "DISPERSIVITY) =  ' F7.1 / 13X 'DLTRAT  (RATIO OF TRANSVERSE TO' / 21X 'LONGITUDINAL "
    "DISPERSIVITY)  = ' F9.2 / 13X 'ANFCTR  (RATIO OF T-YY TO T-XX)     =  ' F12.6 / / 13X 'nsol "
    "   (No. of solutes)            =  ' I6 / 13X 'npop    (No. of microbial pop.)     =  ' I6 / "
    "13X 'ibio' '    (0=no degradation, 1=mult.' / 23X 'Monod, ' '2=min. Monod)      =  ' I6 / "
    "/ 13X 'npset   (No. of particle ' 'sets)      =  ' I6 / 13X 'No. of concentrations per "
    "particle set:' /)");
const Layout fmt_nconc("(18X 'nconc(' I2 ')=' I2)");
const Layout fmt_immobile("(20X 'Particle set ' I3 ' is not mobile')");
const Layout fmt_execution(
    "('0' 21X 'EXECUTION PARAMETERS' / / 13X 'NITP   (NO. OF ITERATION PARAMETERS) = ' I4 / "
    "13X 'TOL    (CONVERGENCE CRITERIA - SIPP) = ' E9.2 / 13X 'ITMAX  (MAX.NO.OF ITERATIONS - "
    "SIP)  = ' I7 / 13X 'CELDIS (MAX.CELL DISTANCE PER MOVE' / 24X 'OF PARTICLES - M.O.C.)    = "
    "' F8.3 / 13X 'NPMAX  (MAX. NO. OF PARTICLES)' 7X '= ' I6 / 12X ' NPTPND (NO. PARTICLES PER "
    "NODE)' 6X '=  ' I4)");
const Layout fmt_page("('1')");
const Layout fmt_options(
    "('0' 23X 'PROGRAM OPTIONS' / / 13X 'NPNT   (TIME STEP INTERVAL FOR' / 21X 'COMPLETE "
    "PRINTOUT)' 7X '=  ' I4 / 13X 'NPNTMV (MOVE INTERVAL FOR CHEM.' / 21X 'CONCENTRATION "
    "PRINTOUT)  =  ' I4 / 13X 'NPNTVL (TIME STEP INTERVAL FOR' / 21X 'VELOCITY PRINTOUT; "
    "0=NEVER;' / 21X '-1=FIRST TIME STEP;' / 21X '-2=LAST TIME STEP)' 7X '=  ' I4 / 13X 'NPNTD  "
    "(PRINT OPTION-DISP.COEF.' / 21X '0=NO; 1=FIRST TIME STEP;' / 21X '2=ALL TIME STEPS)' 8X '=  "
    "' I4 / 13X 'NUMOBS (NO. OF OBSERVATION WELLS' / 21X 'FOR HYDROGRAPH PRINTOUT) =  ' I4 / 13X "
    "'NREC   (NO. OF PUMPING WELLS)    = ' I5 / 13X 'NCODES (FOR NODE IDENT.)' 9X '= ' I5 / 13X "
    "'NPNCHV (TIME STEP INTERVAL FOR' / 21X 'VELOCITY PRINTOUT ON' / 21X 'FILE UNIT 7; 0=NEVER;' "
    "/ 21X '-1=FIRST TIME STEP;' / 21X '-2=LAST TIME STEP)' 7X '= ' I5 / 13X 'NPDELC (PRINT "
    "OPT.-CONC. CHANGE) =  ' I4 / 13X 'IREACT (REACTION SPECIFIERS):')");
const Layout fmt_set_heading("(/ / 13X 'Particle Set ' I4 ':')");
const Layout fmt_reaction_name("(/ / 18X 'REACTION - ' A26 /)");
const Layout fmt_rhob("(20X 'RHOB    (BULK DENSITY)                = ' 1P E12.5)");
const Layout fmt_linear("(20X 'DK      (DISTRIBUTION COEFFICIENT)    = ' 1P E12.5 / 20X 'RF      "
                        "(RETARDATION FACTOR)          = ' 1P E12.5)");
const Layout fmt_freundlich("(20X 'EKF     (FREUNDLICH SORPTION CONSTANT)= ' 1P E12.5 / 20X 'XNF "
                            "    (FREUNDLICH SORPTION SLOPE)   = ' 1P E12.5)");
const Layout fmt_langmuir("(20X 'EKL     (LANGMUIR SORPTION CONSTANT)  = ' 1P E12.5 / 20X 'CEC    "
                          " (CATION EXCHANGE CAPACITY)    = ' 1P E12.5)");
const Layout fmt_exchange("(20X 'EK      (ION EXCHANGE CONSTANT)       = ' 1P E12.5 / 20X 'CEC    "
                          " (CATION EXCHANGE CAPACITY)    = ' 1P E12.5 / 20X 'CTOT    (TOTAL "
                          "SOLUTE CONCENTRATION)  = ' 1P E12.5)");
const Layout fmt_decay("(/ 13X 'THALF   (HALF LIFE OF DECAY,IN SEC)   = ' 1P E12.5 / 13X 'DECAY   "
                       "(DECAY CONSTANT=LN 2/THALF)   = ' 1P E12.5)");

// Names of the reaction types, each 26 characters; index 8 is the input code -1.
constexpr int reaction_name_length = 26;
// Codes from 0 up serve directly as the index, so the order here must follow the values of
// Reaction. The names are padded because write_reaction_block passes a fixed length.
const char reaction_names[9][reaction_name_length + 1] = {
    "NONE                      ", "LINEAR SORPTION           ", "FREUNDLICH SORPTION       ",
    "LANGMUIR SORPTION         ", "MONOVALENT ION EXCHANGE   ", "DIVALENT ION EXCHANGE     ",
    "MONO-DIVALENT ION EXCHANGE", "DI-MONOVALENT ION EXCHANGE", "DECAY ONLY                "};
constexpr int decay_only = -1; // input code of a set with decay and no sorption

// ln 2 in double precision: DECAY = ln 2 / THALF
constexpr double ln2 = 0.6931471805599453;

// Reaction record of set kp, read only for the types that have one.
void read_reaction_record(Model& m, int kp) {
    auto& set = m.set;
    auto& f = m.io.input;
    // A reference, so that the correction of an unknown code below lands in the model and later
    // steps see it.
    int& IREACT = set.IREACT(kp);
    // The linear record starts with DK and gives RHOB second, whereas the other sorbing types
    // start with RHOB. A set of type None passes through the whole method without reading a
    // record, and its constants keep the defaults given by read_head_records.
    if (IREACT == int(Reaction::Linear)) {
        read_free(f, "reaction record", {set.DK(kp), set.RHOB, set.THALF(kp)});
    }
    // Without this bound a code such as 12 would index past the end of reaction_names in the echo.
    // It has to stand before the branches below, which then find nothing to read for the set.
    if (IREACT < decay_only || IREACT > int(Reaction::DiMonovalent))
        IREACT = int(Reaction::None); // an unknown code sorbs nothing
    if (IREACT == decay_only) {
        read_free(f, "reaction record", {set.THALF(kp)});
    } else if (IREACT == int(Reaction::Freundlich)) {
        read_free(f, "reaction record", {set.RHOB, set.EKF(kp), set.XNF(kp), set.THALF(kp)});
    } else if (IREACT == int(Reaction::Langmuir)) {
        read_free(f, "reaction record", {set.RHOB, set.EKL(kp), set.CEC(kp), set.THALF(kp)});
    } else if (exchanges_ions(IREACT)) {
        read_free(f, "reaction record",
                  {set.RHOB, set.EK(kp), set.CEC(kp), set.CTOT(kp), set.THALF(kp)});
    }
}

// Isotherm constants of set kp and its linear factor, with the bulk density read
// so far (a later set's reaction record may still change RHOB).
void derive_set_constants(Model& m, int kp) {
    auto& set = m.set;
    auto& g = m.grid;
    auto& par = m.par;
    const double RHOB = set.RHOB;
    const double POROS = par.POROS;
    // All isotherms are prepared for every set, whatever its type, and the defaults make the
    // unused ones harmless. The Freundlich isotherm EKF * C^XNF has the slope EKF * XNF *
    // C^(XNF-1); XNFM1 and FRFAC are its parts free of C. With RHOB 1.8, EKF 0.5, XNF 0.8 and
    // POROS 0.3, FRFAC is 2.4 and XNFM1 is -0.2.
    set.XNFM1(kp) = set.XNF(kp) - 1;
    set.FRFAC(kp) = RHOB * set.EKF(kp) * set.XNF(kp) / POROS;
    set.ELCEC(kp) = set.EKL(kp) * set.CEC(kp);
    // The slope of the Langmuir isotherm at zero concentration is EKL * CEC; here it is scaled by
    // RHOB / POROS.
    set.LRFAC(kp) = RHOB * set.EKL(kp) * set.CEC(kp) / POROS;
    set.EKCEC(kp) = set.EK(kp) * set.CEC(kp);
    // CTOT is a divisor and stays 0 for sets that do not exchange ions, so XRFAC is left untouched
    // for them.
    if (set.CTOT(kp) > 0) set.XRFAC(kp) = RHOB * set.EKCEC(kp) / (POROS * set.CTOT(kp));
    set.RHOBP = RHOB / POROS;
    set.EKCECX(kp) = set.EKCEC(kp);
    set.EKCEC2(kp) = set.EKCEC(kp) * set.CEC(kp);
    set.CTOTSQ(kp) = set.CTOT(kp) * set.CTOT(kp);
    // the factor at the smallest tracked concentration, evaluated on the isotherm itself
    set.CLAST(kp) = 9.0E-16;
    double RFD, RFC;
    RETFAC(set, kp, 1.0E-15, RFD, RFC);
    set.RFZERO(kp) = RFD;
    set.CLAST(kp) = 1.0E-15;
    set.NPTM(kp) = m.run.NPMAX;
    // These reciprocals and RPOR depend on the grid and the porosity, not on kp, so each pass
    // writes the same values again.
    g.RDX = 1 / g.XDEL;
    g.RDY = 1 / g.YDEL;
    g.RDXY = g.RDX * g.RDY;
    par.RPOR = 1 / POROS;
    // With RHOB 1.8, DK 0.5 and POROS 0.3 the factor is 1.8 * 0.5 / 0.3 + 1 = 4. A set of another
    // type has DK 0 and gets 1, no linear retardation.
    set.RF(kp) = RHOB * set.DK(kp) / POROS + 1;
    // A half-life of 0 means no decay: the division is skipped and DECAY keeps its 0. A half-life
    // of 1.0E6 seconds gives about 6.93E-7 per second.
    if (set.THALF(kp) > 0) set.DECAY(kp) = ln2 / set.THALF(kp);
    // only a reaction record can make these overflow
    const int line = m.io.input.line_number();
    const std::string set_name = "particle set " + std::to_string(kp);
    check_finite(m, line, "reaction record", "RF of " + set_name, set.RF(kp),
                 "1 + RHOB * DK / POROS with RHOB = " + value_text(RHOB) +
                     ", DK = " + value_text(set.DK(kp)) + ", POROS = " + value_text(POROS));
    check_finite(m, line, "reaction record",
                 "the retardation at the smallest concentration of " + set_name, set.RFZERO(kp),
                 "the set's isotherm");
}

// Prints the reaction of set kp and also changes the model: the code -1 is replaced once its name
// has been looked up. A second call for the same decay-only set would print NONE, so each set is
// echoed once.
void write_reaction_block(Model& m, int kp) {
    auto& set = m.set;
    auto& out = m.io.listing;
    write_fixed(out, fmt_set_heading, {kp});
    int& IREACT = set.IREACT(kp);
    const int entry = IREACT == decay_only ? 8 : IREACT;
    write_fixed(out, fmt_reaction_name,
                {Out::text(reaction_names[entry], 1, reaction_name_length)});
    // from here on a decay-only set is a set without sorption that decays
    if (IREACT == decay_only) IREACT = int(Reaction::None);
    if (sorbs(IREACT)) {
        write_fixed(out, fmt_rhob, {set.RHOB});
        switch (Reaction(IREACT)) {
        case Reaction::Linear:
            write_fixed(out, fmt_linear, {set.DK(kp), set.RF(kp)});
            break;
        case Reaction::Freundlich:
            write_fixed(out, fmt_freundlich, {set.EKF(kp), set.XNF(kp)});
            break;
        case Reaction::Langmuir:
            write_fixed(out, fmt_langmuir, {set.EKL(kp), set.CEC(kp)});
            break;
        // The ion-exchange types end up here; they share the constants EK, CEC and CTOT.
        default:
            write_fixed(out, fmt_exchange, {set.EK(kp), set.CEC(kp), set.CTOT(kp)});
            break;
        }
        if (sorbs_nonlinearly(IREACT) && m.par.BETA == 0) warn_nonlinear_without_dispersion(m);
    }
    // Stands outside the sorption branch because sorbing sets can decay too, and a decay-only set
    // now counts as one without sorption.
    if (set.DECAY(kp) != 0) write_fixed(out, fmt_decay, {set.THALF(kp), set.DECAY(kp)});
}

// Runs when the whole head has been read and derived, since the reaction blocks print RF and
// DECAY. The order of the calls is the order of the listing; control_line serves only the warning
// about execution parameters, which follows their block.
void write_first_echo(Model& m, int control_line) {
    auto& run = m.run;
    auto& g = m.grid;
    auto& t = m.time;
    auto& par = m.par;
    auto& out = m.io.listing;
    write_fixed(out, fmt_blank, {});
    write_fixed(out, fmt_input_data, {});
    write_fixed(out, fmt_grid, {g.NX, g.NY, g.XDEL, g.YDEL});
    if (g.ISUBG > 0) write_fixed(out, fmt_subgrid, {g.NMX, g.NMY, g.IX1, g.IY1, g.IX2, g.IY2});
    write_fixed(out, fmt_time, {run.NTIM, run.NPMP, t.PINT, t.TIMX, t.TINIT});
    write_fixed(out, fmt_hydrologic,
                {par.S, par.POROS, par.BETA, par.DLTRAT, par.ANFCTR, run.nsol, run.npop, run.ibio,
                 run.npset});
    for (int kp = 1; kp <= run.npset; ++kp) {
        write_fixed(out, fmt_nconc, {kp, m.set.nconc(kp)});
        if (m.set.IMMOB(kp) > 0) write_fixed(out, fmt_immobile, {kp});
    }
    write_fixed(out, fmt_execution,
                {run.NITP, par.TOL, run.ITMAX, par.CELDIS, run.NPMAX, run.NPTPND});
    warn_execution_parameters(m, control_line);
    write_fixed(out, fmt_page, {});
    write_fixed(out, fmt_options,
                {run.NPNT, run.NPNTMV, run.NPNTVL, run.NPNTD, run.NUMOBS, run.NREC, run.NCODES,
                 run.NPNCHV, run.NPDELC});
    for (int kp = 1; kp <= run.npset; ++kp) write_reaction_block(m, kp);
}

} // namespace

// Reads the records in deck order, and each is checked before the next one is read, since counts
// such as npset and nsol steer the loops that follow. The line of a record is taken from
// next_record_line before the read, for use in the checks. The control and parameter lines are
// returned so that later checks can still name them.
HeadLines read_head_records(Model& m) {
    // reads the head of the deck; writes run control, grid, time, parameters and
    // the per-set and per-solute initial values
    auto& run = m.run;
    auto& g = m.grid;
    auto& t = m.time;
    auto& par = m.par;
    auto& set = m.set;
    auto& mb = m.mb;
    auto& f = m.io.input;
    auto& out = m.io.listing;

    write_fixed(out, fmt_banner, {});
    read_fixed(f, fmt_title_in, "title record", {In::text(par.TITLE, 10, 8)});
    write_fixed(out, fmt_title_out, {Out::text(par.TITLE, 10, 8)});

    // Sets of type None or with decay only never read a bulk density, so a deck made of such sets
    // keeps this 0 and all its sorption factors come out as 0.
    set.RHOB = 0;
    run.KPER = 0;
    m.flow.CUMLO = m.flow.CUMLI = m.flow.CUMRI = m.flow.CUMPW = 0;
    g.ISUBG = 0;
    run.NMOV = 0;
    run.N = 0;
    run.IMOV = 0;
    run.ILAST = 0;
    t.SUMT = 0;
    t.SUMTCH = 0;
    // Column and row 1 make the transport grid start at the corner of the primary grid, unless a
    // subgrid record replaces them.
    g.IX1 = g.IY1 = 1;
    run.IRDEF = 0;

    const int control_line = next_record_line(m);
    // The order of the list is the order of the fields in the deck. NX is still signed here.
    read_free(f, "control record",
              {run.NTIM,   run.NPMP,   g.NX,       g.NY,       run.NPMAX,  run.NPNT,   run.NITP,
               run.NUMOBS, run.ITMAX,  run.NREC,   run.NPTPND, run.NCODES, run.NPNTMV, run.NPNTVL,
               run.NPNTD,  run.NPDELC, run.NPNCHV, run.ibio,   run.nsol,   run.npop,   run.npset});
    check_control_record(m, control_line);

    // Starts at the control record so that check_solute_count has a line to name even when the
    // loop does not run; otherwise it gets the line of the last set.
    int set_line = control_line;
    for (int kp = 1; kp <= run.npset; ++kp) {
        set_line = next_record_line(m);
        read_fixed(f, fmt_set_record, "particle-set record",
                   {set.IREACT(kp), set.nconc(kp), set.IMMOB(kp)});
        check_particle_set(m, set_line, kp);
    }
    // Has to wait for the end of the loop, when nconc is known for every set.
    check_solute_count(m, set_line);

    // read_initial_concentrations adds to CMDIS0 and CMSRB0 cell by cell, so they must start from
    // 0.
    for (int ks = 1; ks <= run.nsol; ++ks) {
        mb.CMDIS0(ks) = 0;
        mb.CMSRB0(ks) = 0;
        mb.CMDEC(ks) = 0;
        mb.CMDEG(ks) = 0;
        mb.CMPROD(ks) = 0;
    }
    // Neutral values for everything a reaction record may leave out. They must be set before the
    // reaction records are read, and they let derive_set_constants run without asking for the
    // type: EKF 0 gives FRFAC 0, XNF 1 gives the exponent 0, and CTOT 0 skips a division. CMAX
    // starts at 0 because the wells, node codes and initial concentrations only raise it.
    for (int kp = 1; kp <= run.npset; ++kp) {
        set.REGEN(kp) = REGEN_NONE;
        set.DK(kp) = 0;
        set.CMAX(kp) = 0;
        set.EKF(kp) = 0;
        set.EKL(kp) = 0;
        set.EK(kp) = 0;
        set.CEC(kp) = 0;
        set.CTOT(kp) = 0;
        set.THALF(kp) = 0;
        set.DECAY(kp) = 0;
        set.XNF(kp) = 1;
        set.RF2MIN(kp) = 1;
        set.RFZERO(kp) = 1;
        set.RF(kp) = 1;
    }

    // a zero or negative NX announces a transport subgrid inside the primary grid
    g.NMX = g.NX;
    g.NMY = g.NY;
    // Without a subgrid, IX2 and IY2 stop one short of the grid while NMX and NMY cover it: NX 20
    // gives NMX 20 but IX2 19. The relation NMX = IX2 - IX1 + 1 holds only in the branch below.
    g.IX2 = g.NX - 1;
    g.IY2 = g.NY - 1;
    int subgrid_line = control_line;
    // An NX of -40 becomes 40 columns with ISUBG 1. A subgrid record 5 5 24 19 then gives NMX 20
    // and NMY 15, both corner nodes included. The four values copied above from the signed NX and
    // from NY are all replaced here.
    if (g.NX <= 0) {
        g.NX = -g.NX;
        g.ISUBG = 1;
        subgrid_line = next_record_line(m);
        read_free(f, "subgrid record", {g.IX1, g.IY1, g.IX2, g.IY2});
        g.NMX = g.IX2 - g.IX1 + 1;
        g.NMY = g.IY2 - g.IY1 + 1;
    }
    // Called with or without a subgrid; without one, the line passed is that of the control
    // record.
    check_subgrid(m, subgrid_line);

    const int parameter_line = next_record_line(m);
    read_fixed(f, fmt_parameter_record, "parameter record",
               {t.PINT, par.TOL, par.POROS, par.BETA, par.S, t.TIMX, t.TINIT, g.XDEL, g.YDEL,
                par.DLTRAT, par.CELDIS, par.ANFCTR});
    check_parameter_record(m, parameter_line);
    check_period_times(m, parameter_line, "parameter record");

    m.flow.RELAX = 1.0;

    // Must follow the parameter record, because derive_set_constants divides by POROS, XDEL and
    // YDEL.
    for (int kp = 1; kp <= run.npset; ++kp) {
        read_reaction_record(m, kp);
        derive_set_constants(m, kp);
    }

    // Comes last because the echo turns the code -1 into None, and read_reaction_record still
    // needs -1 to know that the set has a half-life to read.
    write_first_echo(m, control_line);
    return {control_line, parameter_line};
}

} // namespace tarnix::deck
