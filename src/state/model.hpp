// The model state: every named scalar and fixed-capacity array of the simulator,
// grouped by owner. It is created once, on the heap from zeroed pages, before the
// deck is read, and every operation reaches it by reference; nothing is allocated
// while the simulation runs. Names are those printed in the listing so they can
// be grepped against it. Arrays are 1-based, first index fastest (see arrays.hpp).
#pragma once

#include "records/folder_lock.hpp"
#include "records/interruption.hpp"
#include "records/text_file.hpp"
#include "state/arrays.hpp"

#include <cstddef>
#include <memory>

namespace tarnix {

// Capacities of the arrays (not of the deck: the deck reader rejects counts beyond them).
inline constexpr int NXMAX = 220;    // primary-grid columns
inline constexpr int NYMAX = 100;    // primary-grid rows
inline constexpr int NMXMAX = 210;   // subgrid columns
inline constexpr int NMYMAX = 100;   // subgrid rows
inline constexpr int NSOLMAX = 5;    // solutes
inline constexpr int NPSETMAX = 3;   // particle sets
inline constexpr int NPCAP = 95000;  // particles per particle set
inline constexpr int NCONCMAX = 5;   // concentrations carried per particle
inline constexpr int NPOPMAX = 2;    // microbial populations
inline constexpr int NOBSMAX = 5;    // observation wells
inline constexpr int NOBSREC = 50;   // observation records buffered per well
inline constexpr int NTIMMAX = 100;  // time steps per pumping period
inline constexpr int NPROCMAX = 5;   // degradation processes
inline constexpr int NSUBSMAX = 5;   // solutes a process depends on
inline constexpr int NINHMAX = 2;    // inhibitors of each kind per process
inline constexpr int NNUTMAX = 5;    // nutrients
inline constexpr int NVACMAX = 1000; // vacated particle numbers remembered per set
inline constexpr int NITPMAX = 220;  // iteration parameters of the flow solver
inline constexpr int NITERMAX = 500; // head changes remembered per flow solution

// Particle-set reaction types, equal to the deck's IREACT codes.
enum class Reaction : int {
    None = 0,
    Linear = 1,
    Freundlich = 2,
    Langmuir = 3,
    Monovalent = 4,
    Divalent = 5,
    MonoDivalent = 6,
    DiMonovalent = 7,
};

// The kinds of reaction as the code asks for them, on a stored IREACT (0..7;
// the decay-only code -1 is stored as 0). Without sorption or with a linear
// isotherm the retardation of a set is one constant; the other types have
// factors that depend on the concentration of each cell.
inline bool sorbs(int IREACT) {
    return IREACT > int(Reaction::None);
}
inline bool sorbs_nonlinearly(int IREACT) {
    return IREACT >= int(Reaction::Freundlich) && IREACT <= int(Reaction::DiMonovalent);
}
inline bool exchanges_ions(int IREACT) {
    return IREACT >= int(Reaction::Monovalent) && IREACT <= int(Reaction::DiMonovalent);
}

// A node whose leakance reaches this limit exchanges so much water with the
// source bed that it is treated like a well. Where the limit itself belongs
// differs by test, and each use says which it takes: at or above the limit, a
// node is a source or sink for a particle leaving it and a source node for the
// velocity of a particle strictly inside a quadrant; only above it does a node
// remove arriving particles, count as a source node for a particle on its row
// or column line, keep its cell from counting as void, hand its particles the
// cell value, and keep its values out of a regeneration's interpolation.
inline constexpr double STRONG_LEAKANCE = 0.09;

// Run control (integers).
struct RunControl {
    int NTIM;   //!< maximum number of time steps of the current pumping period
    int NPMP;   //!< number of pumping periods
    int N;      //!< time-step number within the period; 0 while the first deck is read
    int KPER;   //!< pumping period; 0 while the first deck is read, then 1, 2, ...
    int ILAST;  //!< 1 when the current time step ends the pumping period
    int IRDEF;  //!< redefinition flag of the current pumping period
    int NPNT;   //!< time-step interval for complete printout
    int NPNTMV; //!< move interval for concentration printout (0 is replaced by 999)
    int NPNTVL; //!< velocity print option (0 never, -1 first step, -2 last step, else interval)
    int NPNTD;  //!< dispersion-coefficient print option (0 no, 1 first step, 2 all steps)
    int NPNCHV; //!< velocity-file option (as NPNTVL)
    int NPDELC; //!< concentration-change print option
    int NITP;   //!< number of iteration parameters of the flow solver
    int ITMAX;  //!< maximum number of flow-solver iterations
    int NREC;   //!< number of pumping-well records of the current period
    int NUMOBS; //!< number of observation wells
    int NCODES; //!< number of node-identification-code records
    int NPMAX;  //!< maximum number of particles of each particle set
    int NPTPND; //!< particles per node (1, 4, 5, 8, 9 or 16)
    int NZCRIT; //!< void cells tolerated before a set is regenerated
    int NMOV;   //!< particle moves of the current time step
    int IMOV;   //!< move counter within the time step
    int ibio;   //!< biodegradation: 0 none, 1 multiplicative Monod, 2 minimum Monod
    int nsol;   //!< number of solutes
    int npop;   //!< number of microbial populations
    int npset;  //!< number of particle sets
};

// Grid description.
struct Grid {
    int NX, NY;      //!< primary-grid columns and rows
    double XDEL;     //!< cell width in x (L)
    double YDEL;     //!< cell width in y (L)
    double AREA;     //!< XDEL*YDEL (L^2)
    double RDX, RDY; //!< 1/XDEL, 1/YDEL (1/L)
    double RDXY;     //!< 1/(XDEL*YDEL) (1/L^2)
    int NMX, NMY;    //!< subgrid columns and rows
    int IX1, IY1;    //!< primary column and row of subgrid cell (1,1)
    int IX2, IY2; //!< primary column and row of the last subgrid cell (NX-1, NY-1 without subgrid)
    int ISUBG;    //!< 1 when the deck defines a transport subgrid
};

// Time.
struct Time {
    double PINT;                 //!< pumping-period length (years)
    double PERLEN;               //!< pumping-period length (s), PINT*86400*365.25
    double TINIT;                //!< first time-step length (s)
    double TIMX;                 //!< time-step multiplier
    Array1<double, NTIMMAX> TIM; //!< step lengths of the current period (s); TIM(N) as used
    double SUMT;                 //!< simulation time at the end of the current step (s)
    double TIMV;                 //!< length of one particle move (s)
    double SUMTCH;               //!< cumulative transport ("chemical") time (s)
};

// Hydraulic and transport parameters.
struct Parameters {
    double S;       //!< storage coefficient; 0 or less selects steady flow
    double POROS;   //!< effective porosity
    double RPOR;    //!< 1/POROS
    double BETA;    //!< longitudinal dispersivity (L)
    double DLTRAT;  //!< ratio of transverse to longitudinal dispersivity
    double ANFCTR;  //!< ratio of y to x transmissivity (0 replaced by 1.0)
    double CELDIS;  //!< maximum cell distance per particle move
    double TOL;     //!< convergence criterion of the flow solver (L)
    char TITLE[80]; //!< run title, blank-padded
};

// What REGEN(kp) of a particle set holds: no request; a request of the cell
// update, which found more void cells than NZCRIT; or the mover's, whose table
// filled up. Under either request GENPT regenerates the set (interior cells take
// values interpolated toward their neighbours) instead of generating it afresh.
inline constexpr double REGEN_NONE = 0.0;
inline constexpr double REGEN_VOID_CELLS = 99.0;
inline constexpr double REGEN_TABLE_FULL = 100.0;
inline bool regeneration_requested(double REGEN) {
    return REGEN == REGEN_VOID_CELLS || REGEN == REGEN_TABLE_FULL;
}

// Per particle set: sorption, exchange and decay; RHOB and RHOBP are shared by all sets.
struct ParticleSets {
    Array1<int, NPSETMAX> nconc;     //!< solutes carried by the set
    Array1<int, NPSETMAX> IREACT;    //!< reaction type (Reaction); -1 on input, stored as 0
    Array1<int, NPSETMAX> IMMOB;     //!< > 0: the set's particles are not moved
    Array1<int, NPSETMAX> NPTM;      //!< highest particle number in use
    Array1<double, NPSETMAX> REGEN;  //!< regeneration request (REGEN_NONE, ...)
    double RHOB;                     //!< bulk density
    double RHOBP;                    //!< RHOB/POROS
    Array1<double, NPSETMAX> DK;     //!< distribution coefficient (linear sorption)
    Array1<double, NPSETMAX> RF;     //!< linear retardation factor 1 + RHOB*DK/POROS
    Array1<double, NPSETMAX> THALF;  //!< decay half-life (s); 0 no decay
    Array1<double, NPSETMAX> DECAY;  //!< decay constant ln2/THALF (1/s)
    Array1<double, NPSETMAX> EKF;    //!< Freundlich constant
    Array1<double, NPSETMAX> XNF;    //!< Freundlich exponent
    Array1<double, NPSETMAX> XNFM1;  //!< XNF - 1
    Array1<double, NPSETMAX> FRFAC;  //!< RHOB*EKF*XNF/POROS
    Array1<double, NPSETMAX> EKL;    //!< Langmuir constant
    Array1<double, NPSETMAX> CEC;    //!< cation exchange capacity
    Array1<double, NPSETMAX> ELCEC;  //!< EKL*CEC
    Array1<double, NPSETMAX> LRFAC;  //!< RHOB*EKL*CEC/POROS
    Array1<double, NPSETMAX> EK;     //!< ion-exchange constant
    Array1<double, NPSETMAX> CTOT;   //!< total solute concentration
    Array1<double, NPSETMAX> EKCEC;  //!< EK*CEC, of the exchange isotherms of types 4 to 7
    Array1<double, NPSETMAX> EKCECX; //!< EK*CEC again, under the name the type-7 root uses
    Array1<double, NPSETMAX> XRFAC;  //!< RHOB*EK*CEC/(POROS*CTOT) when CTOT > 0
    Array1<double, NPSETMAX> EKCEC2; //!< EK*CEC*CEC
    Array1<double, NPSETMAX> CTOTSQ; //!< CTOT*CTOT
    Array1<double, NPSETMAX> CLAST;  //!< concentration at or below which RFZERO applies
    Array1<double, NPSETMAX> RFZERO; //!< differential factor at 1.0E-15
    Array1<double, NPSETMAX> CMAX;   //!< largest concentration of the period's input
    Array1<double, NPSETMAX> RF2MIN; //!< minimum nonlinear retardation factor of the period
};

// Per solute: chemical mass balance (masses in mg/L * L^3).
struct MassBalance {
    Array1<double, NSOLMAX> CMDIS0; //!< initial dissolved mass
    Array1<double, NSOLMAX> CMSRB0; //!< initial adsorbed mass
    Array1<double, NSOLMAX> CMDIS;  //!< present dissolved mass
    Array1<double, NSOLMAX> CMSORB; //!< mass adsorbed on solids
    Array1<double, NSOLMAX> CMDCHG; //!< change in dissolved mass
    Array1<double, NSOLMAX> CMSCHG; //!< change in total mass stored
    Array1<double, NSOLMAX> CMPIN;  //!< in through wells and recharge (negative)
    Array1<double, NSOLMAX> CMPOUT; //!< out through wells and discharge (positive)
    Array1<double, NSOLMAX> CMBIN;  //!< in through leakage and subgrid edges (positive)
    Array1<double, NSOLMAX> CMBOUT; //!< out through leakage and subgrid edges (negative)
    Array1<double, NSOLMAX> CMNET;  //!< inflow minus outflow
    Array1<double, NSOLMAX> CMDEC;  //!< lost by decay (negative)
    Array1<double, NSOLMAX> CMDEG;  //!< lost by degradation (negative)
    Array1<double, NSOLMAX> CMPROD; //!< gained by production (positive)
};

using PrimaryReal = Array2<double, NXMAX, NYMAX>;
using SubgridReal = Array2<double, NMXMAX, NMYMAX>;
using SoluteReal = Array3<double, NMXMAX, NMYMAX, NSOLMAX>;
using PopulationReal = Array3<double, NMXMAX, NMYMAX, NPOPMAX>;
using SetInt = Array3<int, NMXMAX, NMYMAX, NPSETMAX>;

// Primary-grid arrays (node (i,j), column i, row j; row 1 at the top of the map).
struct PrimaryGrid {
    PrimaryReal THCK; //!< saturated thickness * POROS (L); 0 outside the aquifer
    Array3<double, NXMAX, NYMAX, 2>
        TMRX;                         //!< interface terms: (,,1) face i|i+1, (,,2) face j|j+1 (L/s)
    PrimaryReal LEAK;                 //!< leakance of the source bed (1/s); scratch during input
    PrimaryReal WT;                   //!< water table: initial head and source-bed head (L)
    PrimaryReal HEAD;                 //!< aquifer head of the current step (L)
    PrimaryReal REC;                  //!< well rate (L^3/s; positive pumping, negative injection)
    PrimaryReal RECH;                 //!< diffuse rate (L/s; positive discharge, negative recharge)
    Array2<int, NXMAX, NYMAX> NODEID; //!< node identification code
    PrimaryReal HEADIN;               //!< initial heads
    PrimaryReal HEADPR;               //!< heads at the start of the time step
    PrimaryReal QFX;                  //!< flow per unit width across face i|i+1 (L^2/s)
    PrimaryReal QFY;                  //!< flow per unit width across face j|j+1 (L^2/s)
    PrimaryReal VX;                   //!< node value in x: velocity (L/s) or flux form (L^2/s)
    PrimaryReal VY;                   //!< node value in y, as VX
};

// Flow solver: the cumulative water budget and the solver's own state.
struct Flow {
    double RELAX;                          //!< relaxation factor, 1.0
    double CUMLO;                          //!< cumulative leakage out of the aquifer (L^3, <= 0)
    double CUMLI;                          //!< cumulative leakage into the aquifer (L^3, >= 0)
    double CUMRI;                          //!< cumulative recharge and injection (L^3, <= 0)
    double CUMPW;                          //!< cumulative pumpage and discharge (L^3, >= 0)
    Array1<double, NITPMAX> ITPAR;         //!< iteration parameters
    Array1<double, NITERMAX + 1> DHMAX;    //!< largest head change of each iteration
    int NITER;                             //!< iteration counter of the current solution
    double SDT;                            //!< S/TIM(N)
    PrimaryReal SIPUE, SIPUN, SIPV, SIPDH; //!< work arrays of the factorisation
    // The coupling coefficients of the five-point equations, TMRX(i,j,1)/XDEL and
    // TMRX(i,j,2)/YDEL, formed once per solution instead of at every node of
    // every iteration.
    PrimaryReal SIPCX, SIPCY;
};

// Velocity pass and move control of the current time step.
struct Velocity {
    double VXMAX;     //!< largest x face velocity (L/s)
    int IXVX, IYVX;   //!< its node
    double VYMAX;     //!< largest y face velocity (L/s)
    int IXVY, IYVY;   //!< its node
    double TMV;       //!< injection time limit (s) times the retardation product
    int IXTMV, IYTMV; //!< its cell
    SubgridReal DXX;  //!< XX dispersion coefficient on face ii|ii+1
    SubgridReal DYY;  //!< YY dispersion coefficient on face jj|jj+1
    SubgridReal DXY;  //!< cross term on the DXX face
    SubgridReal DYX;  //!< cross term on the DYY face
};

// Subgrid arrays (cell (ii,jj) is primary cell (IX1+ii-1, IY1+jj-1)).
struct Subgrid {
    SoluteReal CONC;      //!< cell concentration (mg/L)
    SoluteReal CONC0;     //!< initial concentration
    SoluteReal CSRC;      //!< source concentration of the entering fluid
    PopulationReal BIOM;  //!< microbial mass
    PopulationReal BIOM0; //!< initial microbial mass, the floor of BIOM
    SetInt NPCELL;        //!< particles of set kp in the cell during the move
    SetInt NPOLD;         //!< particle count at the end of the previous move
    SoluteReal COLD;      //!< concentration at the start of the move
    SoluteReal CAVG;      //!< time-centred concentration of the move
    SoluteReal DCONC;     //!< change during the move
    SoluteReal SUMC;      //!< sum of particle concentrations counted in the cell
    SoluteReal RFD;       //!< differential retardation factor of the cell
    SoluteReal RFC;       //!< chord retardation factor of the cell
    SoluteReal DECF;      //!< particle decay factor of one move
    SoluteReal RDEG;      //!< degradation (consumption) rate (mg/L/s)
    SoluteReal RPROD;     //!< production rate, negative (mg/L/s)
};

// The concentrations carried by the particles, PCONC(ic, ip, kp). Each set has a
// block of NCONCMAX × NPCAP values, in which its particles follow one another,
// each with as many values as the set carries (its pitch, fixed when the set is
// generated; NCONCMAX before): a set of few solutes is read and written in few
// cache lines.
struct ParticleConcentrations {
    double v[NCONCMAX * NPCAP * NPSETMAX];
    int pitch_of[NPSETMAX]; // 0: NCONCMAX
    int pitch(int kp) const {
        assert(kp >= 1 && kp <= NPSETMAX);
        return pitch_of[kp - 1] > 0 ? pitch_of[kp - 1] : NCONCMAX;
    }
    void set_pitch(int kp, int values) {
        assert(kp >= 1 && kp <= NPSETMAX && values >= 1 && values <= NCONCMAX);
        pitch_of[kp - 1] = values;
    }
    TARNIX_UNTRACED double& operator()(int ic, int ip, int kp) {
        assert(ic >= 1 && ic <= pitch(kp) && ip >= 1 && ip <= NPCAP);
        return v[(kp - 1) * NCONCMAX * NPCAP + (ip - 1) * pitch(kp) + (ic - 1)];
    }
    TARNIX_UNTRACED const double& operator()(int ic, int ip, int kp) const {
        assert(ic >= 1 && ic <= pitch(kp) && ip >= 1 && ip <= NPCAP);
        return v[(kp - 1) * NCONCMAX * NPCAP + (ip - 1) * pitch(kp) + (ic - 1)];
    }
};

// Particle tables.
struct Particles {
    Array3<double, 2, NPCAP, NPSETMAX> PART; //!< x, y in node units; y < 0 while resident
    ParticleConcentrations PCONC;            //!< concentrations carried
    Array2<int, NPCAP, NPSETMAX> ICODE;      //!< placement slot code (1..16; 0 none)
    Array2<int, NVACMAX, NPSETMAX> IVAC;     //!< vacated particle numbers (0 = free)
    double PTOFF1, PTOFF2;                   //!< diagonal and edge placement offsets
    Array1<double, NPSETMAX> DXFAC, DYFAC;   //!< TIMV*RDX/RF, TIMV*RDY/RF (0 immobile)
    Array1<double, NPSETMAX> DECFUL;         //!< exp(-DECAY*TIMV)
    Array1<double, NPSETMAX> DECHLF;         //!< exp(-0.5*DECAY*TIMV)
    Array1<int, NPSETMAX> NNOW;              //!< highest particle number during a pass
};

// Work arrays of the particle and cell sweeps: what a move needs of every cell,
// formed once per time step, what the first phase of a set's pass (each particle
// on its own, on any thread) hands to the second (the counting, in particle
// order), and the cells' shares of the sums of the cell update. Cells are
// numbered c = (ii - 1) + (jj - 1) * NMXMAX, the offset of (ii, jj) in a subgrid
// plane, or t = (jj - 1) + (ii - 1) * NMYMAX down the columns, in the order in
// which particles are generated.
struct Sweeps {
    static constexpr int NCELLS = NMXMAX * NMYMAX;
    static constexpr int t_of(int ii, int jj) { return (jj - 1) + (ii - 1) * NMYMAX; }
    double corners[NCELLS * 4][8]; //!< velocity corners T1..T8 of cell t, quadrant q: [4t + q]
    //! the same for a particle on the node's column line (y below, above the node:
    //! [4t], [4t + 1]) or on its row line (x left, right of it: [4t + 2], [4t + 3])
    double line_corners[NCELLS * 4][8];
    //! the line corners are formed for the step's moves: in the first step, and
    //! after a step in which a particle lay on a node's line; no particle has lain
    //! on one since the tables were last formed (0 before the first step)
    bool lines_formed;
    unsigned char no_line_seen;
    double cell_thck[NCELLS];        //!< THCK of the primary cell of t
    unsigned char cell_kind[NCELLS]; //!< what c does to the particles leaving or reaching it
    int old_cell[NPCAP];             //!< cell c a particle started the move in
    int new_cell[NPCAP];             //!< cell c it is counted in
    unsigned short moved[NPCAP];     //!< what happened to it in the first phase
    unsigned char removed[NPCAP];    //!< it was taken out at the sink it reached
    unsigned short owners[NPCAP];    //!< threads owning its new cell (low byte) and old cell
    //! for each thread's block of particles, in order: those that concern cells of
    //! other threads, and those that left their cell (or found no quadrant)
    int foreign[NPCAP], events[NPCAP];

    // The cell update of a set, per cell c: what the cell is and does (the same for
    // every solute of the set), and what each of the sums of the chemical mass
    // balance of each solute takes from the cell, summed afterwards in the order of
    // the cells. The terms of wells, recharge and leakage and of fluid entering are
    // kept only for the cells flagged as having them. The shares that every active
    // cell has are kept at t, in the order in which they are summed.
    unsigned char cell_flags[NCELLS]; //!< CELL_IN_AQUIFER, CELL_EXCHANGES, CELL_TAKES_IN
    struct SoluteShares {
        double mass[NCELLS][4];     //!< at t: C * THCK, decayed (decaying set), degraded, produced
        double sorbed[NCELLS];      //!< at t: SORBED(C) * THCK (nonlinear set)
        double exchange[NCELLS][6]; //!< well out, in, recharge out, in, leakage in, out
        double inflow_decay[NCELLS][3]; //!< entering mass lost by decay: leakage, well, recharge
    };
    SoluteShares shares[NCONCMAX]; //!< of the set's solute in place kc at [kc - 1]
    //! an inactive cell found holding the set's solute in place kc: bit kc - 1
    unsigned char inactive_with_conc[NCELLS];
    unsigned char source_cell[NCELLS]; //!< cell c has a well or strong leakage
    //! TIMV/(RF*THCK) of set kp at [kp - 1][c] for a mobile set with linear
    //! sorption, the factor of each change of its solutes in the step's moves
    double cell_trt[NPSETMAX][NCELLS];

    //! What the particles of cell c take up from the cell update of their set, for
    //! each solute of the set: how (add, scale or set) and by what value; the set's
    //! nc solutes of cell c at c * nc, so that a set with few solutes reads and
    //! writes few cache lines.
    double hand_back_value[NCELLS * NCONCMAX];
    unsigned char hand_back_mode[NCELLS * NCONCMAX];
    //! a solute's cell value, or a population's microbial mass, came out of the
    //! move's cell update as a number that is not finite in some active cell
    unsigned char conc_not_finite[NSOLMAX], biom_not_finite[NPOPMAX];
    //! what the water of cell c does in the move: CELL_WATER, CELL_NO_FLUX
    unsigned char cell_water[NCELLS];

    //! whether each primary node (i, j), at [(i - 1) + (j - 1) * NXMAX], has water
    //! to move in (WATER_POSITIVE: THCK > 0) or none (WATER_NONE: THCK == 0)
    unsigned char node_water[NXMAX * NYMAX];
};

// Observation wells and their buffered records.
struct Observations {
    Array1<int, NOBSMAX> IXOBS, IYOBS;              //!< column and row of each well
    Array1<double, NOBSREC> TOBS;                   //!< time of each record (s)
    Array3<double, NOBSMAX, NOBSREC, NSOLMAX> COBS; //!< concentration at well k, record n
    Array3<double, NOBSMAX, NOBSREC, NPOPMAX> BOBS; //!< microbial mass at well k, record n
};

// Biodegradation parameters.
struct Biodegradation {
    int NPROC;                              //!< number of degradation processes
    Array1<int, NPROCMAX> NSUBS;            //!< solutes process ip depends on
    Array2<int, NPROCMAX, NSUBSMAX> ISUB;   //!< their numbers
    Array2<double, NPROCMAX, NSUBSMAX> XKS; //!< half-saturation constants
    Array1<double, NPROCMAX> UMAX;          //!< maximum uptake rate (1/s)
    Array1<int, NPROCMAX> IPOP;             //!< population performing the process
    Array1<double, NPROCMAX> YIELD;         //!< yield coefficient
    Array1<int, NPROCMAX> NCOMP;            //!< competitive inhibitors
    Array2<int, NPROCMAX, NINHMAX> ICOMP;
    Array2<double, NPROCMAX, NINHMAX> XKC;
    Array1<int, NPROCMAX> NNONC; //!< noncompetitive inhibitors
    Array2<int, NPROCMAX, NINHMAX> INONC;
    Array2<double, NPROCMAX, NINHMAX> XKN;
    Array1<int, NPROCMAX> NHALD; //!< Haldane inhibitors
    Array2<int, NPROCMAX, NINHMAX> IHALD;
    Array2<double, NPROCMAX, NINHMAX> XKH;
    Array2<double, NPROCMAX, NSOLMAX> UPTK; //!< uptake coefficients
    int NNUT;                               //!< number of nutrients
    Array1<int, NNUTMAX> INUT;              //!< nutrient solute
    Array1<double, NNUTMAX> YNUT;           //!< nutrient yield coefficient
    Array1<double, NNUTMAX> KHNUT;          //!< nutrient half-saturation constant
    Array1<double, NNUTMAX> RELNUT;         //!< nutrient release coefficient
    Array1<double, NPOPMAX> DEATH;          //!< death-rate constant (1/s)
    int nzinhib;                            //!< number of inhibiting solutes
    Array1<double, NPOPMAX> zinhibfac;      //!< reciprocal of the factor read (0 if nzinhib < 1)
};

// Values the run driver keeps for the current period and step.
struct Driver {
    double TSTART;         //!< time at which the current period started (s)
    double DT;             //!< length of the current time step (s)
    double IPRT;           //!< N mod NPNT as a real; 1.0 at the start of every period
    int KPSEL;             //!< particle set governing velocities and stability in this step
    int MOVED;             //!< particle moves of the current time step completed
    bool progress;         //!< a progress line is shown (standard error is a terminal)
    double progress_start; //!< wall-clock time at the start of the run (s)
    double progress_shown; //!< wall-clock time of the last progress line (s); < 0 none
    int steps_run;         //!< time steps run so far, over every period
    double water_error;    //!< largest |water-budget error| printed so far (percent)
    double chem_error;     //!< largest |chemical mass-balance error| printed so far (percent)
    int chem_error_solute; //!< the solute of chem_error; 0 none printed
};

// The files of a run.
struct Files {
    FolderLock lock; //!< tarnix.lock, held while the run writes in dir (released after the files)
    TextIn input;    //!< input.dat
    TextOut listing; //!< tarnix.out
    TextOut profile; //!< bioprof.out
    TextOut head;    //!< biohead.out
    TextOut obs[NOBSMAX];          //!< bioobs1.out ...
    TextOut con[NSOLMAX];          //!< biocon1.out ...
    TextOut pop[NPOPMAX];          //!< biopop1.out ...
    TextOut vel;                   //!< biovel.out, opened at its first use
    std::string dir;               //!< folder of the run ("" = working directory)
    std::string* memory = nullptr; //!< when set, every result file is collected here instead

    // Calls f on every result file, in the order of the members.
    template <class F> void each_result_file(F f) {
        f(listing);
        f(profile);
        f(head);
        for (auto& o : obs) f(o);
        for (auto& c : con) f(c);
        for (auto& p : pop) f(p);
        f(vel);
    }
};

struct Model {
    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The state comes from the system as zeroed pages (calloc of a block this
    // large maps fresh pages), so a page the run never writes is never touched:
    // a small deck costs the memory it uses, not the capacities.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p) noexcept;

    RunControl run;
    Grid grid;
    Time time;
    Parameters par;
    ParticleSets set;
    MassBalance mb;
    PrimaryGrid pg;
    Flow flow;
    Velocity vel;
    Subgrid sg;
    Particles pt;
    Observations obs;
    Sweeps sw;
    Biodegradation bio;
    Driver drv;
    Files io;
};

// Stops the run when SIGTERM, SIGINT or SIGHUP has been caught: looked at once per
// particle move and once per flow-solver iteration, outside every parallel region.
inline void stop_if_interrupted(const Model& m) {
    if (interruption_signal != 0) stop_interrupted(m.run.KPER, m.run.N, m.drv.MOVED);
}

// A fresh model state on the heap, every member zero (or as its constructor makes it).
std::unique_ptr<Model> make_model();

// Path of the file `name` in the run's folder.
std::string run_file(const Model& m, const std::string& name);
// Creates (or overwrites) the result file `name` of the run and attaches f to it:
// in the run's folder, or in memory for harnesses that run many decks in one process.
void open_result_file(Model& m, TextOut& f, const std::string& name);

// Whether node (i, j) lies on the primary grid.
inline bool in_grid(const Model& m, int i, int j) {
    return i >= 1 && i <= m.grid.NX && j >= 1 && j <= m.grid.NY;
}

// Effective volume of a node; a node beyond the grid is outside the aquifer.
inline double thck_at(const Model& m, int i, int j) {
    return in_grid(m, i, j) ? m.pg.THCK(i, j) : 0.0;
}

// Particle set carrying solute ks, and the position kc of ks within it.
inline int set_of_solute(const Model& m, int ks, int* kc = nullptr) {
    int total = m.set.nconc(1);
    int kp = 1;
    while (ks > total && kp < m.run.npset) {
        ++kp;
        total += m.set.nconc(kp);
    }
    if (kc) *kc = ks - (total - m.set.nconc(kp));
    return kp;
}

// First solute carried by particle set kp.
inline int first_solute(const Model& m, int kp) {
    int ns1 = 1;
    for (int k = 1; k < kp; ++k) ns1 += m.set.nconc(k);
    return ns1;
}

// Number of solutes carried by set kp, within what a particle and the solute
// arrays can hold (the deck reader refuses larger counts).
inline int set_solutes(const Model& m, int kp) {
    int nc = m.set.nconc(kp);
    const int room = NSOLMAX - first_solute(m, kp) + 1;
    if (nc > room) nc = room;
    if (nc > NCONCMAX) nc = NCONCMAX;
    return nc < 0 ? 0 : nc;
}

} // namespace tarnix
