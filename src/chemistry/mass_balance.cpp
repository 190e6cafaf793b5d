// Chemical mass balance of one solute, kept after every move: the dissolved and
// adsorbed mass present now, and the cumulative mass that entered and left
// through wells, diffuse recharge and discharge, leakage through the confining
// bed and the edges of the transport subgrid, and the mass lost by decay and
// degradation and gained by production. Inflows are booked negative in the
// pumped sums and positive in the boundary sums; the printout turns every
// inflow positive. A cell holds CONC*THCK*AREA of dissolved solute, THCK being
// the saturated thickness times the porosity.
#include "chemistry/cell_update.hpp"
#include "chemistry/chemistry.hpp"
#include "state/parallel.hpp"

#include <cmath>

namespace tarnix {

namespace {

// Mass carried across the edges of an explicit transport subgrid by the flow
// between its border cells and the primary grid outside. Water leaving or
// entering takes the old concentration of the border cell, decayed over the
// whole move.
void book_subgrid_edges(Model& m, const SoluteMove& v) {
    // reads HEAD, TMRX, COLD(.,.,ks); writes CMBIN, CMBOUT
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& sg = m.sg;
    auto& mb = m.mb;
    const int ks = v.ks;
    const double TIMV = m.time.TIMV;
    auto book = [&](double Q, double W, double B) {
        const double mass = Q * W * TIMV * B * v.EDEC;
        if (Q > 0.0) mb.CMBIN(ks) = mb.CMBIN(ks) + mass;
        if (Q < 0.0) mb.CMBOUT(ks) = mb.CMBOUT(ks) + mass;
    };
    // a subgrid touching the edge of the primary grid has no node beyond that edge
    const bool west = g.IX1 > 1, east = g.IX2 < g.NX;
    const bool north = g.IY1 > 1, south = g.IY2 < g.NY;
    for (int iy = g.IY1; iy <= g.IY2; ++iy) {
        const int jj = iy - g.IY1 + 1;
        if (west)
            book((pg.HEAD(g.IX1 - 1, iy) - pg.HEAD(g.IX1, iy)) * pg.TMRX(g.IX1 - 1, iy, 1), g.YDEL,
                 sg.COLD(1, jj, ks));
        if (east)
            book((pg.HEAD(g.IX2 + 1, iy) - pg.HEAD(g.IX2, iy)) * pg.TMRX(g.IX2, iy, 1), g.YDEL,
                 sg.COLD(g.NMX, jj, ks));
    }
    for (int ix = g.IX1; ix <= g.IX2; ++ix) {
        const int ii = ix - g.IX1 + 1;
        if (north)
            book((pg.HEAD(ix, g.IY1 - 1) - pg.HEAD(ix, g.IY1)) * pg.TMRX(ix, g.IY1 - 1, 2), g.XDEL,
                 sg.COLD(ii, 1, ks));
        if (south)
            book((pg.HEAD(ix, g.IY2 + 1) - pg.HEAD(ix, g.IY2)) * pg.TMRX(ix, g.IY2, 2), g.XDEL,
                 sg.COLD(ii, g.NMY, ks));
    }
}

} // namespace

void step_cell_factors(Model& m) {
    // reads TIMV, CONC, THCK and the per-set parameters; writes RFD, RFC and DECF
    auto& set = m.set;
    auto& sg = m.sg;
    const auto& grid = m.grid;
    const double TIMV = m.time.TIMV;
    step_cell_water(m);
    for (int kp = 1; kp <= m.run.npset; ++kp) {
        const double DECAY = set.DECAY(kp);
        const int NS1 = first_solute(m, kp);
        step_change_factors(m, kp);
        for (int ks = NS1; ks < NS1 + set_solutes(m, kp); ++ks) {
            [[maybe_unused]] const int threads = threads_for_cells(grid.NMX * grid.NMY);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
            for (int jj = 1; jj <= grid.NMY; ++jj) {
                for (int ii = 1; ii <= grid.NMX; ++ii) {
                    sg.RFD(ii, jj, ks) = 1.0;
                    sg.RFC(ii, jj, ks) = 1.0;
                    sg.DECF(ii, jj, ks) = 1.0;
                    const int IX = grid.IX1 + ii - 1, IY = grid.IY1 + jj - 1;
                    if (sorbs_nonlinearly(set.IREACT(kp)) && m.pg.THCK(IX, IY) != 0.0) {
                        RETFAC(set, kp, sg.CONC(ii, jj, ks), sg.RFD(ii, jj, ks),
                               sg.RFC(ii, jj, ks));
                        // one move's decay at the cell's sorption state: exp(-DECAY*TIMV*RFC/RFD)
                        if (DECAY != 0.0)
                            sg.DECF(ii, jj, ks) =
                                std::exp(-DECAY * TIMV * sg.RFC(ii, jj, ks) / sg.RFD(ii, jj, ks));
                    }
                }
            }
        }
    }
}

BalanceCells balance_cells(Model& m, const SoluteMove& v) {
    auto& sg = m.sg;
    auto& set = m.set;
    const int ks = v.ks, kp = v.kp;
    BalanceCells b;
    b.CONC = &sg.CONC(1, 1, ks);
    b.COLD = &sg.COLD(1, 1, ks);
    b.CSRC = &sg.CSRC(1, 1, ks);
    b.RDEG = &sg.RDEG(1, 1, ks);
    b.RPROD = &sg.RPROD(1, 1, ks);
    b.RFD = &sg.RFD(1, 1, ks);
    b.RFC = &sg.RFC(1, 1, ks);
    b.DECF = &sg.DECF(1, 1, ks);
    b.NPCELL = &sg.NPCELL(1, 1, kp);
    b.NPOLD = &sg.NPOLD(1, 1, kp);
    b.shares = &m.sw.shares[v.kc - 1];
    b.set = &set;
    b.kp = kp;
    b.TIMV = m.time.TIMV;
    b.AREA = m.grid.AREA;
    b.RHOBP = set.RHOBP;
    b.EDEC = v.EDEC;
    b.ARF = v.ARF;
    b.ATIM = v.ATIM;
    b.ATIMH = v.ATIMH;
    b.TDEC = v.TDEC;
    b.decays = set.DECAY(kp) != 0.0;
    b.nonlinear = sorbs_nonlinearly(set.IREACT(kp));
    // An immobile set exchanges no mass with wells, recharge, leakage or the
    // subgrid edges: its cell update has no source or sink terms, so booking
    // those flows for it would only grow a false residual.
    b.exchanges = set.IMMOB(kp) <= 0;
    b.last = v.LASTKC;
    return b;
}

void balance_sums(Model& m, const SoluteMove& v) {
    // reads the cells' shares, HEAD, TMRX, COLD; writes the sums of v.ks
    auto& g = m.grid;
    auto& set = m.set;
    auto& mb = m.mb;
    const auto& sw = m.sw;
    const Sweeps::SoluteShares& sh = sw.shares[v.kc - 1];
    const int ks = v.ks, kp = v.kp;
    const double AREA = g.AREA;
    const bool decays = set.DECAY(kp) != 0.0;
    const bool nonlinear = sorbs_nonlinearly(set.IREACT(kp));
    const bool exchanges = set.IMMOB(kp) <= 0;

    // The sums, over the active cells in their order (columns outer, rows inner).
    // None of them starts at -0, so adding the zero share of a cell to which a
    // term does not apply leaves it exactly as skipping the cell would.
    mb.CMDIS(ks) = 0.0;
    mb.CMSORB(ks) = 0.0;
    mb.CMDCHG(ks) = 0.0;
    double SD = 0.0, SS = 0.0;
    double CMDEC = mb.CMDEC(ks), CMDEG = mb.CMDEG(ks), CMPROD = mb.CMPROD(ks);
    double CMPOUT = mb.CMPOUT(ks), CMPIN = mb.CMPIN(ks);
    double CMBIN = mb.CMBIN(ks), CMBOUT = mb.CMBOUT(ks);
    // the mass of entering fluid lost on its way in: within a cell leakage, well,
    // recharge, in the cells into which fluid enters (flagged CELL_TAKES_IN)
    double DIN = v.DIN;
    for (int ii = 1; ii <= g.NMX; ++ii) {
        for (int jj = 1; jj <= g.NMY; ++jj) {
            const int c = (ii - 1) + (jj - 1) * NMXMAX;
            const unsigned char f = sw.cell_flags[c];
            if (!(f & CELL_IN_AQUIFER)) continue;
            const int t = Sweeps::t_of(ii, jj);
            const double* mass = sh.mass[t];
            if (decays) CMDEC = CMDEC - mass[1];
            CMDEG = CMDEG - mass[2];
            CMPROD = CMPROD - mass[3];
            SD = SD + mass[0];
            if (nonlinear) SS = SS + sh.sorbed[t];
            if (exchanges && (f & CELL_EXCHANGES)) {
                const double* e = sh.exchange[c];
                CMPOUT = CMPOUT + e[0];
                CMPIN = CMPIN + e[1];
                CMPOUT = CMPOUT + e[2];
                CMPIN = CMPIN + e[3];
                CMBIN = CMBIN + e[4];
                CMBOUT = CMBOUT + e[5];
            }
            if (exchanges && (f & CELL_TAKES_IN)) {
                const double* lost = sh.inflow_decay[c];
                DIN = DIN + lost[0];
                DIN = DIN + lost[1];
                DIN = DIN + lost[2];
            }
        }
    }
    mb.CMDEC(ks) = CMDEC;
    mb.CMDEG(ks) = CMDEG;
    mb.CMPROD(ks) = CMPROD;
    mb.CMPOUT(ks) = CMPOUT;
    mb.CMPIN(ks) = CMPIN;
    mb.CMBIN(ks) = CMBIN;
    mb.CMBOUT(ks) = CMBOUT;
    if (g.ISUBG != 0 && exchanges) book_subgrid_edges(m, v);

    mb.CMDIS(ks) = AREA * SD;
    mb.CMSORB(ks) = (set.DK(kp) * SD + SS) * set.RHOB / m.par.POROS * AREA;
    mb.CMDCHG(ks) = mb.CMDIS(ks) - mb.CMDIS0(ks);
    mb.CMSCHG(ks) = mb.CMDCHG(ks) + mb.CMSORB(ks) - mb.CMSRB0(ks);
    mb.CMDEC(ks) = mb.CMDEC(ks) + DIN;
    mb.CMNET(ks) = mb.CMBIN(ks) + mb.CMBOUT(ks) - mb.CMPIN(ks) - mb.CMPOUT(ks);
}

void mass_balance_pass(Model& m, const SoluteMove& v) {
    // reads CONC, COLD, CSRC, RDEG, RPROD, THCK, REC, RECH, LEAK, WT, HEAD, NPCELL,
    // NPOLD; writes the sums of ks, SUMC(.,.,ks), NPOLD and NPCELL of the set after
    // its last solute, and RFD, RFC, DECF(.,.,ks) of a nonlinear set
    const auto& g = m.grid;
    const BalanceCells bc = balance_cells(m, v);
    // each cell's share on any number of threads, then the sums in cell order
    [[maybe_unused]] const int threads = threads_for_cells(g.NMX * g.NMY);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int jj = 1; jj <= g.NMY; ++jj) {
        const PrimaryRow r = primary_row(m, jj);
        for (int ii = 1; ii <= g.NMX; ++ii) {
            const int c = (ii - 1) + (jj - 1) * NMXMAX;
            unsigned char flags = 0;
            if (r.THCK[ii - 1] != 0.0) {
                m.sg.SUMC(ii, jj, v.ks) = 0.0;
                flags =
                    balance_cell(bc, r, c, Sweeps::t_of(ii, jj), ii - 1, exchanges_water(r, ii - 1))
                        ? CELL_IN_AQUIFER | CELL_EXCHANGES
                        : CELL_IN_AQUIFER;
            }
            m.sw.cell_flags[c] = flags;
        }
    }
    balance_sums(m, v);
}

} // namespace tarnix
