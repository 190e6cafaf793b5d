// Pieces of the cell-concentration update shared by its files and its tests: the
// values formed once per solute and move, the chemical mass-balance pass that
// closes every update, and the rule by which a particle takes up the change of
// its cell.
#pragma once

#include "chemistry/chemistry.hpp"
#include "state/model.hpp"

#include <cmath>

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

// The primary-grid values of one subgrid row, from the subgrid's first column.
struct PrimaryRow {
    const double *THCK, *HEAD, *WT, *LEAK, *REC, *RECH;
};

inline PrimaryRow primary_row(const Model& m, int jj) {
    const auto& pg = m.pg;
    const int ix = m.grid.IX1, iy = m.grid.IY1 + jj - 1;
    return {&pg.THCK(ix, iy), &pg.HEAD(ix, iy), &pg.WT(ix, iy),
            &pg.LEAK(ix, iy), &pg.REC(ix, iy),  &pg.RECH(ix, iy)};
}

// The planes of one solute and its set that a cell's share of the mass balance
// reads and writes, and the values of the move it needs, held apart from the
// model so that the stores of a cell loop cannot be taken to change them.
struct BalanceCells {
    const double *CONC, *COLD, *CSRC, *RDEG, *RPROD;
    double *RFD, *RFC, *DECF;
    int *NPCELL, *NPOLD;
    Sweeps::SoluteShares* shares; // of the solute's place in its set
    const ParticleSets* set;
    int kp;
    double TIMV, AREA, RHOBP, EDEC, ARF, ATIM, ATIMH, TDEC;
    bool decays, nonlinear, exchanges, last; // last: ks is the set's last solute
};
BalanceCells balance_cells(Model& m, const SoluteMove& v);

// Whether cell p of row r exchanges water through a well, recharge or leakage.
inline bool exchanges_water(const PrimaryRow& r, int p) {
    return r.REC[p] != 0.0 || r.RECH[p] != 0.0 || r.LEAK[p] != 0.0;
}

// What the move records of a cell's water in Sweeps::cell_water, the same for
// every solute: it exchanges water (exchanges_water), and every flux of the cell
// is zero.
constexpr unsigned char CELL_WATER = 1;
constexpr unsigned char CELL_NO_FLUX = 2;

// The share of active cell c (column p of row r, t in the order of the sums) in
// every sum of the mass balance, and its bookkeeping for the next move; true when
// it exchanges water (`water`) and books that exchange (CELL_EXCHANGES).
inline bool balance_cell(const BalanceCells& bc, const PrimaryRow& r, int c, int t, int p,
                         bool water) {
    // reads CONC, COLD, CSRC, RDEG, RPROD, THCK, REC, RECH, LEAK, WT, HEAD, NPCELL,
    // NPOLD of the cell; writes its shares, NPOLD and NPCELL (after the set's
    // last solute), RFD, RFC, DECF (nonlinear set)
    const ParticleSets& set = *bc.set;
    const int kp = bc.kp;
    const double TIMV = bc.TIMV;
    const double b = r.THCK[p];
    const double C = bc.CONC[c];
    const double B = bc.COLD[c];
    Sweeps::SoluteShares& sh = *bc.shares;
    double* mass = sh.mass[t]; // dissolved, decayed, degraded, produced

    // Decay of the dissolved and adsorbed solute present at the start of the
    // move; with linear sorption ARF carries the adsorbed part.
    if (bc.decays) {
        double DM = (1.0 - bc.EDEC) * B;
        if (bc.nonlinear) DM = DM + (1.0 - bc.EDEC) * SORBED(set, kp, B) * bc.RHOBP;
        mass[1] = DM * b * bc.ARF;
    }
    mass[2] = TIMV * bc.RDEG[c] * b * bc.AREA;
    mass[3] = TIMV * bc.RPROD[c] * b * bc.AREA;
    mass[0] = C * b;
    if (bc.nonlinear) sh.sorbed[t] = SORBED(set, kp, C) * b;

    // the cell's water is read only where it exchanges some
    const bool exchanges = bc.exchanges && water;
    if (exchanges) {
        const double Qw = r.REC[p], Qr = r.RECH[p], leak = r.LEAK[p];
        // well out, in, recharge out, in, leakage in, out; zero where none applies
        double* e = sh.exchange[c];
        const double CS = bc.CSRC[c];
        for (int k = 0; k < 6; ++k) e[k] = 0.0;
        // Water leaving the cell carries the new concentration in the share of
        // particles that were already there and the old one in the share that
        // arrived or was replaced during the move.
        const int np = bc.NPCELL[c];
        const double FR = np > 0 ? double(bc.NPOLD[c]) / double(np) : 0.0;
        const double COUT = (1.0 - FR) * B + FR * C;
        if (Qw > 0.0) e[0] = TIMV * Qw * COUT;
        if (Qw < 0.0) e[1] = Qw * CS * TIMV;
        if (Qr > 0.0) e[2] = bc.ATIMH * Qr * (C + B);
        if (Qr < 0.0) e[3] = Qr * CS * bc.ATIM;
        if (leak != 0.0) {
            const double Ql = (r.WT[p] - r.HEAD[p]) * leak;
            if (Ql > 0.0) e[4] = Ql * CS * bc.ATIM;
            if (Ql < 0.0) e[5] = Ql * bc.ATIM * COUT;
        }
    }
    if (bc.last) {
        bc.NPOLD[c] = bc.NPCELL[c];
        bc.NPCELL[c] = 0;
    }
    // retardation and particle decay of the next move at the new value
    if (bc.nonlinear) {
        RETFAC(set, kp, C, bc.RFD[c], bc.RFC[c]);
        if (bc.decays) bc.DECF[c] = std::exp(-bc.TDEC * bc.RFC[c] / bc.RFD[c]);
    }
    return exchanges;
}
void balance_sums(Model& m, const SoluteMove& v);

// What the particles of a cell do with the cell's change of one solute in the
// move: add a change, scale by a factor, or take the cell's new value.
enum : unsigned char { HAND_ADD = 0, HAND_SCALE = 1, HAND_SET = 2 };

struct HandBack {
    double value;
    unsigned char mode;
};

// For a cell whose value changed from old by D to the new value conc: in a cell
// with a well or strong leakage the particles take the cell value; elsewhere a
// gain is added, and a loss scales the particle down in proportion (by the
// relative change R, zero from an old value not above zero) while the cell keeps
// some solute, else is subtracted. R is formed only where a loss asks for it.
inline HandBack hand_back(double D, double old, double conc, bool source_cell) {
    if (source_cell) return {conc, HAND_SET};
    if (!(D >= 0.0) && conc > 0.0) {
        const double R = old > 0.0 ? D / old : 0.0;
        if (R >= -1.0) return {1.0 + R, HAND_SCALE};
    }
    return {D, HAND_ADD};
}

// A particle's concentration PC after its cell's hand-back.
inline double handed_back(double PC, double value, unsigned char mode) {
    // both candidates are formed and one is chosen: which one applies follows no
    // pattern the processor could guess from one particle to the next
    const double added = PC + value;
    const double scaled = PC * value;
    const double moved = mode == HAND_SCALE ? scaled : added;
    return mode == HAND_SET ? value : moved;
}

// New concentration of a particle whose cell changed from old by D to the new
// cell value conc.
inline double particle_concentration_after(double PC, double D, double old, double conc,
                                           bool source_cell) {
    const HandBack h = hand_back(D, old, conc, source_cell);
    return handed_back(PC, h.value, h.mode);
}

} // namespace tarnix
