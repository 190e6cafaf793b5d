// Particles at sources and sinks. Where water enters the aquifer (injection
// wells, leakage into the aquifer, the inflow side of the transport subgrid) a
// resident particle that leaves its cell is replaced, so the cell never empties;
// the new particle carries the cell's concentration, i.e. the water just
// entered. A particle leaving a withdrawal cell is always replaced (the water
// drawn toward the well keeps the cell populated), and particles arriving at a
// sink are taken out with the pumped or leaking water, up to the cell's count of
// the previous move. Particles leaving the subgrid are removed.
#include "records/layout.hpp"
#include "transport/particle_kernels.hpp"

#include <algorithm>
#include <cmath>

namespace tarnix {

namespace {

const Layout
    fmt_replacement_skipped("('0' 5X '***   NOTE   ***' 10X 'NPTM.EQ.NPMAX AFTER GENPT --- "
                            "REPLACEMENT SKIPPED, IMOV=' I4 ' kp=' I4)");

double qfx_at(const Model& m, int i, int j) {
    const bool in = i >= 1 && i <= m.grid.NX && j >= 1 && j <= m.grid.NY;
    return in ? m.pg.QFX(i, j) : 0.0;
}

double qfy_at(const Model& m, int i, int j) {
    const bool in = i >= 1 && i <= m.grid.NX && j >= 1 && j <= m.grid.NY;
    return in ? m.pg.QFY(i, j) : 0.0;
}

// The kind of a departure cell for the departing particle's move: wells first,
// then strong leakage by the direction of the head difference, then the outer
// faces of an explicit subgrid across which water flows in, when the particle
// moved inward across the border.
CellKind kind_of_old_cell(const Model& m, const Departure& d) {
    const unsigned char k = m.sw.cell_kind[(d.ii - 1) + (d.jj - 1) * NMXMAX];
    if (k & CELL_SOURCE) return CellKind::Source;
    if (k & CELL_SINK) return CellKind::Sink;
    if (((k & CELL_INFLOW_WEST) && d.iin > d.ii) || ((k & CELL_INFLOW_EAST) && d.iin < d.ii) ||
        ((k & CELL_INFLOW_NORTH) && d.jjn > d.jj) || ((k & CELL_INFLOW_SOUTH) && d.jjn < d.jj))
        return CellKind::InflowBoundary;
    return CellKind::Ordinary;
}

// The table holds no further particle: at its declared size, and never beyond
// its capacity.
bool table_full(const Model& m, int NNOW) {
    return NNOW >= std::min(m.run.NPMAX, NPCAP);
}

} // namespace

unsigned char cell_kind_of(const Model& m, int IX, int IY, int ii, int jj) {
    const auto& pg = m.pg;
    const auto& grid = m.grid;
    unsigned char k = 0;
    const double rec = pg.REC(IX, IY);
    const double leak = pg.LEAK(IX, IY);
    if (rec < 0.0) {
        k = CELL_SOURCE; // injection well
    } else if (rec > 0.0) {
        k = CELL_SINK; // withdrawal well
    } else if (leak >= STRONG_LEAKANCE && pg.WT(IX, IY) > pg.HEAD(IX, IY)) {
        k = CELL_SOURCE; // leakage into the aquifer (the limit included)
    } else if (leak >= STRONG_LEAKANCE && pg.WT(IX, IY) < pg.HEAD(IX, IY)) {
        k = CELL_SINK; // leakage out of it
    } else if (grid.ISUBG != 0) {
        if (ii == 1 && qfx_at(m, IX - 1, IY) > 0.0) k |= CELL_INFLOW_WEST;
        if (ii == grid.NMX && qfx_at(m, IX, IY) < 0.0) k |= CELL_INFLOW_EAST;
        if (jj == 1 && qfy_at(m, IX, IY - 1) > 0.0) k |= CELL_INFLOW_NORTH;
        if (jj == grid.NMY && qfy_at(m, IX, IY) < 0.0) k |= CELL_INFLOW_SOUTH;
    }
    // arriving particles are taken out with the water of a well or of leakage
    // above the limit
    if ((leak > STRONG_LEAKANCE && pg.WT(IX, IY) < pg.HEAD(IX, IY)) || rec > 0.0)
        k |= CELL_ARRIVAL_SINK;
    return k;
}

void remove_particle(Model& m, int kp, int ip) {
    // writes PART, PCONC and IVAC of set kp
    auto& pt = m.pt;
    pt.PART(1, ip, kp) = 0.0;
    pt.PART(2, ip, kp) = 0.0;
    const int nc = set_solutes(m, kp);
    for (int ic = 1; ic <= nc; ++ic) pt.PCONC(ic, ip, kp) = 0.0;
    // a full list leaves the slot empty until the next regeneration
    for (int n = 1; n <= NVACMAX; ++n) {
        if (pt.IVAC(n, kp) <= 0) {
            pt.IVAC(n, kp) = ip;
            return;
        }
    }
}

CellKind replacement_for(const Model& m, const Departure& d) {
    // reads the cell kinds of the step
    const CellKind kind = kind_of_old_cell(m, d);
    if (kind == CellKind::Sink) return kind;
    if (d.resident && (kind == CellKind::Source || kind == CellKind::InflowBoundary)) return kind;
    return CellKind::Ordinary;
}

void place_replacement(Model& m, int kp, const Departure& d, CellKind kind, int np) {
    // reads CONC, DECF, ICODE, the placement offsets and the set's decay factors;
    // writes PART, PCONC and ICODE of particle np
    auto& sg = m.sg;
    auto& pt = m.pt;
    const int ip = d.ip;
    const int NS1 = first_solute(m, kp);
    const int nc = set_solutes(m, kp);
    const bool linear = !sorbs_nonlinearly(m.set.IREACT(kp));
    double x = d.IX, y = d.IY;
    int code = 5;
    if (kind == CellKind::Source) {
        // the entering water takes the slot the departing particle was placed at
        double ox, oy;
        if (slot_offset(pt.ICODE(ip, kp), m.run.NPTPND, pt.PTOFF1, pt.PTOFF2, ox, oy)) {
            x = d.IX + ox;
            y = d.IY + oy;
            code = pt.ICODE(ip, kp);
        }
    } else if (kind == CellKind::InflowBoundary) {
        // same place in the border cell as the departing particle in its new cell
        x = d.xn - (d.IXn - d.IX);
        y = d.yn - (d.IYn - d.IY);
        code = 0;
    }
    pt.PART(1, np, kp) = x;
    pt.PART(2, np, kp) = -y;
    pt.ICODE(np, kp) = code;
    for (int ic = 1; ic <= nc; ++ic) {
        const int ks = NS1 + ic - 1;
        const double c = sg.CONC(d.ii, d.jj, ks);
        // water that entered over a whole move has decayed over it
        pt.PCONC(ic, np, kp) = kind != CellKind::InflowBoundary
                                   ? c
                                   : (linear ? c * pt.DECFUL(kp) : c * sg.DECF(d.ii, d.jj, ks));
    }
}

void count_replacement(Model& m, int kp, const Departure& d, CellKind kind) {
    // reads CONC, DECF and the set's decay factors; writes SUMC, NPCELL and NPOLD
    // of the old cell
    if (kind != CellKind::Sink && kind != CellKind::InflowBoundary) return; // from the next move on
    auto& sg = m.sg;
    auto& pt = m.pt;
    const int NS1 = first_solute(m, kp);
    const int nc = set_solutes(m, kp);
    const bool linear = !sorbs_nonlinearly(m.set.IREACT(kp));
    for (int ic = 1; ic <= nc; ++ic) {
        const int ks = NS1 + ic - 1;
        const double c = sg.CONC(d.ii, d.jj, ks);
        if (kind == CellKind::Sink) {
            // counted at once, having decayed over half a move on its way in
            sg.SUMC(d.ii, d.jj, ks) +=
                linear ? c * pt.DECHLF(kp) : c * std::sqrt(sg.DECF(d.ii, d.jj, ks));
        } else {
            // entered over a whole move and counted at once
            sg.SUMC(d.ii, d.jj, ks) += linear ? c * pt.DECFUL(kp) : c * sg.DECF(d.ii, d.jj, ks);
        }
    }
    sg.NPCELL(d.ii, d.jj, kp) += 1;
    if (kind == CellKind::Sink && sg.NPOLD(d.ii, d.jj, kp) > 0) sg.NPOLD(d.ii, d.jj, kp) -= 1;
}

bool take_out_on_arrival(Model& m, int kp, const Departure& d) {
    // reads the cell kinds and CONC; writes SUMC, NPCELL and NPOLD of the new cell
    auto& sg = m.sg;
    const bool sink_arrival =
        (m.sw.cell_kind[(d.iin - 1) + (d.jjn - 1) * NMXMAX] & CELL_ARRIVAL_SINK) != 0;
    if (!sink_arrival || sg.NPOLD(d.iin, d.jjn, kp) <= 0) return false;
    // its count in the cell is undone at the cell's concentration
    const int NS1 = first_solute(m, kp);
    const int nc = set_solutes(m, kp);
    for (int ic = 1; ic <= nc; ++ic) {
        const int ks = NS1 + ic - 1;
        sg.SUMC(d.iin, d.jjn, ks) -= sg.CONC(d.iin, d.jjn, ks);
    }
    sg.NPCELL(d.iin, d.jjn, kp) -= 1;
    sg.NPOLD(d.iin, d.jjn, kp) -= 1;
    return true;
}

CellChange handle_cell_change(Model& m, SetPass& pass, const Departure& d) {
    // reads REC, LEAK, WT, HEAD, QFX, QFY, CONC, DECF and the set's decay factors;
    // writes the particle table, NNOW, SUMC, NPCELL, NPOLD and IVAC of the set
    auto& pt = m.pt;
    const int kp = pass.kp;
    const CellKind kind = replacement_for(m, d);
    if (kind != CellKind::Ordinary) {
        if (table_full(m, pt.NNOW(kp))) {
            if (!pass.regenerated) return CellChange::TableFull;
            // regenerating again in this move could not make room
            if (!pass.skip_noted) {
                write_fixed(m.io.listing, fmt_replacement_skipped, {m.run.IMOV, kp});
                pass.skip_noted = true;
            }
        } else {
            const int np = ++pt.NNOW(kp);
            place_replacement(m, kp, d, kind, np);
            count_replacement(m, kp, d, kind);
        }
    }
    // the departing particle: out of the subgrid, or taken out with the water of a
    // sink that still absorbs arrivals
    if (d.outside || take_out_on_arrival(m, kp, d)) remove_particle(m, kp, d.ip);
    return CellChange::Done;
}

bool table_has_room(const Model& m, int NNOW, int more) {
    return NNOW + more <= std::min(m.run.NPMAX, NPCAP);
}

} // namespace tarnix
