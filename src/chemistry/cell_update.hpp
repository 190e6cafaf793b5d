// Pieces of the cell-concentration update shared by its files and its tests: the
// values formed once per solute and move, the chemical mass-balance pass that
// closes every update, and the rule by which a particle takes up the change of
// its cell.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Values of one solute's update, formed once per call from the move length and
// the particle set's retardation and decay.
struct SoluteMove {
    int ks = 0;          // solute
    int kp = 0;          // particle set carrying it
    int kc = 0;          // position of ks within the set
    bool LASTKC = false; // ks is the set's last solute
    double ATIM = 0;     // AREA*TIMV
    double ATIMH = 0;    // AREA*TIMV*0.5
    double T10 = 0;      // 10*TIMV
    double ARF = 0;      // AREA*RF(kp)
    double TDEC = 0;     // TIMV*DECAY(kp)
    double TRF = 0;      // TIMV/RF(kp)
    double EDEC = 1;     // exp(-TDEC): decay over a whole move
    double EHALF = 1;    // exp(-0.5*TDEC): decay of entering fluid over half a move
    double DIN = 0;      // mass of entering fluid lost by decay on its way in (<= 0)
};

SoluteMove solute_move(const Model& m, int ks);

// Books the move into the chemical mass balance of v.ks, clears the particle sums
// of the cells, hands the particle counts over to the next move after the set's
// last solute and refreshes the next move's retardation and decay factors.
void mass_balance_pass(Model& m, const SoluteMove& v);

// The same in its two parts, for a cell update that visits each cell once: every
// active cell's share of the sums (and its bookkeeping for the next move), on any
// thread, with the planes of the solute and the set that balance_cells gives;
// then, in one thread, the sums over the cells in their order (the cells flagged
// CELL_IN_AQUIFER in Sweeps::cell_flags), the subgrid edges and the totals.
// What the cell update records of a cell in Sweeps::cell_flags: the cell is
// active, it exchanges water through a well, recharge or leakage, and fluid enters
// it from outside the aquifer.
constexpr unsigned char CELL_IN_AQUIFER = 1;
constexpr unsigned char CELL_EXCHANGES = 2;
constexpr unsigned char CELL_TAKES_IN = 4;

struct BalanceCells {
    const double *CONC, *COLD, *CSRC, *RDEG, *RPROD;
    double *SUMC, *RFD, *RFC, *DECF;
    int *NPCELL, *NPOLD;
    bool decays, nonlinear, exchanges;
};
BalanceCells balance_cells(Model& m, const SoluteMove& v);
void balance_cell(Model& m, const SoluteMove& v, const BalanceCells& bc, int ii, int jj);
void balance_sums(Model& m, const SoluteMove& v);

// New concentration of a particle whose cell changed by D (relative change R)
// to the new cell value conc. In a cell with a well or strong leakage the
// particles take the cell value; elsewhere a gain is added, and a loss scales the
// particle down in proportion while the cell keeps some solute, else is subtracted.
inline double particle_concentration_after(double PC, double D, double R, double conc,
                                           bool source_cell) {
    // both candidates are formed and one is chosen: which one applies follows no
    // pattern the processor could guess from one particle to the next
    const double added = PC + D;
    const double scaled = PC * (1.0 + R);
    const bool scale = !(D >= 0.0) && conc > 0.0 && R >= -1.0;
    const double moved = scale ? scaled : added;
    return source_cell ? conc : moved;
}

} // namespace tarnix
