// Cell concentrations after a particle move. The particles carry the solutes
// along the flow; what the flow alone does not do, the cells do: the fluid that
// wells, recharge and leakage add or withdraw, hydrodynamic dispersion between
// neighbouring cells (an explicit nine-point difference) and biodegradation.
// The change of each cell, divided by its retardation, is added to the cell and
// handed back to the particles that sit in it, and the move is booked into the
// chemical mass balance. Cells that have lost all their particles are counted,
// and a particle set with too many of them asks to be regenerated.
#include "chemistry/biodegradation.hpp"
#include "chemistry/cell_update.hpp"
#include "chemistry/chemistry.hpp"
#include "records/layout.hpp"
#include "state/parallel.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#ifdef _OPENMP
#include <omp.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarnix {

namespace {

const Layout fmt_void_cells("('0' 5X 'NUMBER OF CELLS WITH ZERO PARTICLES  =  ' I4 5X "
                            "'IMOV  =  ' I4 '  Particle Set ' I3 /)");
const Layout fmt_nzcrit("('0' 5X '***   NZCRIT EXCEEDED  ---  CALL GENPT   ***' /)");
const Layout fmt_npcell_head("('0' 2X 'NPCELL' /)");
const Layout fmt_npcell_row("(' ' 4X 40I3)");
const Layout fmt_inactive_conc("(' ' 5X '***CONC.GT.0.AND.THCK.EQ.0 AT NODE = ' 2I4 4X "
                               "'CONC = ' G10.4 'ks=' I4 ' ***')");

// The cell loops below that run on several threads touch only their own cell
// (and read their neighbours' values of arrays that the loop does not write);
// sums whose value depends on the order of their terms are formed afterwards in
// one thread, in the order of the cells: columns ii outer, rows jj inner.
[[maybe_unused]] int cell_threads(const Grid& g) {
    return threads_for_cells(g.NMX * g.NMY);
}

// How a sweep is shared out among the threads of a parallel region: its items
// (rows of cells, particles) in consecutive blocks, one per thread, each block in
// pieces; a thread takes the pieces of its own block first and then those of the
// others that are left, as they come free. Each thread so works mostly on the same
// items in every sweep of a move (the particles as the mover shares them out, the
// rows of every solute and of the start of the move), whose values are then still
// in its cache, and a thread on a core slowed by the machine's other work holds
// the others up less. The counts of pieces taken are cleared before the region.
constexpr int MAX_CELL_THREADS = 255;
struct Pieces {
    int taken[MAX_CELL_THREADS]; // pieces of the block of each thread taken so far
};

// The pieces this thread takes of a sweep over `items` items, at most `most`
// pieces a block: next() gives the items first..last - 1 (from 0) of the next
// one, and false when none is left.
class PieceTaker {
  public:
    PieceTaker(Pieces& pieces, int items, int most) : pieces_(pieces), items_(items) {
#ifdef _OPENMP
        T_ = omp_get_num_threads();
        me_ = omp_get_thread_num();
#endif
        per_ = (items + T_ - 1) / T_;
        size_ = std::max(1, (per_ + most - 1) / most);
        npieces_ = (per_ + size_ - 1) / size_;
    }
    bool next(int& first, int& last) {
        int t = 0, n = 0;
        if (!take_piece(pieces_.taken, T_, npieces_, me_, k_, t, n)) return false;
        first = t * per_ + n * size_;
        last = std::min({items_, (t + 1) * per_, first + size_});
        return true;
    }

  private:
    Pieces& pieces_;
    int items_, T_ = 1, me_ = 0, per_, size_, npieces_;
    int k_ = 0; // blocks looked at: this thread's own, then the next ones in turn
};

// The pieces of a block at the most (of rows: a few rows each).
constexpr int BLOCK_PIECES = 8;

// The pieces of the sweeps of one cell update.
struct UpdatePieces {
    Pieces start, cells, particles;
};

// Reports the void cells of set kp and asks for its regeneration when there are
// more than NZCRIT of them.
void report_void_cells(Model& m, int kp, int k2, int nvoid) {
    // reads NPCELL, IMOV, NZCRIT; writes REGEN(kp) and the listing
    auto& g = m.grid;
    auto& out = m.io.listing;
    if (nvoid > 0) write_fixed(out, fmt_void_cells, {nvoid, m.run.IMOV, kp});
    if (nvoid > m.run.NZCRIT) {
        m.set.REGEN(kp) = REGEN_VOID_CELLS;
        write_fixed(out, fmt_nzcrit, {});
        write_free(out, {kp, k2});
        write_fixed(out, fmt_npcell_head, {});
        for (int jj = 1; jj <= g.NMY; ++jj)
            write_fixed(out, fmt_npcell_row, {Out::ints(&m.sg.NPCELL(1, jj, kp), g.NMX)});
    }
}

// The water a cell exchanges in the move, per unit area and second (negative
// into the aquifer): leakage, well and diffuse recharge or discharge.
struct CellFlows {
    double QLEAK, QWELL, QRECH;
    bool takes_in; // fluid enters from outside the aquifer
    bool none;     // every flux is +0 or -0
};

CellFlows cell_flows(const PrimaryRow& r, int p, double RDXY) {
    CellFlows f;
    f.QLEAK = (r.HEAD[p] - r.WT[p]) * r.LEAK[p];
    f.QWELL = r.REC[p] * RDXY;
    f.QRECH = r.RECH[p];
    f.takes_in = f.QLEAK < 0.0 || f.QWELL < 0.0 || f.QRECH < 0.0;
    f.none = f.QLEAK == 0.0 && f.QWELL == 0.0 && f.QRECH == 0.0;
    return f;
}

// What the sweeps of a move's cell update count on any thread, added up as each
// thread finishes its share of a sweep (integers: the order of the terms does
// not matter).
struct CellCounts {
    int nvoid[NSOLMAX];           // void cells of each solute
    int biom_not_finite[NPOPMAX]; // cells whose new microbial mass is not finite
    int found[NCONCMAX];          // inactive cells holding the set's solute in place i + 1
    int not_finite[NCONCMAX];     // active cells whose new value of that solute is not finite
};

template <int N> void add_counts(int (&total)[N], const int (&mine)[N]) {
    for (int i = 0; i < N; ++i)
        if (mine[i] != 0) {
#pragma omp atomic
            total[i] += mine[i];
        }
}

// The values of the start of a move, the same for every cell.
struct MoveStart {
    int set_of[NSOLMAX + 1];
    bool last_of_set[NSOLMAX + 1];
    bool degrades;
    MonodLaw law;
};

MoveStart move_start(const Model& m) {
    MoveStart st{};
    for (int k = 1; k <= m.run.nsol; ++k) {
        int kc = 0;
        st.set_of[k] = set_of_solute(m, k, &kc);
        st.last_of_set[k] = kc == m.set.nconc(st.set_of[k]);
    }
    // one biodegradation step for all solutes at the time-centred concentrations
    st.degrades = m.run.ibio == 1 || m.run.ibio == 2;
    st.law = m.run.ibio == 2 ? MonodLaw::Minimum : MonodLaw::Multiplicative;
    if (st.degrades) check_biodegradation_indices(m.bio, m.run.nsol, m.run.npop);
    return st;
}

// Start of the move for every solute, the rows of the subgrid shared out among
// the threads of the enclosing parallel region by `pieces`: the old
// concentrations; then the new cell concentrations, the mean of the particles
// counted in the cell during the move, and the time-centred value at which
// dispersion, sorption and biodegradation are evaluated (a cell without
// particles keeps its old value); and the biodegradation step of the cell.
void start_sweep(Model& m, const MoveStart& st, Pieces& pieces, CellCounts& total) {
    // reads CONC, SUMC, NPCELL, THCK and the cells' source flags of the step; writes
    // COLD, CAVG, CONC, SUMC (cleared in active cells), RDEG, RPROD and BIOM
    auto& g = m.grid;
    auto& pg = m.pg;
    auto& sg = m.sg;
    const int nsol = m.run.nsol;
    const int npop = m.run.npop;
    const double TIMV = m.time.TIMV;
    const bool degrades = st.degrades;
    int nvoid[NSOLMAX] = {};
    int biom_not_finite[NPOPMAX] = {};
    PieceTaker rows(pieces, g.NMY, BLOCK_PIECES);
    for (int j1, j2; rows.next(j1, j2);) {
        for (int jj = j1 + 1; jj <= j2; ++jj) {
            const int iy = g.IY1 + jj - 1;
            BioCell cell;
            for (int ii = 1; ii <= g.NMX; ++ii) {
                const int ix = g.IX1 + ii - 1;
                const bool active = pg.THCK(ix, iy) != 0.0;
                // a cell without particles is void only when nothing repopulates it
                const bool counts_void = !m.sw.source_cell[(ii - 1) + (jj - 1) * NMXMAX];
                for (int k = 1; k <= nsol; ++k) {
                    const double old = sg.CONC(ii, jj, k);
                    sg.COLD(ii, jj, k) = old;
                    sg.CAVG(ii, jj, k) = old;
                    if (!active) continue;
                    // the particle sums are read here only, and start afresh
                    // for the next move
                    const double sum = sg.SUMC(ii, jj, k);
                    sg.SUMC(ii, jj, k) = 0.0;
                    const int NP = sg.NPCELL(ii, jj, st.set_of[k]);
                    if (NP > 0) {
                        sg.CONC(ii, jj, k) = sum / NP;
                        const double c = 0.5 * (sg.CONC(ii, jj, k) + sg.COLD(ii, jj, k));
                        sg.CAVG(ii, jj, k) = c < 0.0 ? 0.0 : c;
                    } else if (counts_void) {
                        ++nvoid[k - 1];
                    }
                }
                if (!active || !degrades) continue;
                // the cell's biodegradation over the move (the rates and biomass of
                // this cell depend on its own concentrations only)
                for (int k = 1; k <= nsol; ++k) cell.C(k) = sg.CAVG(ii, jj, k);
                for (int p = 1; p <= npop; ++p) {
                    cell.BIOM(p) = sg.BIOM(ii, jj, p);
                    cell.BIOM0(p) = sg.BIOM0(ii, jj, p);
                }
                degrade_next_cell(m.bio, st.law, nsol, npop, TIMV, cell);
                for (int k = 1; k <= nsol; ++k) {
                    sg.RDEG(ii, jj, k) = cell.RDEG(k);
                    sg.RPROD(ii, jj, k) = cell.RPROD(k);
                }
                for (int p = 1; p <= npop; ++p) {
                    sg.BIOM(ii, jj, p) = cell.BIOM(p);
                    if (!std::isfinite(cell.BIOM(p))) ++biom_not_finite[p - 1];
                }
            }
        }
    }
    add_counts(total.nvoid, nvoid);
    add_counts(total.biom_not_finite, biom_not_finite);
}

// Whether a set has more void cells than NZCRIT, which the listing reports with
// the particle counts of its cells.
bool regeneration_listed(const Model& m, const MoveStart& st, const CellCounts& counts) {
    for (int k = 1; k <= m.run.nsol; ++k)
        if (st.last_of_set[k] && counts.nvoid[k - 1] > m.run.NZCRIT) return true;
    return false;
}

// After the start of the move: which microbial masses came out not finite, and
// the void cells of each set, reported after its last solute.
void finish_start(Model& m, const MoveStart& st, const CellCounts& counts) {
    // without a biodegradation step the masses are not looked at here
    for (int p = 1; p <= m.run.npop; ++p)
        m.sw.biom_not_finite[p - 1] = !st.degrades || counts.biom_not_finite[p - 1] > 0;
    for (int k = 1; k <= m.run.nsol; ++k)
        if (st.last_of_set[k]) report_void_cells(m, st.set_of[k], k, counts.nvoid[k - 1]);
}

// Concentration of the fluid a flux Q (per unit area, negative inflow) brings
// into the cell: the source concentration, decayed over the half move it takes
// to get in (the lost part, *lost, goes to the inflow-decay sum); an outflow
// leaves at the cell value.
double entering_concentration(double Q, double CS, double C0, const SoluteMove& v, double* lost) {
    if (Q < 0.0) {
        const double CIN = v.EHALF * CS;
        *lost = (CS - CIN) * Q * v.ATIM;
        return CIN;
    }
    *lost = 0.0;
    return C0;
}

// One plane of each subgrid array of solute ks; (ii, jj) is at
// c = (ii - 1) + (jj - 1) * NMXMAX.
struct SolutePlanes {
    const double* CAVG;
    double* CONC;
    const double* COLD;
    const double* CSRC;
    const double* RDEG;
    const double* RPROD;
    double* DCONC;
    const double* DXX;
    const double* DYY;
    const double* DXY;
    const double* DYX;
};

SolutePlanes solute_planes(Model& m, int ks) {
    auto& sg = m.sg;
    auto& vel = m.vel;
    return {&sg.CAVG(1, 1, ks), &sg.CONC(1, 1, ks),  &sg.COLD(1, 1, ks),  &sg.CSRC(1, 1, ks),
            &sg.RDEG(1, 1, ks), &sg.RPROD(1, 1, ks), &sg.DCONC(1, 1, ks), vel.DXX.data(),
            vel.DYY.data(),     vel.DXY.data(),      vel.DYX.data()};
}

// What the flows f and biodegradation bring to cell c in the move, before the
// factor TIMV/(RF*RFD*THCK): the fluxes at the concentrations they carry, less
// the reactions. Records in lost[] what entering fluid loses by decay on its way
// in: leakage, well, recharge.
double exchange_change(const SoluteMove& v, double THALF, const SolutePlanes& s, const CellFlows& f,
                       int c, double C0, double b, double* lost) {
    const double CS = s.CSRC[c];
    const double QLEAK = f.QLEAK, QWELL = f.QWELL, QRECH = f.QRECH;
    const double CLEAK = entering_concentration(QLEAK, CS, C0, v, &lost[0]);
    const double CWELL = entering_concentration(QWELL, CS, C0, v, &lost[1]);
    const double CRECH = entering_concentration(QRECH, CS, C0, v, &lost[2]);
    const double QT = QWELL + QLEAK + QRECH;

    // Where fast decay meets net inflow, the cell's own solute decays along an
    // exponential during the move: the geometric mean of the old and new values
    // represents it better than their arithmetic mean.
    double X = C0;
    const double cnew = s.CONC[c];
    const double cold = s.COLD[c];
    if (THALF != 0.0 && THALF <= v.T10 && QT < 0.0 && cold > 0.0 && cnew > 0.0)
        X = std::sqrt(cnew * cold);

    const double reaction = s.RDEG[c] + s.RPROD[c];
    return X * QT - QWELL * CWELL - QLEAK * CLEAK - QRECH * CRECH - reaction * b;
}

// The dispersive change of cell c in the move, before the same factor: Fickian
// fluxes through the four faces and the cross terms of the dispersion tensor; the
// edge of the transport grid passes no dispersive flux. DXX and DXY belong to the
// face toward ii + 1, DYY and DYX to the face toward jj + 1.
double dispersion_change(const SolutePlanes& s, int c, int ii, int jj, int NMX, int NMY,
                         double C0) {
    constexpr int S = NMXMAX;
    const double* CAVG = s.CAVG;
    if (ii > 1 && ii < NMX && jj > 1 && jj < NMY) {
        // a cell inside the subgrid: every term, in the order of the edge cells' sum
        const double T1 = (CAVG[c + 1] - C0) * s.DXX[c];
        const double T2 = (CAVG[c - 1] - C0) * s.DXX[c - 1];
        const double T3 = (CAVG[c + S] - C0) * s.DYY[c];
        const double T4 = (CAVG[c - S] - C0) * s.DYY[c - S];
        const double T5 =
            (CAVG[c + S] + CAVG[c + S + 1] - CAVG[c - S] - CAVG[c - S + 1]) * s.DXY[c];
        const double T6 =
            (CAVG[c + S] + CAVG[c + S - 1] - CAVG[c - S] - CAVG[c - S - 1]) * s.DXY[c - 1];
        const double T7 =
            (CAVG[c + 1] + CAVG[c + 1 + S] - CAVG[c - 1] - CAVG[c - 1 + S]) * s.DYX[c];
        const double T8 =
            (CAVG[c + 1] + CAVG[c + 1 - S] - CAVG[c - 1] - CAVG[c - 1 - S]) * s.DYX[c - S];
        return T1 + T2 + T3 + T4 + T5 - T6 + T7 - T8;
    }
    const bool west = ii > 1, east = ii < NMX;
    const bool north = jj > 1, south = jj < NMY;
    const bool inner_row = north && south, inner_col = west && east;
    const double T1 = east ? (CAVG[c + 1] - C0) * s.DXX[c] : 0.0;
    const double T2 = west ? (CAVG[c - 1] - C0) * s.DXX[c - 1] : 0.0;
    const double T3 = south ? (CAVG[c + S] - C0) * s.DYY[c] : 0.0;
    const double T4 = north ? (CAVG[c - S] - C0) * s.DYY[c - S] : 0.0;
    const double T5 =
        (inner_row && east)
            ? (CAVG[c + S] + CAVG[c + S + 1] - CAVG[c - S] - CAVG[c - S + 1]) * s.DXY[c]
            : 0.0;
    const double T6 =
        (inner_row && west)
            ? (CAVG[c + S] + CAVG[c + S - 1] - CAVG[c - S] - CAVG[c - S - 1]) * s.DXY[c - 1]
            : 0.0;
    const double T7 =
        (inner_col && south)
            ? (CAVG[c + 1] + CAVG[c + 1 + S] - CAVG[c - 1] - CAVG[c - 1 + S]) * s.DYX[c]
            : 0.0;
    const double T8 =
        (inner_col && north)
            ? (CAVG[c + 1] + CAVG[c + 1 - S] - CAVG[c - 1] - CAVG[c - 1 - S]) * s.DYX[c - S]
            : 0.0;
    return T1 + T2 + T3 + T4 + T5 - T6 + T7 - T8;
}

// The inactive cells found holding solute ks (in place kc of its set), in the
// order of the cells: each is reported and emptied.
void report_inactive_with_solute(Model& m, int ks, int kc) {
    const auto& g = m.grid;
    const unsigned char bit = 1u << (kc - 1);
    for (int ii = 1; ii <= g.NMX; ++ii)
        for (int jj = 1; jj <= g.NMY; ++jj) {
            unsigned char& flagged = m.sw.inactive_with_conc[(ii - 1) + (jj - 1) * NMXMAX];
            if (!(flagged & bit)) continue;
            flagged &= ~bit;
            double& c = m.sg.CONC(ii, jj, ks);
            write_fixed(m.io.listing, fmt_inactive_conc, {g.IX1 + ii - 1, g.IY1 + jj - 1, c, ks});
            c = 0.0;
        }
}

// The values of the update of the solutes k1..k2 of one set, the same for every cell.
struct SetUpdate {
    int k1, n, kp;
    int kc1; // place of k1 in a particle of its set, from 0
    int nc;  // solutes of the set
    bool immobile, disperse, nonlinear;
    double THALF, RDXY;
    SoluteMove v[NCONCMAX];
    SolutePlanes s[NCONCMAX];
    BalanceCells balance[NCONCMAX];
};

SetUpdate set_update(Model& m, int k1, int k2) {
    SetUpdate u;
    u.k1 = k1;
    u.n = k2 - k1 + 1;
    for (int i = 0; i < u.n; ++i) {
        u.v[i] = solute_move(m, k1 + i);
        u.s[i] = solute_planes(m, k1 + i);
        u.balance[i] = balance_cells(m, u.v[i]);
    }
    u.kp = u.v[0].kp;
    u.kc1 = u.v[0].kc - 1;
    u.nc = set_solutes(m, u.kp);
    u.immobile = m.set.IMMOB(u.kp) > 0;
    u.disperse = m.par.BETA != 0.0;
    u.nonlinear = sorbs_nonlinearly(m.set.IREACT(u.kp)); // else RFD = 1
    u.THALF = m.set.THALF(u.kp);
    u.RDXY = m.grid.RDXY;
    return u;
}

#if defined(__x86_64__)
[[TARGET_WIDE]] inline __m512d load8(const double* a) {
    return _mm512_loadu_pd(a);
}

// (a + b - c - e) * k
[[TARGET_WIDE]] inline __m512d cross(__m512d a, __m512d b, __m512d c, __m512d e, __m512d k) {
    return _mm512_mul_pd(_mm512_sub_pd(_mm512_sub_pd(_mm512_add_pd(a, b), c), e), k);
}

// The Langmuir isotherm of a set, as RETFAC and SORBED use it.
struct Langmuir {
    double CLAST, RFZERO, EKL, LRFAC, ELCEC, RHOBP, TRF, TDEC;
};

// RETFAC of a Langmuir set on eight lanes: the differential and the chord factor.
[[TARGET_WIDE]] inline void langmuir_factors(const Langmuir& L, __m512d C, __m512d& RFD,
                                             __m512d& RFC) {
    const __m512d one = _mm512_set1_pd(1.0), LRFAC = _mm512_set1_pd(L.LRFAC);
    const __m512d t = _mm512_add_pd(one, _mm512_mul_pd(_mm512_set1_pd(L.EKL), C));
    // t vanishes: no sorption; at or below CLAST: the slope at the origin
    const __mmask8 formula = _mm512_cmp_pd_mask(t, _mm512_setzero_pd(), _CMP_NEQ_UQ);
    const __mmask8 low = _mm512_cmp_pd_mask(C, _mm512_set1_pd(L.CLAST), _CMP_LE_OQ);
    RFD = _mm512_mask_add_pd(one, formula, one, _mm512_div_pd(LRFAC, _mm512_mul_pd(t, t)));
    RFC = _mm512_mask_add_pd(one, formula, one, _mm512_div_pd(LRFAC, t));
    RFD = _mm512_mask_mov_pd(RFD, low, _mm512_set1_pd(L.RFZERO));
    RFC = _mm512_mask_mov_pd(RFC, low, _mm512_set1_pd(L.RFZERO));
}

// SORBED of a Langmuir set on eight lanes.
[[TARGET_WIDE]] inline __m512d langmuir_sorbed(const Langmuir& L, __m512d C) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d den = _mm512_add_pd(_mm512_set1_pd(1.0), _mm512_mul_pd(_mm512_set1_pd(L.EKL), C));
    const __mmask8 formula = _mm512_cmp_pd_mask(den, zero, _CMP_NEQ_UQ) &
                             _mm512_cmp_pd_mask(C, _mm512_set1_pd(L.CLAST), _CMP_NLE_UQ);
    return _mm512_mask_div_pd(zero, formula, _mm512_mul_pd(_mm512_set1_pd(L.ELCEC), C), den);
}

// The update of the eight cells c .. c + 7 of an inner row of the subgrid, none
// on its edge, for a mobile set with linear sorption (or Langmuir sorption, with
// lang), when each of them is plain: active (thickness THCK[0..7]), without a
// well, recharge or leakage and with every flux +0 or -0, not a source, and at a
// finite time-centred value. It is what the one-cell code below does for such a
// cell, each lane in the same order of operations: the reaction and dispersion
// change, the new value, the hand-back, the shares of the mass balance, the
// flags, and for a Langmuir set the retardation and decay factors of the next
// move. Returns the number of cells whose new value is not finite, or -1, having
// changed nothing, when a cell is not plain.
[[TARGET_WIDE]] int update_plain_cells(Sweeps& sw, const SolutePlanes& si, const BalanceCells& bi,
                                       const double* trt, const double* THCK, int c, int t, int nc,
                                       int kc, bool disperse, const Langmuir* lang) {
    constexpr int S = NMXMAX;
    const __m512d zero = _mm512_setzero_pd();
    std::uint64_t water, source;
    __builtin_memcpy(&water, sw.cell_water + c, 8);
    __builtin_memcpy(&source, sw.source_cell + c, 8);
    if (water != 0x0101010101010101ull * CELL_NO_FLUX || source != 0) return -1;
    const __m512d b = load8(THCK);
    if (_mm512_cmp_pd_mask(b, zero, _CMP_EQ_OQ) != 0) return -1;
    __m512d C0 = load8(si.CAVG + c);
    C0 = _mm512_mask_mov_pd(
        C0, _mm512_cmp_pd_mask(_mm512_abs_pd(C0), _mm512_set1_pd(1.0E-20), _CMP_LT_OQ), zero);
    if (_mm512_cmp_pd_mask(_mm512_abs_pd(C0), _mm512_set1_pd(DBL_MAX), _CMP_LE_OQ) != 0xff)
        return -1;
#define at(a, o) load8((a) + c + (o))
    __m512d TRT;
    if (lang != nullptr) {
        // the retardation of the time-centred value
        __m512d rfd, rfc;
        langmuir_factors(*lang, at(si.CAVG, 0), rfd, rfc);
        TRT = _mm512_div_pd(_mm512_set1_pd(lang->TRF), _mm512_mul_pd(rfd, b));
    } else {
        TRT = at(trt, 0);
    }
    const __m512d reaction = _mm512_add_pd(at(si.RDEG, 0), at(si.RPROD, 0));
    __m512d d =
        _mm512_add_pd(zero, _mm512_mul_pd(TRT, _mm512_sub_pd(zero, _mm512_mul_pd(reaction, b))));
    if (disperse) {
        const double* A = si.CAVG;
        const __m512d E = at(A, 1), W = at(A, -1), N = at(A, -S), So = at(A, S);
        const __m512d T1 = _mm512_mul_pd(_mm512_sub_pd(E, C0), at(si.DXX, 0));
        const __m512d T2 = _mm512_mul_pd(_mm512_sub_pd(W, C0), at(si.DXX, -1));
        const __m512d T3 = _mm512_mul_pd(_mm512_sub_pd(So, C0), at(si.DYY, 0));
        const __m512d T4 = _mm512_mul_pd(_mm512_sub_pd(N, C0), at(si.DYY, -S));
        const __m512d T5 = cross(So, at(A, S + 1), N, at(A, -S + 1), at(si.DXY, 0));
        const __m512d T6 = cross(So, at(A, S - 1), N, at(A, -S - 1), at(si.DXY, -1));
        const __m512d T7 = cross(E, at(A, 1 + S), W, at(A, -1 + S), at(si.DYX, 0));
        const __m512d T8 = cross(E, at(A, 1 - S), W, at(A, -1 - S), at(si.DYX, -S));
        __m512d D = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(T1, T2), T3), T4);
        D = _mm512_sub_pd(_mm512_add_pd(_mm512_sub_pd(_mm512_add_pd(D, T5), T6), T7), T8);
        d = _mm512_add_pd(d, _mm512_mul_pd(TRT, D));
    }
    // the change applied to the cell, never below zero
    _mm512_storeu_pd(si.DCONC + c, d);
    const __m512d old = at(si.CONC, 0);
    const __m512d sum = _mm512_add_pd(old, d);
    const __m512d cn = _mm512_mask_mov_pd(sum, _mm512_cmp_pd_mask(sum, zero, _CMP_LT_OQ), zero);
    _mm512_storeu_pd(si.CONC + c, cn);
    const __mmask8 finite =
        _mm512_cmp_pd_mask(_mm512_abs_pd(cn), _mm512_set1_pd(DBL_MAX), _CMP_LE_OQ);
    // hand_back, for cells that are not sources
    const __mmask8 loss =
        _mm512_cmp_pd_mask(d, zero, _CMP_NGE_UQ) & _mm512_cmp_pd_mask(cn, zero, _CMP_GT_OQ);
    const __m512d R = _mm512_maskz_div_pd(_mm512_cmp_pd_mask(old, zero, _CMP_GT_OQ), d, old);
    const __mmask8 scale = loss & _mm512_cmp_pd_mask(R, _mm512_set1_pd(-1.0), _CMP_GE_OQ);
    const __m512d value = _mm512_mask_add_pd(d, scale, _mm512_set1_pd(1.0), R);
    alignas(64) double v[8];
    _mm512_store_pd(v, value);
    for (int l = 0; l < 8; ++l) {
        const int h = (c + l) * nc + kc;
        sw.hand_back_value[h] = v[l];
        sw.hand_back_mode[h] = (scale >> l) & 1 ? HAND_SCALE : HAND_ADD;
    }
    // balance_cell of a cell that exchanges no water
    const __m512d B = at(bi.COLD, 0);
    alignas(64) double share[4][8];
    if (bi.decays) {
        const __m512d EDEC1 = _mm512_set1_pd(1.0 - bi.EDEC);
        __m512d DM = _mm512_mul_pd(EDEC1, B);
        if (lang != nullptr)
            DM = _mm512_add_pd(DM, _mm512_mul_pd(_mm512_mul_pd(EDEC1, langmuir_sorbed(*lang, B)),
                                                 _mm512_set1_pd(lang->RHOBP)));
        _mm512_store_pd(share[1], _mm512_mul_pd(_mm512_mul_pd(DM, b), _mm512_set1_pd(bi.ARF)));
    }
    const __m512d TIMV = _mm512_set1_pd(bi.TIMV), AREA = _mm512_set1_pd(bi.AREA);
    _mm512_store_pd(share[2],
                    _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(TIMV, at(bi.RDEG, 0)), b), AREA));
    _mm512_store_pd(share[3],
                    _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(TIMV, at(bi.RPROD, 0)), b), AREA));
    _mm512_store_pd(share[0], _mm512_mul_pd(cn, b));
    for (int l = 0; l < 8; ++l) {
        double* mass = bi.shares->mass[t + l * NMYMAX];
        if (bi.decays) mass[1] = share[1][l];
        mass[2] = share[2][l];
        mass[3] = share[3][l];
        mass[0] = share[0][l];
    }
    if (lang != nullptr) {
        alignas(64) double sorbed[8];
        _mm512_store_pd(sorbed, _mm512_mul_pd(langmuir_sorbed(*lang, cn), b));
        for (int l = 0; l < 8; ++l) bi.shares->sorbed[t + l * NMYMAX] = sorbed[l];
    }
    if (bi.last) {
        __builtin_memcpy(bi.NPOLD + c, bi.NPCELL + c, 8 * sizeof(int));
        for (int l = 0; l < 8; ++l) bi.NPCELL[c + l] = 0;
    }
    if (lang != nullptr) {
        // retardation and particle decay of the next move at the new value
        __m512d rfd, rfc;
        langmuir_factors(*lang, cn, rfd, rfc);
        _mm512_storeu_pd(bi.RFD + c, rfd);
        _mm512_storeu_pd(bi.RFC + c, rfc);
        if (bi.decays) {
            alignas(64) double x[8];
            _mm512_store_pd(x, _mm512_div_pd(_mm512_mul_pd(_mm512_set1_pd(-lang->TDEC), rfc), rfd));
            for (int l = 0; l < 8; ++l) bi.DECF[c + l] = std::exp(x[l]);
        }
    }
#undef at
    __builtin_memset(sw.cell_flags + c, CELL_IN_AQUIFER, 8);
    return 8 - __builtin_popcount(finite);
}
#endif

// The update of the solutes of u, the rows of the subgrid shared out among the
// threads of the enclosing parallel region by `pieces`: the change
// of the move (sources and sinks, dispersion and biodegradation for a mobile
// set, only biodegradation for an immobile one), divided by the retardation of
// the cell; the new concentration, never below zero; what the particles of the
// cell take up; and the cell's share of the mass balance.
void solute_sweep(Model& m, const SetUpdate& u, Pieces& pieces, CellCounts& total) {
    // reads CAVG, CONC, COLD, CSRC, RDEG, RPROD, THCK, HEAD, WT, LEAK, REC, RECH,
    // DXX, DYY, DXY, DYX, NPCELL, NPOLD and the cells' source flags; writes DCONC,
    // CONC, RFD, RFC, DECF of the solutes, NPCELL and NPOLD of the set after
    // its last solute, the cells' shares, flags and hand-back to the particles
    auto& sw = m.sw;
    const int NMX = m.grid.NMX;
    const int NMY = m.grid.NMY;
    const int kp = u.kp, kc1 = u.kc1, nc = u.nc;
    const bool immobile = u.immobile, disperse = u.disperse, nonlinear = u.nonlinear;
    const double THALF = u.THALF, RDXY = u.RDXY;
    const SoluteMove* v = u.v;
    const SolutePlanes* s = u.s;
    const BalanceCells* balance = u.balance;
    const ParticleSets& set = m.set;
    int found[NCONCMAX] = {};
    int not_finite[NCONCMAX] = {};
    const double* trt = sw.cell_trt[kp - 1]; // TRF / b, formed for the step
    // plain cells eight at a time: a mobile set with linear or Langmuir sorption
    const bool langmuir = set.IREACT(kp) == int(Reaction::Langmuir);
    const bool wide = wide_stages() && !immobile && (!nonlinear || langmuir);
    Langmuir lang{};
    if (langmuir)
        lang = {set.CLAST(kp), set.RFZERO(kp), set.EKL(kp), set.LRFAC(kp),
                set.ELCEC(kp), set.RHOBP,      v[0].TRF,    v[0].TDEC};
    // Each piece of rows for one solute after the other: a cell's last solute,
    // which hands its particle count on, comes after its others.
    PieceTaker rows(pieces, NMY, BLOCK_PIECES);
    for (int j1, j2; rows.next(j1, j2);) {
        for (int i = 0; i < u.n; ++i) {
            const SolutePlanes si = s[i];
            const SoluteMove vi = v[i];
            const BalanceCells bi = balance[i];
            const int kc = kc1 + i;
            const unsigned char bit = 1u << kc;
            double(*kept)[3] = bi.shares->inflow_decay;
            for (int jj = j1 + 1; jj <= j2; ++jj) {
                const PrimaryRow r = primary_row(m, jj);
                // an inner row's plain cells eight at a time, from its second cell
                const bool wide_row = wide && jj > 1 && jj < NMY;
                for (int ii = 1; ii <= NMX; ++ii) {
                    const int c = (ii - 1) + (jj - 1) * NMXMAX;
                    const int p = ii - 1;
#if defined(__x86_64__)
                    if (wide_row && ii >= 2 && (ii - 2) % 8 == 0 && ii + 8 <= NMX) {
                        const int n =
                            update_plain_cells(sw, si, bi, trt, r.THCK + p, c, Sweeps::t_of(ii, jj),
                                               nc, kc, disperse, langmuir ? &lang : nullptr);
                        if (n >= 0) {
                            not_finite[i] += n;
                            ii += 7;
                            continue;
                        }
                    }
#endif
                    const double b = r.THCK[p];
                    const bool source = sw.source_cell[c];
                    const unsigned char water = sw.cell_water[c];
                    const int h = c * nc + kc; // the cell's hand-back to its particles
                    if (b == 0.0) {
                        // an inactive cell holds no solute (one found holding some is
                        // emptied once reported) and changes by nothing
                        sw.cell_flags[c] = 0;
                        if (si.CONC[c] > 0.0) {
                            sw.inactive_with_conc[c] |= bit;
                            ++found[i];
                        } else {
                            si.CONC[c] = 0.0;
                        }
                        si.DCONC[c] = 0.0;
                        const HandBack back = hand_back(0.0, 0.0, 0.0, source);
                        sw.hand_back_mode[h] = back.mode;
                        sw.hand_back_value[h] = back.value;
                        continue;
                    }
                    unsigned char flags = CELL_IN_AQUIFER;
                    double d = 0.0;
                    double rfd = 1.0, rfc = 1.0;
                    if (immobile) {
                        RETFAC(set, kp, si.CAVG[c], rfd, rfc);
                        d = d - (si.RDEG[c] + si.RPROD[c]) * vi.TRF / rfd;
                    } else {
                        if (nonlinear) RETFAC(set, kp, si.CAVG[c], rfd, rfc);
                        const double TRT = nonlinear ? vi.TRF / (rfd * b) : trt[c];
                        double C0 = si.CAVG[c];
                        if (std::fabs(C0) < 1.0E-20) C0 = 0.0;
                        if ((water & CELL_NO_FLUX) && std::isfinite(C0)) {
                            // A cell that exchanges no water (every flux +0 or -0) at a
                            // finite value: the flux terms are zeros, and the reaction
                            // term alone gives the same change (a change of nothing
                            // comes out +0 either way once added to d).
                            d = d + TRT * (0.0 - (si.RDEG[c] + si.RPROD[c]) * b);
                        } else {
                            const CellFlows f = cell_flows(r, p, RDXY);
                            double lost[3];
                            d = d + TRT * exchange_change(vi, THALF, si, f, c, C0, b, lost);
                            if (f.takes_in) {
                                flags |= CELL_TAKES_IN;
                                kept[c][0] = lost[0];
                                kept[c][1] = lost[1];
                                kept[c][2] = lost[2];
                            }
                        }
                        if (disperse) d = d + TRT * dispersion_change(si, c, ii, jj, NMX, NMY, C0);
                    }
                    // the change applied to the cell, never below zero
                    si.DCONC[c] = d;
                    const double old = si.CONC[c];
                    const double sum = old + d;
                    const double cn = sum < 0.0 ? 0.0 : sum;
                    si.CONC[c] = cn;
                    if (!std::isfinite(cn)) ++not_finite[i];
                    const HandBack back = hand_back(d, old, cn, source);
                    sw.hand_back_mode[h] = back.mode;
                    sw.hand_back_value[h] = back.value;
                    if (balance_cell(bi, r, c, Sweeps::t_of(ii, jj), p, water & CELL_WATER))
                        flags |= CELL_EXCHANGES;
                    sw.cell_flags[c] = flags;
                }
            }
        }
    }
    add_counts(total.found, found);
    add_counts(total.not_finite, not_finite);
}

// The sums of the mass balance of the solutes of u, each solute's on one thread
// of the enclosing parallel region, in the order of the cells; the threads that
// have no solute go on without waiting.
void sums_sweep(Model& m, SetUpdate& u) {
    // reads the cells' shares and flags; writes the mass balance of the solutes
#pragma omp for schedule(dynamic, 1) nowait
    for (int i = 0; i < u.n; ++i) balance_sums(m, u.v[i]);
}

#if defined(__x86_64__)
// Where in the hand-back the eight particles whose positions start at xy follow
// their cell, as the one-particle code in particle_sweep finds it: h[k] for the
// k-th, or -1 for an empty slot or a particle outside the subgrid.
[[TARGET_WIDE]] void hand_back_cells(const double* xy, int IX1, int IY1, unsigned NMX, unsigned NMY,
                                     int NC, int* h) {
    const __m512d p0 = _mm512_loadu_pd(xy), p1 = _mm512_loadu_pd(xy + 8);
    const __m512d x = _mm512_permutex2var_pd(p0, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), p1);
    const __m512d y = _mm512_permutex2var_pd(p0, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), p1);
    const __m512d half = _mm512_set1_pd(0.5);
    const __m256i ix = _mm512_maskz_cvttpd_epi32(0xff, _mm512_add_pd(_mm512_abs_pd(x), half));
    const __m256i iy = _mm512_maskz_cvttpd_epi32(0xff, _mm512_add_pd(_mm512_abs_pd(y), half));
    const __m256i i0 = _mm256_sub_epi32(ix, _mm256_set1_epi32(IX1));
    const __m256i j0 = _mm256_sub_epi32(iy, _mm256_set1_epi32(IY1));
    const __mmask8 follows = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_NEQ_UQ) &
                             _mm256_cmplt_epu32_mask(i0, _mm256_set1_epi32(int(NMX))) &
                             _mm256_cmplt_epu32_mask(j0, _mm256_set1_epi32(int(NMY)));
    const __m256i cell = _mm256_add_epi32(i0, _mm256_mullo_epi32(j0, _mm256_set1_epi32(NMXMAX)));
    const __m256i at = _mm256_mullo_epi32(cell, _mm256_set1_epi32(NC));
    _mm256_store_si256(reinterpret_cast<__m256i*>(h),
                       _mm256_mask_mov_epi32(_mm256_set1_epi32(-1), follows, at));
}
#endif

// The changes of the move handed to the particles of set kp, for every solute the
// set carries (after the set's last solute has been updated), shared out among
// the threads of the enclosing parallel region by `pieces`.
void particle_sweep(Model& m, int kp, Pieces& pieces) {
    // reads PART and the cells' hand-back; writes PCONC(.,.,kp)
    auto& g = m.grid;
    auto& pt = m.pt;
    const double* value = m.sw.hand_back_value;
    const unsigned char* mode = m.sw.hand_back_mode;
    const int nc = set_solutes(m, kp);
    int np = m.set.NPTM(kp);
    if (np > NPCAP) np = NPCAP;
    const double* PART = &pt.PART(1, 1, kp); // x, y of particle p at 2(p - 1)
    double* PCONC = &pt.PCONC(1, 1, kp);     // its concentrations from pitch (p - 1)
    const int pitch = pt.PCONC.pitch(kp);
    const int IX1 = g.IX1, IY1 = g.IY1;
    const unsigned NMX = g.NMX, NMY = g.NMY;
    const bool wide = wide_stages();
    // the particles of a set carrying NC solutes
    auto sweep = [&]<int NC>() {
        PieceTaker particles(pieces, np, BLOCK_PIECES);
        const auto follow = [&](int p, int h) {
            double* pc = &PCONC[pitch * (p - 1)];
            for (int ic = 0; ic < NC; ++ic)
                pc[ic] = handed_back(pc[ic], value[h + ic], mode[h + ic]);
        };
        for (int first, last; particles.next(first, last);) {
            int p = first + 1;
#if defined(__x86_64__)
            // the cells of eight particles at a time
            if (wide) {
                alignas(32) int h[8];
                for (; p + 7 <= last; p += 8) {
                    hand_back_cells(PART + 2 * (p - 1), IX1, IY1, NMX, NMY, NC, h);
                    for (int k = 0; k < 8; ++k)
                        if (h[k] >= 0) follow(p + k, h[k]);
                }
            }
#endif
            for (; p <= last; ++p) {
                const double x = PART[2 * (p - 1)];
                if (x == 0.0) continue; // empty slot
                // the stored y of a particle still in its first cell is negated
                const int ix = int(std::fabs(x) + 0.5);
                const int iy = int(std::fabs(PART[2 * (p - 1) + 1]) + 0.5);
                const unsigned i0 = unsigned(ix - IX1), j0 = unsigned(iy - IY1);
                if (i0 >= NMX || j0 >= NMY) continue; // no cell to follow
                follow(p, (i0 + j0 * NMXMAX) * NC);
            }
        }
    };
    switch (nc) {
    case 1:
        sweep.template operator()<1>();
        break;
    case 2:
        sweep.template operator()<2>();
        break;
    case 3:
        sweep.template operator()<3>();
        break;
    case 4:
        sweep.template operator()<4>();
        break;
    case 5:
        sweep.template operator()<5>();
        break;
    default:
        break;
    }
}

// The cell update of the solutes k1..k2 of one set after a move, in one parallel
// region: first, when `start`, the start of the move for every solute; then the
// visit of every cell for the solutes; then, each on its own thread, the sums of
// each solute in the order of the cells, and beside them, when `particles`, the
// hand-back to the particles of the set. The listing follows in one thread.
void update_cells(Model& m, int k1, int k2, bool start, bool particles) {
    // reads and writes what CELCON does for solutes k1..k2
    const MoveStart st = start ? move_start(m) : MoveStart{};
    SetUpdate u = set_update(m, k1, k2);
    CellCounts counts = {};
    const int kp = u.kp;
    [[maybe_unused]] const int threads =
        std::min(MAX_CELL_THREADS,
                 std::max(cell_threads(m.grid), particles ? threads_for(m.set.NPTM(kp)) : 1));
    UpdatePieces pieces{};
    // the update proper: every cell, then the sums and the particles
    auto update = [&] {
        solute_sweep(m, u, pieces.cells, counts);
#pragma omp barrier
        sums_sweep(m, u);
        if (particles) particle_sweep(m, kp, pieces.particles);
    };
    // A set found with too many void cells lists the particle counts of its
    // cells, which its update clears: the listing then comes between the start
    // and the update, and the update gets a parallel region of its own.
    bool listing_first = false;
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        bool listed_first = false;
        if (start) {
            start_sweep(m, st, pieces.start, counts);
#pragma omp barrier
            listed_first = regeneration_listed(m, st, counts); // the same on every thread
        }
        if (listed_first) {
#pragma omp single nowait
            listing_first = true;
        } else {
            update();
        }
    }
    if (start) finish_start(m, st, counts);
    if (listing_first) {
#pragma omp parallel num_threads(threads) if (threads > 1)
        update();
    }
    for (int i = 0; i < u.n; ++i) {
        m.sw.conc_not_finite[k1 + i - 1] = counts.not_finite[i] > 0;
        if (counts.found[i] > 0) report_inactive_with_solute(m, k1 + i, u.kc1 + 1 + i);
    }
}

} // namespace

SoluteMove solute_move(const Model& m, int ks) {
    SoluteMove v;
    v.ks = ks;
    v.kp = set_of_solute(m, ks, &v.kc);
    const int kp = v.kp;
    const double TIMV = m.time.TIMV;
    const double AREA = m.grid.AREA;
    const double DECAY = m.set.DECAY(kp);
    v.LASTKC = v.kc == m.set.nconc(kp);
    v.ATIM = AREA * TIMV;
    v.ATIMH = AREA * TIMV * 0.5;
    v.T10 = 10.0 * TIMV;
    v.ARF = AREA * m.set.RF(kp);
    v.TDEC = TIMV * DECAY;
    v.TRF = TIMV / m.set.RF(kp);
    v.EDEC = DECAY != 0.0 ? std::exp(-v.TDEC) : 1.0;
    v.EHALF = DECAY != 0.0 ? std::exp(-0.5 * v.TDEC) : 1.0;
    v.DIN = 0.0;
    return v;
}

void step_cell_water(Model& m) {
    // reads HEAD, WT, LEAK, REC, RECH; writes the cells' source and water flags
    const auto& g = m.grid;
    for (int jj = 1; jj <= g.NMY; ++jj) {
        const PrimaryRow r = primary_row(m, jj);
        for (int ii = 1; ii <= g.NMX; ++ii) {
            const int p = ii - 1, c = p + (jj - 1) * NMXMAX;
            // wells and leakage above the limit are sources or sinks whose particles
            // the mover replaces, and whose particles take the cell value
            m.sw.source_cell[c] = !(r.REC[p] == 0.0 && r.LEAK[p] <= STRONG_LEAKANCE);
            const CellFlows f = cell_flows(r, p, g.RDXY);
            m.sw.cell_water[c] =
                (exchanges_water(r, p) ? CELL_WATER : 0) | (f.none ? CELL_NO_FLUX : 0);
        }
    }
}

void step_change_factors(Model& m, int kp) {
    // reads TIMV, RF, IREACT, IMMOB, THCK; writes the sweep table of the factors
    const auto& g = m.grid;
    const auto& set = m.set;
    if (sorbs_nonlinearly(set.IREACT(kp)) || set.IMMOB(kp) > 0) return;
    const double TRF = m.time.TIMV / set.RF(kp); // as solute_move forms it
    double* trt = m.sw.cell_trt[kp - 1];
    for (int jj = 1; jj <= g.NMY; ++jj)
        for (int ii = 1; ii <= g.NMX; ++ii) {
            const double b = m.pg.THCK(g.IX1 + ii - 1, g.IY1 + jj - 1);
            if (b != 0.0) trt[(ii - 1) + (jj - 1) * NMXMAX] = TRF / b;
        }
}

void CELCON(Model& m, int ks) {
    // reads the particle sums and counts, the flow and dispersion fields and the
    // set's reaction parameters; writes CONC, COLD, CAVG, DCONC, SUMC,
    // PCONC, NPCELL, NPOLD, RFD, RFC, DECF, the mass balance and REGEN
    // the first call starts the move for every solute and runs the biodegradation
    // step; the particles follow their cells once every solute of the set is
    // updated (nothing between reads the particle concentrations)
    int kc = 0;
    const int kp = set_of_solute(m, ks, &kc);
    // called on its own, not after the step's factors
    step_change_factors(m, kp);
    if (ks == 1) step_cell_water(m);
    update_cells(m, ks, ks, ks == 1, kc == m.set.nconc(kp));
}

void update_set_cells(Model& m, int kp) {
    // reads and writes what CELCON does for every solute of set kp
    const int NS1 = first_solute(m, kp);
    const int nc = set_solutes(m, kp);
    if (nc >= 1) update_cells(m, NS1, NS1 + nc - 1, NS1 == 1, nc == m.set.nconc(kp));
}

} // namespace tarnix
