// Particle generation: every active cell of the transport subgrid receives a
// fixed pattern of particles, each carrying the concentrations of its cell. When
// a set is regenerated during the run (too many void cells, or a full particle
// table), the particles of an interior cell take values interpolated toward
// their neighbouring cells, corrected so that their mean is still the cell's
// concentration: this keeps the concentration gradients the old particles
// carried instead of flattening every cell.
#include "output/output.hpp"
#include "records/run_timing.hpp"
#include "state/parallel.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"

#include <algorithm>

namespace tarnix {

PlacementPattern placement_pattern(int NPTPND, int NX, int NY) {
    PlacementPattern p{0.3, ONE_THIRD, NPTPND, NX == 3 || NY == 3};
    switch (NPTPND) {
    case 4:
        p.PTOFF1 = 0.25;
        break;
    case 5:
        p.PTOFF1 = p.ONED ? 0.25 : 0.3;
        break;
    case 8:
        if (p.ONED) {
            p.PTOFF1 = ONE_THIRD;
        } else {
            p.PTOFF1 = 0.3;
            p.PTOFF2 = 0.25;
        }
        break;
    case 9:
        p.PTOFF1 = ONE_THIRD;
        break;
    case 16:
        p.PTOFF1 = 0.25;
        p.PTOFF2 = 0.125;
        break;
    default:
        break;
    }
    // the centre particle of 5 and 9 is not interpolated
    if (NPTPND == 5 || NPTPND == 9) p.NPAV = NPTPND - 1;
    return p;
}

bool slot_offset(int code, int NPTPND, double PTOFF1, double PTOFF2, double& ox, double& oy) {
    ox = 0.0;
    oy = 0.0;
    if (code == 5) return false;
    if (NPTPND == 16) {
        if (code < 1 || code > 16) return false;
        // code - 1 = 8(a-1) + 4(b-1) + 2(c-1) + (d-1): quadrant signs a (x), b (y),
        // then the signs c (x), d (y) within the quadrant
        const int k = code - 1;
        const double sa = (k & 8) ? 1.0 : -1.0, sb = (k & 4) ? 1.0 : -1.0;
        const double sc = (k & 2) ? 1.0 : -1.0, sd = (k & 1) ? 1.0 : -1.0;
        ox = sa * PTOFF1 + sc * PTOFF2;
        oy = sb * PTOFF1 + sd * PTOFF2;
        return true;
    }
    switch (code) {
    case 1:
        ox = -PTOFF1, oy = -PTOFF1;
        return true;
    case 2:
        ox = -PTOFF1, oy = PTOFF1;
        return true;
    case 3:
        ox = PTOFF1, oy = -PTOFF1;
        return true;
    case 4:
        ox = PTOFF1, oy = PTOFF1;
        return true;
    case 6:
        ox = -PTOFF2;
        return true;
    case 7:
        oy = -PTOFF2;
        return true;
    case 8:
        ox = PTOFF2;
        return true;
    case 9:
        oy = PTOFF2;
        return true;
    default:
        return false;
    }
}

namespace {

// One slot of the cell pattern, in placement order: its code, its offset from
// the node, and for a non-centre particle the neighbour cell toward which its
// concentration is interpolated and the weight of that neighbour.
struct Slot {
    int code;
    double ox, oy;
    bool listed; // non-centre particle, interpolated in regeneration
    int di, dj;  // neighbour cell (ii + di, jj + dj)
    double w;
};

struct Pattern {
    Slot slot[16];
    int n = 0;
    void add(int code, double ox, double oy, bool listed, int di, int dj, double w) {
        slot[n++] = Slot{code, ox, oy, listed, di, dj, w};
    }
};

// The slots of one cell for NPTPND particles per node. The diagonal codes are
// taken with the x sign outside the y sign; a single row or column of cells
// keeps only the particles on the cell's diagonal.
Pattern cell_pattern(int NPTPND, const PlacementPattern& pp) {
    Pattern pat;
    const double P1 = pp.PTOFF1, P2 = pp.PTOFF2;
    auto diagonals = [&]() {
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2) {
                if (pp.ONED && sx != sy) continue;
                const int code = 1 + (sx > 0 ? 2 : 0) + (sy > 0 ? 1 : 0);
                pat.add(code, sx * P1, sy * P1, true, sx, sy, P1);
            }
    };
    auto centre = [&]() { pat.add(5, 0.0, 0.0, false, 0, 0, 0.0); };
    auto edges = [&]() {
        pat.add(6, -P2, 0.0, true, -1, 0, P2);
        pat.add(7, 0.0, -P2, true, 0, -1, P2);
        pat.add(8, P2, 0.0, true, 1, 0, P2);
        pat.add(9, 0.0, P2, true, 0, 1, P2);
    };
    switch (NPTPND) {
    case 1:
        centre();
        break;
    case 4:
        diagonals();
        break;
    case 5:
        diagonals();
        if (!pp.ONED) centre();
        break;
    case 8:
        diagonals();
        if (pp.ONED)
            centre();
        else
            edges();
        break;
    case 9:
        diagonals();
        centre();
        if (!pp.ONED) edges();
        break;
    case 16:
        // four quadrants, each subdivided like the cell; a quadrant's particles
        // all interpolate toward the quadrant's diagonal neighbour
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                if (pp.ONED && a != b) continue;
                for (int c = 0; c < 2; ++c)
                    for (int d = 0; d < 2; ++d) {
                        if (pp.ONED && c != d) continue;
                        const int sa = 2 * a - 1, sb = 2 * b - 1;
                        const int sc = 2 * c - 1, sd = 2 * d - 1;
                        pat.add(1 + 8 * a + 4 * b + 2 * c + d, sa * P1 + sc * P2, sb * P1 + sd * P2,
                                true, sa, sb, P1);
                    }
            }
        break;
    default:
        break; // other counts are refused when the deck is read
    }
    return pat;
}

// A cell whose particles all take the cell concentration even in regeneration:
// on the subgrid border, at a well or strong leakage, or next to the edge of the
// aquifer (diagonally, or also across a face when the pattern has edge or
// sub-quadrant particles).
bool is_edge_cell(const Model& m, int ii, int jj, int IX, int IY) {
    const auto& grid = m.grid;
    const auto& pg = m.pg;
    if (ii == 1 || ii == grid.NMX || jj == 1 || jj == grid.NMY) return true;
    if (pg.LEAK(IX, IY) > STRONG_LEAKANCE || pg.REC(IX, IY) != 0.0) return true;
    if (pg.THCK(IX - 1, IY - 1) == 0.0 || pg.THCK(IX + 1, IY - 1) == 0.0 ||
        pg.THCK(IX - 1, IY + 1) == 0.0 || pg.THCK(IX + 1, IY + 1) == 0.0)
        return true;
    if (m.run.NPTPND > 5 && (pg.THCK(IX - 1, IY) == 0.0 || pg.THCK(IX + 1, IY) == 0.0 ||
                             pg.THCK(IX, IY - 1) == 0.0 || pg.THCK(IX, IY + 1) == 0.0))
        return true;
    return false;
}

// Regeneration values of one solute in an interior cell: each listed particle is
// interpolated between the cell value C and its neighbour, linearly or, where
// the neighbours are on average richer than the cell, harmonically (which
// leans toward the smaller value); the values are then corrected toward a mean
// of C within the room each particle has between C and its neighbour, and
// scaled to the exact mean unless that carries a particle too far, in which
// case the cell falls back to uniform values.
void interpolate_cell_solute(Model& m, int kp, int ic, int ks, int ii, int jj, const Pattern& pat,
                             const int* LSTP, int nlisted, int NPAV) {
    auto& pt = m.pt;
    const auto& CONC = m.sg.CONC;
    const double C = CONC(ii, jj, ks);

    // ITYPE: compare the neighbour mean with the cell; the diagonal neighbours
    // join the sum when the pattern has more than four outer particles
    double s = CONC(ii + 1, jj, ks);
    s = s + CONC(ii - 1, jj, ks);
    s = s + CONC(ii, jj + 1, ks);
    s = s + CONC(ii, jj - 1, ks);
    if (NPAV != 4) {
        s = s + CONC(ii + 1, jj + 1, ks);
        s = s + CONC(ii - 1, jj + 1, ks);
        s = s + CONC(ii + 1, jj - 1, ks);
        s = s + CONC(ii - 1, jj - 1, ks);
    }
    const int ITYPE = (s / NPAV > C) ? 2 : 1;

    double DCUP[16], DCLO[16];
    int n = 0;
    for (int k = 0; k < pat.n; ++k) {
        const Slot& sl = pat.slot[k];
        if (!sl.listed) continue;
        const double Cn = CONC(ii + sl.di, jj + sl.dj, ks);
        const double PV = (ITYPE == 1) ? sl.w * Cn + (1.0 - sl.w) * C : 2.0 * C * Cn / (C + Cn);
        pt.PCONC(ic, LSTP[n], kp) = PV;
        if (C == Cn) {
            DCUP[n] = 0.0;
            DCLO[n] = 0.0;
        } else {
            DCUP[n] = std::max(C, Cn) - PV;
            DCLO[n] = std::min(C, Cn) - PV;
        }
        ++n;
    }

    // the mean runs over the particles actually listed for the cell
    auto mean = [&]() {
        double sum = 0.0;
        for (int l = 0; l < nlisted; ++l) sum = sum + pt.PCONC(ic, LSTP[l], kp);
        return sum / nlisted;
    };
    const double A = mean();
    if (A == C) return;
    const bool low = A < C;
    const double r = low ? A / C : C / A;
    const double F = (ITYPE == 1) ? r : 1.0 - r;
    for (int l = 0; l < nlisted; ++l) {
        double& pc = pt.PCONC(ic, LSTP[l], kp);
        pc = pc + F * (low ? DCUP[l] : DCLO[l]);
    }
    const double A2 = mean();
    if (A2 == C) return;
    const double G = C / A2;
    for (int l = 0; l < nlisted; ++l) {
        double& pc = pt.PCONC(ic, LSTP[l], kp);
        pc = G * pc;
        const double room = DCUP[l] - DCLO[l];
        if (pc > C + room || pc < C - room) {
            for (int q = 0; q < nlisted; ++q) pt.PCONC(ic, LSTP[q], kp) = C;
            return;
        }
    }
}

} // namespace

void GENPT(Model& m, int kp) {
    // reads NPTPND, NPMAX, the grid and subgrid, THCK, LEAK, REC, CONC, REGEN(kp);
    // writes the particle table of set kp, NPTM(kp), IVAC, NPCELL, NPOLD and, in an
    // initial generation, the set's cumulative mass-balance terms
    timing::Scope generation(timing::Phase::Generation);
    auto& run = m.run;
    auto& grid = m.grid;
    auto& set = m.set;
    auto& pt = m.pt;
    auto& sg = m.sg;
    auto& mb = m.mb;

    const int NS1 = first_solute(m, kp);
    const int nc = set_solutes(m, kp);
    const PlacementPattern pp = placement_pattern(run.NPTPND, grid.NX, grid.NY);
    const bool regeneration = regeneration_requested(set.REGEN(kp));

    if (!regeneration) {
        // a fresh start of the set's cumulative chemical bookkeeping
        for (int ks = NS1; ks < NS1 + nc; ++ks) {
            mb.CMDIS(ks) = 0.0;
            mb.CMPIN(ks) = 0.0;
            mb.CMPOUT(ks) = 0.0;
            mb.CMBIN(ks) = 0.0;
            mb.CMBOUT(ks) = 0.0;
            mb.CMNET(ks) = 0.0;
        }
    }

    // the first generation touches the table's pages first: on several threads, so
    // that their faults are taken side by side, when the set's moves will take
    // several (it gets at most NPTPND particles a cell); a run whose sweeps all stay
    // on one thread so starts no threads for this alone
    const int nclear = std::min(std::max(run.NPMAX, set.NPTM(kp)), NPCAP);
    const long most = long(grid.NMX) * grid.NMY * run.NPTPND;
    pt.PCONC.set_pitch(kp, std::max(nc, 1));
#pragma omp parallel for schedule(static) num_threads(threads_for(std::min(long(nclear), most)))
    for (int ip = 1; ip <= nclear; ++ip) {
        pt.ICODE(ip, kp) = 0;
        pt.PART(1, ip, kp) = 0.0;
        pt.PART(2, ip, kp) = 0.0;
        for (int ic = 1; ic <= nc; ++ic) pt.PCONC(ic, ip, kp) = 0.0;
    }
    for (int n = 1; n <= NVACMAX; ++n) pt.IVAC(n, kp) = 0;

    const Pattern pat = cell_pattern(run.NPTPND, pp);
    int IP = 1;
    for (int ii = 1; ii <= grid.NMX; ++ii) {
        for (int jj = 1; jj <= grid.NMY; ++jj) {
            const int IX = grid.IX1 + ii - 1;
            const int IY = grid.IY1 + jj - 1;
            if (m.pg.THCK(IX, IY) == 0.0) continue;
            sg.NPOLD(ii, jj, kp) = run.NPTPND;
            sg.NPCELL(ii, jj, kp) = 0;
            // a table that cannot hold the pattern is refused with the deck; never
            // write beyond its capacity
            if (IP + pat.n - 1 > NPCAP) continue;

            int LSTP[16];
            int nlisted = 0;
            for (int k = 0; k < pat.n; ++k) {
                const Slot& sl = pat.slot[k];
                pt.PART(1, IP, kp) = IX + sl.ox;
                pt.PART(2, IP, kp) = -(IY + sl.oy); // resident until it leaves the cell
                pt.ICODE(IP, kp) = sl.code;
                for (int ic = 1; ic <= nc; ++ic)
                    pt.PCONC(ic, IP, kp) = sg.CONC(ii, jj, NS1 + ic - 1);
                if (sl.listed) LSTP[nlisted++] = IP;
                ++IP;
            }

            if (!regeneration || nlisted == 0 || is_edge_cell(m, ii, jj, IX, IY)) continue;
            for (int ic = 1; ic <= nc; ++ic) {
                const int ks = NS1 + ic - 1;
                // too little solute to shape: every particle keeps the cell value
                if (sg.CONC(ii, jj, ks) <= 1.0e-5) continue;
                interpolate_cell_solute(m, kp, ic, ks, ii, jj, pat, LSTP, nlisted, pp.NPAV);
            }
        }
    }
    set.NPTM(kp) = IP - 1;

    // the initial state is printed once every set has its particles
    if (kp == run.npset && run.KPER == 0) CONOUT(m);
}

} // namespace tarnix
