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

void mass_balance_pass(Model& m, const SoluteMove& v) {
    // reads CONC, COLD, CSRC, RDEG, RPROD, THCK, REC, RECH, LEAK, WT, HEAD, NPCELL,
    // NPOLD; writes the sums of ks, SUMC(.,.,ks), NPOLD and NPCELL of the set after
    // its last solute, and RFD, RFC, DECF(.,.,ks) of a nonlinear set
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& sg = m.sg;
    auto& set = m.set;
    auto& mb = m.mb;
    auto& sw = m.sw;
    const int ks = v.ks, kp = v.kp;
    const double TIMV = m.time.TIMV;
    const double AREA = g.AREA;
    const bool decays = set.DECAY(kp) != 0.0;
    const bool nonlinear = set.IREACT(kp) >= 2;
    // An immobile set exchanges no mass with wells, recharge, leakage or the
    // subgrid edges: its cell update has no source or sink terms, so booking
    // those flows for it would only grow a false residual.
    const bool exchanges = set.IMMOB(kp) <= 0;

    // Each cell's share of every sum, formed cell by cell on any number of
    // threads; a term that does not apply to the cell is zero.
    constexpr int S = NMXMAX; // (ii, jj) of a subgrid plane is at (ii - 1) + (jj - 1) * S
    const double* CONC = &sg.CONC(1, 1, ks);
    const double* COLD = &sg.COLD(1, 1, ks);
    const double* CSRC = &sg.CSRC(1, 1, ks);
    const double* RDEG = &sg.RDEG(1, 1, ks);
    const double* RPROD = &sg.RPROD(1, 1, ks);
    double* SUMC = &sg.SUMC(1, 1, ks);
    double* RFD = &sg.RFD(1, 1, ks);
    double* RFC = &sg.RFC(1, 1, ks);
    double* DECF = &sg.DECF(1, 1, ks);
    int* NPCELL = &sg.NPCELL(1, 1, kp);
    int* NPOLD = &sg.NPOLD(1, 1, kp);
#pragma omp parallel for schedule(static) if (g.NMX * g.NMY >= parallel_min_items())
    for (int jj = 1; jj <= g.NMY; ++jj) {
        // the primary row of subgrid row jj, from the subgrid's first column
        const int iy = g.IY1 + jj - 1;
        const double* THCK = &pg.THCK(g.IX1, iy);
        const double* HEAD = &pg.HEAD(g.IX1, iy);
        const double* WT = &pg.WT(g.IX1, iy);
        const double* LEAK = &pg.LEAK(g.IX1, iy);
        const double* REC = &pg.REC(g.IX1, iy);
        const double* RECH = &pg.RECH(g.IX1, iy);
        for (int ii = 1; ii <= g.NMX; ++ii) {
            const int c = (ii - 1) + (jj - 1) * S;
            const int p = ii - 1;
            const int t = (jj - 1) + (ii - 1) * NMYMAX;
            const double b = THCK[p];
            sw.active[t] = b != 0.0;
            if (b == 0.0) continue;
            Sweeps::Balance& share = sw.balance[t];
            const double C = CONC[c];
            const double B = COLD[c];
            const double CS = CSRC[c];

            // Decay of the dissolved and adsorbed solute present at the start of
            // the move; with linear sorption ARF carries the adsorbed part.
            share.decay = 0.0;
            if (decays) {
                double DM = (1.0 - v.EDEC) * B;
                if (nonlinear) DM = DM + (1.0 - v.EDEC) * SORBED(set, kp, B) * set.RHOBP;
                share.decay = DM * b * v.ARF;
            }
            share.degradation = TIMV * RDEG[c] * b * AREA;
            share.production = TIMV * RPROD[c] * b * AREA;
            SUMC[c] = 0.0;
            share.dissolved = C * b;
            share.sorbed = nonlinear ? SORBED(set, kp, C) * b : 0.0;

            share.well_out = share.well_in = 0.0;
            share.recharge_out = share.recharge_in = 0.0;
            share.leakage_in = share.leakage_out = 0.0;
            if (exchanges) {
                // Water leaving the cell carries the new concentration in the
                // share of particles that were already there and the old one in
                // the share that arrived or was replaced during the move.
                const int np = NPCELL[c];
                const double FR = np > 0 ? double(NPOLD[c]) / double(np) : 0.0;
                const double COUT = (1.0 - FR) * B + FR * C;
                const double Qw = REC[p];
                if (Qw > 0.0) share.well_out = TIMV * Qw * COUT;
                if (Qw < 0.0) share.well_in = Qw * CS * TIMV;
                const double Qr = RECH[p];
                if (Qr > 0.0) share.recharge_out = v.ATIMH * Qr * (C + B);
                if (Qr < 0.0) share.recharge_in = Qr * CS * v.ATIM;
                if (LEAK[p] != 0.0) {
                    const double Ql = (WT[p] - HEAD[p]) * LEAK[p];
                    if (Ql > 0.0) share.leakage_in = Ql * CS * v.ATIM;
                    if (Ql < 0.0) share.leakage_out = Ql * v.ATIM * COUT;
                }
            }
            if (v.LASTKC) {
                NPOLD[c] = NPCELL[c];
                NPCELL[c] = 0;
            }
            // retardation and particle decay of the next move at the new value
            if (nonlinear) {
                RETFAC(set, kp, C, RFD[c], RFC[c]);
                if (decays) DECF[c] = std::exp(-v.TDEC * RFC[c] / RFD[c]);
            }
        }
    }

    // The sums, over the cells in their order (columns outer, rows inner). None of
    // them starts at -0, so adding the zero share of a cell to which a term does
    // not apply leaves it exactly as skipping the cell would.
    mb.CMDIS(ks) = 0.0;
    mb.CMSORB(ks) = 0.0;
    mb.CMDCHG(ks) = 0.0;
    double SD = 0.0, SS = 0.0;
    double CMDEC = mb.CMDEC(ks), CMDEG = mb.CMDEG(ks), CMPROD = mb.CMPROD(ks);
    double CMPOUT = mb.CMPOUT(ks), CMPIN = mb.CMPIN(ks);
    double CMBIN = mb.CMBIN(ks), CMBOUT = mb.CMBOUT(ks);
    for (int ii = 1; ii <= g.NMX; ++ii) {
        for (int jj = 1; jj <= g.NMY; ++jj) {
            const int t = (jj - 1) + (ii - 1) * NMYMAX;
            if (!sw.active[t]) continue;
            const Sweeps::Balance& share = sw.balance[t];
            if (decays) CMDEC = CMDEC - share.decay;
            CMDEG = CMDEG - share.degradation;
            CMPROD = CMPROD - share.production;
            SD = SD + share.dissolved;
            if (nonlinear) SS = SS + share.sorbed;
            if (exchanges) {
                CMPOUT = CMPOUT + share.well_out;
                CMPIN = CMPIN + share.well_in;
                CMPOUT = CMPOUT + share.recharge_out;
                CMPIN = CMPIN + share.recharge_in;
                CMBIN = CMBIN + share.leakage_in;
                CMBOUT = CMBOUT + share.leakage_out;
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
    mb.CMDEC(ks) = mb.CMDEC(ks) + v.DIN;
    mb.CMNET(ks) = mb.CMBIN(ks) + mb.CMBOUT(ks) - mb.CMPIN(ks) - mb.CMPOUT(ks);
}

} // namespace tarnix
