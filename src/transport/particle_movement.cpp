// The particle moves of one time step (method of characteristics). The step is
// cut into NMOV moves of TIMV seconds; in each move every particle is carried
// with the seepage velocity at its position, slowed by the retardation of its
// set, mirrored back at the edge of the aquifer, decayed, and counted into the
// cell it reaches. What follows the pass of every set (the cell update, the
// observation records, the printout) is the run driver's particle_move.
#include "records/layout.hpp"
#include "state/parallel.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <immintrin.h>

namespace tarnix {

namespace {

const Layout fmt_decay_caution("('0' 5X '*** CAUTION ***  DECAY HALF-LIFE IS LESS THAN TIMV;' / "
                               "23X 'ACCURACY MAY BE AFFECTED' / 23X '(REDUCE TIMV BY DECREASING "
                               "CELDIS)')");
const Layout
    fmt_particle_count("('0' 2X 'NP' 5X '= ' 6X I8 8X 'IMOV     = ' 6X I4 '  Particle Set ' I3)");
const Layout fmt_table_full("('0' 5X '***   NOTE   ***' 10X 'NPTM.EQ.NPMAX --- IMOV=' I4 5X "
                            "'PT. NO.=' I6 ' kp=' I4 5X 'CALL GENPT' /)");

// Mirror a coordinate that crossed into an inactive cell back about the face of
// its cell (node N) that it crossed: 0.2 beyond the face ends 0.2 inside it.
double reflect(double c, int N) {
    double d = c - N;
    if (d < 0.0) d = d + 0.5;
    if (d > 0.0) d = d - 0.5;
    double r = c - 2.0 * d;
    // A point exactly on the higher face is its own mirror image and would belong
    // to the inactive cell beyond, never to move again: keep it just inside.
    if (r == N + 0.5) r = std::nextafter(r, double(N));
    return r;
}

// Sweeps::node_water; a node outside the grid has none.
constexpr unsigned char WATER_POSITIVE = 1;
constexpr unsigned char WATER_NONE = 2;

// The corners on the nodes' lines may be formed (set_line_corners).
bool line_corners_on = true;

} // namespace

void set_line_corners(bool on) {
    line_corners_on = on;
}

void prepare_cell_tables(Model& m) {
    // reads THCK, REC, LEAK, WT, HEAD, QFX, QFY, VX, VY; writes the sweep tables
    auto& sw = m.sw;
    const auto& pg = m.pg;
    const auto& g = m.grid;
    const int NMX = std::min(g.NMX, NMXMAX), NMY = std::min(g.NMY, NMYMAX);
    // cells are independent of one another; their corners and thicknesses are
    // formed column by column, in the order of those tables
    [[maybe_unused]] const int threads = threads_for_cells(NMX * NMY);
    // Particles rarely lie exactly on a node's line, unless the flow keeps them
    // there: the corners on the lines are formed only when the last step had such
    // a particle. Otherwise one that has is moved from the node values
    // (interpolate_velocity), which gives the same velocity.
    const bool lines = line_corners_on && !sw.no_line_seen;
    sw.lines_formed = lines;
    sw.no_line_seen = 1;
    for (int j = 1; j <= std::min(g.NY, NYMAX); ++j)
        for (int i = 1; i <= std::min(g.NX, NXMAX); ++i) {
            const double thck = pg.THCK(i, j);
            sw.node_water[(i - 1) + (j - 1) * NXMAX] =
                (thck > 0.0 ? WATER_POSITIVE : 0) | (thck == 0.0 ? WATER_NONE : 0);
        }
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        // the kinds in the order of the cells, by rows: shared out by columns, the
        // bytes of every row's few cache lines would be written by several threads
#pragma omp for schedule(static) nowait
        for (int jj = 1; jj <= NMY; ++jj)
            for (int ii = 1; ii <= NMX; ++ii) {
                const int IX = g.IX1 + ii - 1, IY = g.IY1 + jj - 1;
                sw.cell_kind[(ii - 1) + (jj - 1) * NMXMAX] =
                    in_grid(m, IX, IY) ? cell_kind_of(m, IX, IY, ii, jj) : 0;
            }
#pragma omp for schedule(static)
        for (int ii = 1; ii <= NMX; ++ii) {
            for (int jj = 1; jj <= NMY; ++jj) {
                const int t = Sweeps::t_of(ii, jj);
                const int IX = g.IX1 + ii - 1, IY = g.IY1 + jj - 1;
                const double thck = thck_at(m, IX, IY);
                sw.cell_thck[t] = thck;
                if (thck == 0.0) continue;
                cell_corners(pg, g.NX, g.NY, IX, IY, &sw.corners[4 * t],
                             lines ? &sw.line_corners[4 * t] : nullptr);
            }
        }
    }
}

void step_factors(Model& m) {
    // reads TIMV, RDX, RDY, NPTPND, the per-set parameters and THCK; writes PTOFF1,
    // PTOFF2, DXFAC, DYFAC, DECFUL, DECHLF, the sweep tables and the half-life caution
    auto& set = m.set;
    auto& pt = m.pt;
    const auto& grid = m.grid;
    const double TIMV = m.time.TIMV;
    // slots of the replacement particles at sources
    const PlacementPattern pp = placement_pattern(m.run.NPTPND, grid.NX, grid.NY);
    pt.PTOFF1 = pp.PTOFF1;
    pt.PTOFF2 = pp.PTOFF2;
    for (int kp = 1; kp <= m.run.npset; ++kp) {
        // displacement in cells per unit velocity, slowed by linear sorption
        const bool immobile = set.IMMOB(kp) > 0;
        pt.DXFAC(kp) = immobile ? 0.0 : TIMV * grid.RDX / set.RF(kp);
        pt.DYFAC(kp) = immobile ? 0.0 : TIMV * grid.RDY / set.RF(kp);
        const double DECAY = set.DECAY(kp);
        pt.DECFUL(kp) = DECAY == 0.0 ? 1.0 : std::exp(-DECAY * TIMV);
        pt.DECHLF(kp) = DECAY == 0.0 ? 1.0 : std::exp(-0.5 * DECAY * TIMV);
        // printed once for each solute of the set
        if (set.THALF(kp) > 0.0 && set.THALF(kp) < TIMV)
            for (int k = 1; k <= set_solutes(m, kp); ++k)
                write_fixed(m.io.listing, fmt_decay_caution, {});
    }
    prepare_cell_tables(m);
}

namespace {

// What the first phase of a pass did to a particle (Sweeps::moved).
constexpr unsigned short MOVED = 1;        // it was moved; the other bits apply
constexpr unsigned short COUNTED = 2;      // it is to be counted in new_cell
constexpr unsigned short LEFT_CELL = 4;    // it reached another node
constexpr unsigned short RESIDENT = 8;     // it had not left its cell of placement before
constexpr unsigned short OUTSIDE = 16;     // it left the transport subgrid
constexpr unsigned short NO_QUADRANT = 32; // its offsets from its node are not numbers
constexpr unsigned short ARRIVAL = 64;     // it reached a sink that may take it out
constexpr int REPLACEMENT_SHIFT = 8;       // bits 8, 9: the CellKind of its replacement

CellKind replacement_kind(unsigned short f) {
    return CellKind((f >> REPLACEMENT_SHIFT) & 3);
}

// Constants of one set's pass over its particles.
struct SetMove {
    int kp, NS1, nc;
    bool linear, decays, nonlinear;
    double DXFAC, DYFAC, DECFUL;
    int NX, NY, IX1, IY1, NMX, NMY;
    const double* RFD;            // RFD(.,.,NS1)
    const double* DECF[NCONCMAX]; // DECF(.,.,ks) of the set's solutes
    double* SUMC[NCONCMAX];       // SUMC(.,.,ks) of the set's solutes
    int* NPCELL;                  // NPCELL(.,.,kp)
    double* PC;                   // PCONC(1,1,kp), particle after particle at `pitch`
    int pitch;
    unsigned char owner[NMXMAX]; // the thread that counts the cells of each column
};

// How a pass shares its particles out: thread t counts the particles that reach
// the cells of its columns, those of the block first[t] .. last[t] in the first
// place. The blocks are moved in pieces: each thread takes the pieces of its own
// block in turn (whose particles it then finds in its own cache when it counts
// them), and then those that the other threads have not yet taken; a thread on a
// core slower than the others (the machine's other work) then holds them up less.
// With 32 pieces a block the threads end the phase within a piece of a few tens
// of microseconds of one another (with 8 they waited about three times longer).
constexpr int MAX_PASS_THREADS = 255;
constexpr int MAX_PIECES = 512;
struct PassBlocks {
    int threads = 1;
    int pieces = 1; // per block
    int first[MAX_PASS_THREADS], last[MAX_PASS_THREADS];
    // piece k of all: particles from[k] .. to[k] of block k / pieces, and the
    // lengths of its lists (Sweeps::foreign, Sweeps::events, from from[k] on)
    int from[MAX_PIECES], to[MAX_PIECES];
    int nforeign[MAX_PIECES], nevents[MAX_PIECES];
    int taken[MAX_PASS_THREADS]; // pieces of block t taken so far
};

SetMove set_move(Model& m, int kp) {
    auto& set = m.set;
    auto& sg = m.sg;
    const auto& g = m.grid;
    SetMove s{};
    s.kp = kp;
    s.NS1 = first_solute(m, kp);
    s.nc = set_solutes(m, kp);
    s.linear = !sorbs_nonlinearly(set.IREACT(kp));
    s.decays = set.DECAY(kp) != 0.0;
    s.nonlinear = sorbs_nonlinearly(set.IREACT(kp));
    s.DXFAC = m.pt.DXFAC(kp);
    s.DYFAC = m.pt.DYFAC(kp);
    s.DECFUL = m.pt.DECFUL(kp);
    s.NX = g.NX;
    s.NY = g.NY;
    s.IX1 = g.IX1;
    s.IY1 = g.IY1;
    s.NMX = g.NMX;
    s.NMY = g.NMY;
    s.RFD = &sg.RFD(1, 1, s.NS1 <= NSOLMAX ? s.NS1 : 1);
    for (int ic = 1; ic <= s.nc; ++ic) {
        s.DECF[ic - 1] = &sg.DECF(1, 1, s.NS1 + ic - 1);
        s.SUMC[ic - 1] = &sg.SUMC(1, 1, s.NS1 + ic - 1);
    }
    s.NPCELL = &sg.NPCELL(1, 1, kp);
    s.PC = &m.pt.PCONC(1, 1, kp);
    s.pitch = m.pt.PCONC.pitch(kp);
    return s;
}

// A particle of this step lies on a node's line.
inline void note_line_used(Sweeps& sw) {
    std::atomic_ref<unsigned char> none(sw.no_line_seen);
    if (none.load(std::memory_order_relaxed)) none.store(0, std::memory_order_relaxed);
}

inline int cell_index(int ii, int jj) {
    return (ii - 1) + (jj - 1) * NMXMAX;
}

// The corner row of quadrant form q, asked of memory ahead of the velocity
// stage, which would otherwise wait for each row in turn (a row spans two cache
// lines).
inline void fetch_corners(const Sweeps& sw, int q) {
    constexpr int NCELLS = Sweeps::NCELLS;
    if (q < 0) return;
    const char* row = reinterpret_cast<const char*>(
        q < 4 * NCELLS ? sw.corners[q] : sw.line_corners[q - 4 * NCELLS]);
    __builtin_prefetch(row);
    __builtin_prefetch(row + 63);
}

// The particles of one batch of the first phase that are moved, with what its
// stages hand on: node, cell and quadrant, position, thickness, velocity, flags.
struct Batch {
    static constexpr int size = 64;
    int n = 0;
    int ip[size], nodex[size], nodey[size], cell[size], quad[size];
    double x[size], y[size], thck[size], vx[size], vy[size];
    int fl[size];
    // where the move takes it before any mirroring: position and node
    double xn[size], yn[size];
    int nodexn[size], nodeyn[size];
};

// Where the move takes particle l of the batch, before any mirroring.
inline void displace(const SetMove& s, Batch& B, int l) {
    Pair d = Pair{B.vx[l], B.vy[l]} * Pair{s.DXFAC, s.DYFAC};
    // nonlinear sorption retards by the cell's differential factor
    if (s.nonlinear) d = d / Pair{s.RFD[B.cell[l]], s.RFD[B.cell[l]]};
    B.xn[l] = B.x[l] + d[0];
    B.yn[l] = B.y[l] + d[1];
    B.nodexn[l] = node_of(B.xn[l]);
    B.nodeyn[l] = node_of(B.yn[l]);
}

// Where each of the particles b0 + k0 .. b0 + n - 1 is: the ones with water to
// move in join the batch, with the corners of their quadrant formed for the step.
[[gnu::always_inline]] inline void locate_particles(Model& m, const SetMove& s, int b0, int k0,
                                                    int n, Batch& B) {
    auto& pt = m.pt;
    auto& sw = m.sw;
    const int kp = s.kp;
    constexpr int NCELLS = Sweeps::NCELLS;
    // in locals: the stores below could otherwise alias them for the compiler
    const int IX1 = s.IX1, IY1 = s.IY1, NMX = s.NMX, NMY = s.NMY;
    const bool lines = sw.lines_formed;
    int nb = B.n;
    for (int k = k0; k < n; ++k) {
        const int ip = b0 + k;
        double& py = pt.PART(2, ip, kp);
        const double x = pt.PART(1, ip, kp);
        sw.moved[ip - 1] = 0;
        if (x == 0.0) continue; // empty slot
        const int IX = node_of(x);
        const int ii = IX - IX1 + 1;
        const bool resident = py < 0.0;
        // stored positive from now on (a select, not a jump: residence is no
        // pattern the processor could guess)
        const double y = resident ? -py : py;
        py = y;
        const int IY = node_of(y);
        const int jj = IY - IY1 + 1;
        // no water to move in; a particle cannot be found outside the subgrid,
        // but if it were it would have no cell to be counted in
        if (ii < 1 || ii > NMX || jj < 1 || jj > NMY) continue;
        const int t = Sweeps::t_of(ii, jj);
        const double thck = sw.cell_thck[t];
        if (thck == 0.0) continue;
        const double DX = x - IX, DY = y - IY;
        // the corners of the particle's quadrant, formed for the step: off the
        // node's lines (from 0), or on one of them (from 4 NCELLS); -1 on the
        // node itself, or for offsets that are not numbers
        const bool dx0 = DX == 0.0, dy0 = DY == 0.0;
        const bool numbers = (dx0 || DX < 0.0 || DX > 0.0) && (dy0 || DY < 0.0 || DY > 0.0);
        int q = -1;
        if (numbers && !dx0 && !dy0) {
            q = 4 * t + (DX > 0.0 ? 1 : 0) + (DY > 0.0 ? 2 : 0);
        } else if (numbers && (dx0 != dy0)) {
            note_line_used(sw);
            if (lines && dx0)
                q = 4 * (NCELLS + t) + (DY > 0.0 ? 1 : 0);
            else if (lines)
                q = 4 * (NCELLS + t) + 2 + (DX > 0.0 ? 1 : 0);
        }
        const int l = nb++;
        B.quad[l] = q;
        fetch_corners(sw, q);
        B.ip[l] = ip;
        B.nodex[l] = IX;
        B.nodey[l] = IY;
        B.cell[l] = cell_index(ii, jj);
        B.x[l] = x;
        B.y[l] = y;
        B.thck[l] = thck;
        B.fl[l] = MOVED | (resident ? RESIDENT : 0);
    }
    B.n = nb;
}

// node_of on every lane.
[[TARGET_WIDE]] inline __m256i node_wide(__m512d c) {
    const __m512d t = _mm512_add_pd(c, _mm512_set1_pd(0.5));
    const __mmask8 ok = _mm512_cmp_pd_mask(t, _mm512_set1_pd(-1.0e6), _CMP_GT_OQ) &
                        _mm512_cmp_pd_mask(t, _mm512_set1_pd(1.0e6), _CMP_LT_OQ);
    return _mm512_mask_cvttpd_epi32(_mm256_set1_epi32(-1), ok, t);
}

// The lanes of `keep` stored one after another from `to` on (all eight written).
[[TARGET_WIDE]] inline void pack(__mmask8 keep, int* to, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_maskz_compress_epi32(keep, v));
}
[[TARGET_WIDE]] inline void pack(__mmask8 keep, double* to, __m512d v) {
    _mm512_storeu_pd(to, _mm512_maskz_compress_pd(keep, v));
}

// The same for the particles b0 .. b0 + n - 1 eight at a time, on a processor
// with eight-wide vectors (chosen at run time), as far as whole groups of eight
// go; returns where it stopped. Each lane does what locate_particles does for
// one particle; the particles that join the batch are packed in their order.
[[TARGET_WIDE]] int locate_wide(Model& m, const SetMove& s, int b0, int n, Batch& B) {
    constexpr int NCELLS = Sweeps::NCELLS;
    double* P = &m.pt.PART(1, 1, s.kp);
    const double* PC = s.PC;
    const int pitch = s.pitch;
    unsigned short* moved = m.sw.moved;
    const double* cell_thck = m.sw.cell_thck;
    const __m256i IX1 = _mm256_set1_epi32(s.IX1), IY1 = _mm256_set1_epi32(s.IY1);
    const __m256i NMX = _mm256_set1_epi32(s.NMX), NMY = _mm256_set1_epi32(s.NMY);
    const __m256i one = _mm256_set1_epi32(1), none = _mm256_set1_epi32(-1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d zero = _mm512_setzero_pd();
    const __m512i xs = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const __m512i ys = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512i lo_pairs = _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11);
    const __m512i hi_pairs = _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15);
    const bool lines = m.sw.lines_formed;
    int nb = B.n, k = 0;
    for (; k + 8 <= n; k += 8) {
        const int ip = b0 + k;
        double* xy = P + 2 * (ip - 1);
        const __m512d p0 = _mm512_loadu_pd(xy), p1 = _mm512_loadu_pd(xy + 8);
        const __m512d x = _mm512_permutex2var_pd(p0, xs, p1);
        const __m512d py = _mm512_permutex2var_pd(p0, ys, p1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(moved + ip - 1), _mm_setzero_si128());
        // their concentrations, which their move decays and their counting reads
        const char* pc = reinterpret_cast<const char*>(PC + pitch * (ip - 1));
        for (int o = 0; o < 8 * pitch * 8; o += 64) __builtin_prefetch(pc + o);
        const __mmask8 filled = _mm512_cmp_pd_mask(x, zero, _CMP_NEQ_UQ);
        const __m256i IX = node_wide(x);
        const __m256i ii = _mm256_add_epi32(_mm256_sub_epi32(IX, IX1), one);
        const __mmask8 resident = _mm512_cmp_pd_mask(py, zero, _CMP_LT_OQ);
        // stored positive from now on, in every slot that is not empty
        const __m512d y = _mm512_mask_sub_pd(py, resident, zero, py);
        const __m512d pyn = _mm512_mask_mov_pd(py, filled, y);
        _mm512_storeu_pd(xy, _mm512_permutex2var_pd(x, lo_pairs, pyn));
        _mm512_storeu_pd(xy + 8, _mm512_permutex2var_pd(x, hi_pairs, pyn));
        const __m256i IY = node_wide(y);
        const __m256i jj = _mm256_add_epi32(_mm256_sub_epi32(IY, IY1), one);
        const __mmask8 inside = filled & _mm256_cmpge_epi32_mask(ii, one) &
                                _mm256_cmple_epi32_mask(ii, NMX) &
                                _mm256_cmpge_epi32_mask(jj, one) & _mm256_cmple_epi32_mask(jj, NMY);
        // Sweeps::t_of
        const __m256i t = _mm256_add_epi32(
            _mm256_sub_epi32(jj, one),
            _mm256_mullo_epi32(_mm256_sub_epi32(ii, one), _mm256_set1_epi32(NMYMAX)));
        const __m512d thck = _mm512_mask_i32gather_pd(zero, inside, t, cell_thck, 8);
        const __mmask8 water = inside & _mm512_cmp_pd_mask(thck, zero, _CMP_NEQ_UQ);
        if (water == 0) continue;
        const __m512d DX = _mm512_sub_pd(x, _mm512_maskz_cvtepi32_pd(0xff, IX));
        const __m512d DY = _mm512_sub_pd(y, _mm512_maskz_cvtepi32_pd(0xff, IY));
        const __mmask8 numbers =
            _mm512_cmp_pd_mask(DX, DX, _CMP_ORD_Q) & _mm512_cmp_pd_mask(DY, DY, _CMP_ORD_Q);
        const __mmask8 dx0 = _mm512_cmp_pd_mask(DX, zero, _CMP_EQ_OQ);
        const __mmask8 dy0 = _mm512_cmp_pd_mask(DY, zero, _CMP_EQ_OQ);
        const __m256i gx = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(DX, zero, _CMP_GT_OQ), one);
        const __m256i gy = _mm256_maskz_mov_epi32(_mm512_cmp_pd_mask(DY, zero, _CMP_GT_OQ), one);
        const __m256i t4 = _mm256_slli_epi32(t, 2);
        const __m256i line = _mm256_add_epi32(t4, _mm256_set1_epi32(4 * NCELLS));
        __m256i q = none;
        q = _mm256_mask_mov_epi32(
            q, numbers & ~dx0 & ~dy0,
            _mm256_add_epi32(t4, _mm256_add_epi32(gx, _mm256_slli_epi32(gy, 1))));
        const __mmask8 on_column = numbers & dx0 & ~dy0, on_row = numbers & dy0 & ~dx0;
        if ((on_column | on_row) & water) {
            note_line_used(m.sw);
            if (lines) {
                q = _mm256_mask_mov_epi32(q, on_column, _mm256_add_epi32(line, gy));
                q = _mm256_mask_mov_epi32(
                    q, on_row, _mm256_add_epi32(line, _mm256_add_epi32(gx, _mm256_set1_epi32(2))));
            }
        }
        const __m256i cell = _mm256_add_epi32(
            _mm256_sub_epi32(ii, one),
            _mm256_mullo_epi32(_mm256_sub_epi32(jj, one), _mm256_set1_epi32(NMXMAX)));
        const __m256i fl =
            _mm256_or_si256(_mm256_set1_epi32(MOVED),
                            _mm256_maskz_mov_epi32(resident, _mm256_set1_epi32(RESIDENT)));
        // packed in particle order at nb (nb <= k, so the eight lanes fit)
        pack(water, B.quad + nb, q);
        pack(water, B.ip + nb, _mm256_add_epi32(_mm256_set1_epi32(ip), lanes));
        pack(water, B.nodex + nb, IX);
        pack(water, B.nodey + nb, IY);
        pack(water, B.cell + nb, cell);
        pack(water, B.fl + nb, fl);
        pack(water, B.x + nb, x);
        pack(water, B.y + nb, y);
        pack(water, B.thck + nb, thck);
        const int added = __builtin_popcount(water);
        for (int l = nb; l < nb + added; ++l) fetch_corners(m.sw, B.quad[l]);
        nb += added;
    }
    B.n = nb;
    return k;
}

// The seepage velocity at each particle of the batch, and where it takes it.
[[gnu::always_inline]] inline void batch_velocities(const Model& m, const SetMove& s, Batch& B) {
    const auto& sw = m.sw;
    constexpr int NCELLS = Sweeps::NCELLS;
    for (int l = 0; l < B.n; ++l) {
        if (B.quad[l] >= 0) {
            const double* T = B.quad[l] < 4 * NCELLS ? sw.corners[B.quad[l]]
                                                     : sw.line_corners[B.quad[l] - 4 * NCELLS];
            blend_corners(B.x[l], B.y[l], T, B.thck[l], B.vx[l], B.vy[l]);
        } else if (!interpolate_velocity(m.pg, s.NX, s.NY, B.x[l], B.y[l], B.vx[l], B.vy[l])) {
            B.fl[l] |= NO_QUADRANT;
        }
        displace(s, B, l);
    }
}

// Eight doubles, and eight ints, handled as one vector; each lane is rounded as a
// scalar would be.
typedef double Octet __attribute__((vector_size(64)));
typedef int OctetInt __attribute__((vector_size(32)));

// The same velocities eight particles at a time, on a processor with eight-wide
// vectors (chosen at run time): blend_corners on every lane, each lane's
// operations in the same order. The corner rows of eight particles are read
// whole and turned into eight vectors of one corner each.
[[TARGET_WIDE]] void batch_velocities_wide(const Model& m, const SetMove& s, Batch& B) {
    const auto& sw = m.sw;
    constexpr int NCELLS = Sweeps::NCELLS;
    // the lanes beyond the batch repeat its last particle
    for (int l = B.n; l % 8 != 0; ++l) {
        B.x[l] = B.x[l - 1];
        B.y[l] = B.y[l - 1];
        B.thck[l] = B.thck[l - 1];
        B.quad[l] = B.quad[l - 1];
    }
    // rows to columns
    for (int l0 = 0; l0 < B.n; l0 += 8) {
        Octet R[8], A[8], C[8], T[8];
        for (int i = 0; i < 8; ++i) {
            const int q = B.quad[l0 + i];
            const double* row = q < 0            ? sw.corners[0]
                                : q < 4 * NCELLS ? sw.corners[q]
                                                 : sw.line_corners[q - 4 * NCELLS];
            __builtin_memcpy(&R[i], row, sizeof(Octet));
        }
        // T[k] holds corner k of every lane
        for (int i = 0; i < 8; i += 2) {
            A[i] = __builtin_shufflevector(R[i], R[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
            A[i + 1] = __builtin_shufflevector(R[i], R[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
        }
        for (int h = 0; h < 8; h += 4)
            for (int j = 0; j < 2; ++j) {
                C[h + j] =
                    __builtin_shufflevector(A[h + j], A[h + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
                C[h + j + 2] =
                    __builtin_shufflevector(A[h + j], A[h + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            }
        for (int k = 0; k < 4; ++k) {
            T[k] = __builtin_shufflevector(C[k], C[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            T[k + 4] = __builtin_shufflevector(C[k], C[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
        Octet x, y, thck;
        __builtin_memcpy(&x, B.x + l0, sizeof x);
        __builtin_memcpy(&y, B.y + l0, sizeof y);
        __builtin_memcpy(&thck, B.thck + l0, sizeof thck);
        const Octet I1 = __builtin_convertvector(__builtin_convertvector(x, OctetInt), Octet);
        const Octet J1 = __builtin_convertvector(__builtin_convertvector(y, OctetInt), Octet);
        const Octet ax = 2.0 * (x - I1), ay = 2.0 * (y - J1);
        const Octet fx = ax - __builtin_convertvector(__builtin_convertvector(ax, OctetInt), Octet);
        const Octet fy = ay - __builtin_convertvector(__builtin_convertvector(ay, OctetInt), Octet);
        const Octet wy = y - J1, wx = x - I1;
        const Octet QXP =
            (1.0 - wy) * ((1.0 - fx) * T[0] + fx * T[1]) + wy * ((1.0 - fx) * T[2] + fx * T[3]);
        const Octet QYP =
            (1.0 - wx) * ((1.0 - fy) * T[4] + fy * T[6]) + wx * ((1.0 - fy) * T[5] + fy * T[7]);
        const Octet vx = QXP / thck, vy = QYP / thck;
        __builtin_memcpy(B.vx + l0, &vx, sizeof vx);
        __builtin_memcpy(B.vy + l0, &vy, sizeof vy);
        // where the move takes each lane (displace)
        Octet dx = vx * s.DXFAC, dy = vy * s.DYFAC;
        if (s.nonlinear) {
            const __mmask8 lanes = B.n - l0 >= 8 ? 0xff : (1 << (B.n - l0)) - 1;
            const __m256i cell = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(B.cell + l0));
            const Octet rfd =
                Octet(_mm512_mask_i32gather_pd(_mm512_set1_pd(1.0), lanes, cell, s.RFD, 8));
            dx = dx / rfd;
            dy = dy / rfd;
        }
        const Octet xn = x + dx, yn = y + dy;
        __builtin_memcpy(B.xn + l0, &xn, sizeof xn);
        __builtin_memcpy(B.yn + l0, &yn, sizeof yn);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(B.nodexn + l0), node_wide(__m512d(xn)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(B.nodeyn + l0), node_wide(__m512d(yn)));
    }
    for (int l = 0; l < B.n; ++l) {
        if (B.quad[l] >= 0) continue;
        if (!interpolate_velocity(m.pg, s.NX, s.NY, B.x[l], B.y[l], B.vx[l], B.vy[l]))
            B.fl[l] |= NO_QUADRANT;
        displace(s, B, l);
    }
}

inline void locate_batch(Model& m, const SetMove& s, int b0, int n, Batch& B) {
    B.n = 0;
    const int k = wide_stages() ? locate_wide(m, s, b0, n, B) : 0;
    locate_particles(m, s, b0, k, n, B);
}

inline void velocities(const Model& m, const SetMove& s, Batch& B) {
    if (wide_stages())
        batch_velocities_wide(m, s, B);
    else
        batch_velocities(m, s, B);
}

// The sums and count of cell cn, asked of memory ahead of the counting (the
// cells of consecutive particles lie a row of the planes apart).
inline void fetch_cell_sums(const SetMove& s, int cn) {
    for (int ic = 0; ic < s.nc; ++ic) __builtin_prefetch(s.SUMC[ic] + cn);
    __builtin_prefetch(s.NPCELL + cn);
}

// The move of each particle of the batch: its new position (mirrored at the edge
// of the aquifer), its decay at the factor of the cell it started in, the cell it
// is to be counted in and what leaving its cell calls for; the particles that the
// second phase must see on other threads or in particle order are listed.
// Returns the number of replacements the batch calls for. Without `shared` (one
// thread, counting as it goes) no list is kept.
template <bool shared>
int move_batch(Model& m, const SetMove& s, const Batch& B, int me, int first, int& nforeign,
               int& nevents) {
    auto& pt = m.pt;
    auto& sw = m.sw;
    const int kp = s.kp;
    // in locals: the stores below could otherwise alias them for the compiler
    const int IX1 = s.IX1, IY1 = s.IY1, NMX = s.NMX, NMY = s.NMY, NX = s.NX, NY = s.NY;
    const double DECFUL = s.DECFUL;
    const bool decays = s.decays, linear = s.linear;
    const int nc = s.nc;
    const int n = B.n;
    // what the thickness of node (i, j) is: positive, zero or neither
    const auto water_at = [&](int i, int j) {
        return (i >= 1 && i <= NX && j >= 1 && j <= NY) ? sw.node_water[(i - 1) + (j - 1) * NXMAX]
                                                        : WATER_NONE;
    };
    // the decay over the move at the factor of the cell the particle started in
    const auto decay = [&](int ip, int c) {
        if (!decays) return;
        double* pc = s.PC + s.pitch * (ip - 1);
        for (int ic = 0; ic < nc; ++ic) pc[ic] = pc[ic] * (linear ? DECFUL : s.DECF[ic][c]);
    };
    // the new position and what the first phase did; a particle still in its cell
    // of placement stays resident
    const auto store = [&](int ip, int c, unsigned short f, double xn, double yn, bool stayed) {
        pt.PART(1, ip, kp) = xn;
        pt.PART(2, ip, kp) = (stayed && (f & RESIDENT)) ? -yn : yn;
        sw.old_cell[ip - 1] = c;
        sw.moved[ip - 1] = f;
    };
    int replacements = 0;
    for (int l = 0; l < n; ++l) {
        const int ip = B.ip[l], c = B.cell[l], IX = B.nodex[l], IY = B.nodey[l];
        unsigned short f = B.fl[l];
        double xn = B.xn[l], yn = B.yn[l];
        int IXn = B.nodexn[l], IYn = B.nodeyn[l];
        if (IXn == IX && IYn == IY && B.thck[l] > 0.0) {
            // Most particles stay in their cell, which holds water (its thickness
            // is the node's): nothing to mirror, and nothing that leaving it calls
            // for; they are counted in it.
            decay(ip, c);
            sw.new_cell[ip - 1] = c;
            f |= COUNTED;
            if constexpr (!shared) fetch_cell_sums(s, c);
            if constexpr (shared) {
                const int owner = s.owner[IX - IX1];
                sw.owners[ip - 1] = (unsigned short)(owner | (owner << 8));
                if (owner != me) sw.foreign[first - 1 + nforeign++] = ip;
                if (f & NO_QUADRANT) sw.events[first - 1 + nevents++] = ip;
            }
            store(ip, c, f, xn, yn, true);
            continue;
        }
        if (!(water_at(IXn, IYn) & WATER_POSITIVE)) {
            // no-flow edge of the aquifer: mirror x when the move in x alone
            // leaves it, then y when the cell reached is still outside
            if (water_at(IXn, IY) & WATER_NONE) {
                xn = reflect(xn, IX);
                IXn = node_of(xn);
            }
            if (water_at(IXn, IYn) & WATER_NONE) {
                yn = reflect(yn, IY);
                IYn = node_of(yn);
            }
        }
        const int iin = IXn - IX1 + 1, jjn = IYn - IY1 + 1;
        // beyond an explicit subgrid; without one, only a particle that left the
        // grid itself (which the mirroring keeps from happening) has no cell
        if (iin < 1 || iin > NMX || jjn < 1 || jjn > NMY) {
            f |= OUTSIDE;
        } else {
            decay(ip, c);
            sw.new_cell[ip - 1] = cell_index(iin, jjn);
            f |= COUNTED;
            // one thread counts the batch once it is moved
            if constexpr (!shared) fetch_cell_sums(s, cell_index(iin, jjn));
        }
        const bool stayed = IXn == IX && IYn == IY;
        if (!stayed) {
            // what its departure calls for in the old cell and at the new one
            f |= LEFT_CELL;
            Departure dep{};
            dep.ii = IX - IX1 + 1;
            dep.jj = IY - IY1 + 1;
            dep.iin = iin;
            dep.jjn = jjn;
            dep.resident = (f & RESIDENT) != 0;
            // an ordinary cell calls for no replacement
            const CellKind kind = (sw.cell_kind[c] & ~CELL_ARRIVAL_SINK) != 0
                                      ? replacement_for(m, dep)
                                      : CellKind::Ordinary;
            if (kind != CellKind::Ordinary) ++replacements;
            f |= (unsigned short)(int(kind) << REPLACEMENT_SHIFT);
            if ((f & COUNTED) && (sw.cell_kind[cell_index(iin, jjn)] & CELL_ARRIVAL_SINK))
                f |= ARRIVAL;
        }
        if constexpr (shared) {
            const int new_owner = (f & COUNTED) ? s.owner[iin - 1] : me;
            const int old_owner = s.owner[IX - IX1];
            sw.owners[ip - 1] = (unsigned short)(new_owner | (old_owner << 8));
            if (new_owner != me || (replacement_kind(f) != CellKind::Ordinary && old_owner != me))
                sw.foreign[first - 1 + nforeign++] = ip;
            // what the numbering pass in particle order has to do: a warning, a
            // replacement or a removal
            if ((f & (NO_QUADRANT | OUTSIDE | ARRIVAL)) ||
                replacement_kind(f) != CellKind::Ordinary)
                sw.events[first - 1 + nevents++] = ip;
        }
        store(ip, c, f, xn, yn, stayed);
    }
    return replacements;
}

// The particles first..last batch by batch: each batch is located while the
// one before it is moved, so that the corner rows and concentrations its
// location asks of memory have arrived when its velocities and its move need
// them; `move` moves a batch whose velocities are formed. The location of a
// batch reads and writes only its own particles, which the move of the batch
// before (and its counting) do not touch.
template <class Move> void in_batches(Model& m, const SetMove& s, int first, int last, Move move) {
    if (first > last) return;
    Batch B[2];
    int cur = 0;
    locate_batch(m, s, first, std::min(Batch::size, last - first + 1), B[cur]);
    for (int b0 = first; b0 <= last; b0 += Batch::size) {
        const int next = b0 + Batch::size;
        if (next <= last)
            locate_batch(m, s, next, std::min(Batch::size, last - next + 1), B[1 - cur]);
        velocities(m, s, B[cur]);
        move(B[cur]);
        cur = 1 - cur;
    }
}

// First phase for the particles first..last: each particle's velocity, its new
// position (mirrored at the edge of the aquifer), its decay over the move at the
// factor of the cell it started in, and the cell it is to be counted in. Touches
// nothing but the particles themselves and their entries in the sweep arrays, so
// that particles can be advanced in any order and on any thread. The work is done
// in batches, stage by stage, so that the processor can overlap the particles of
// a batch instead of waiting on each particle's long chain of dependent steps.
// The particles belong to the block of thread me, whichever thread moves them.
int advance_particles(Model& m, const SetMove& s, int me, int first, int last, int& nforeign,
                      int& nevents) {
    int replacements = 0;
    nforeign = nevents = 0;
    in_batches(m, s, first, last, [&](const Batch& B) {
        replacements += move_batch<true>(m, s, B, me, first, nforeign, nevents);
    });
    return replacements;
}

const Layout fmt_quadrant_warning(
    "('0' 5X '*** WARNING ***     QUADRANT NOT LOCATED FOR PT. NO. ' I5 ' , IN CELL ' 2I4)");

// The warning for particle ip, whose offsets from its node were not numbers: it
// was not moved by the flow.
void warn_no_quadrant(Model& m, const SetMove& s, int ip) {
    const int c = m.sw.old_cell[ip - 1];
    write_fixed(m.io.listing, fmt_quadrant_warning, {ip, s.IX1 + c % NMXMAX, s.IY1 + c / NMXMAX});
}

// The departure of particle ip as the first phase left it.
Departure departure_of(const Model& m, const SetMove& s, int ip) {
    const int c = m.sw.old_cell[ip - 1];
    const unsigned short f = m.sw.moved[ip - 1];
    Departure d;
    d.ip = ip;
    d.ii = c % NMXMAX + 1;
    d.jj = c / NMXMAX + 1;
    d.IX = s.IX1 + d.ii - 1;
    d.IY = s.IY1 + d.jj - 1;
    d.xn = m.pt.PART(1, ip, s.kp);
    d.yn = m.pt.PART(2, ip, s.kp);
    d.IXn = node_of(d.xn);
    d.IYn = node_of(d.yn);
    d.iin = d.IXn - s.IX1 + 1;
    d.jjn = d.IYn - s.IY1 + 1;
    d.resident = (f & RESIDENT) != 0;
    d.outside = (f & OUTSIDE) != 0;
    return d;
}

// The counting of particle ip, in particle order: the counts and sums of the
// cell it reached and what leaving its cell calls for (a replacement, a removal).
// TableFull when a replacement found the table full: the particle is counted in
// its new cell, and nothing of its departure is done.
inline CellChange count_particle(Model& m, SetPass& pass, const SetMove& s, int ip) {
    auto& sw = m.sw;
    const unsigned short f = sw.moved[ip - 1];
    if (!(f & MOVED)) return CellChange::Done;
    if (f & NO_QUADRANT) warn_no_quadrant(m, s, ip);
    if (f & COUNTED) {
        const int cn = sw.new_cell[ip - 1];
        const double* pc = s.PC + s.pitch * (ip - 1);
        for (int ic = 0; ic < s.nc; ++ic) s.SUMC[ic][cn] += pc[ic];
        s.NPCELL[cn] += 1;
    }
    // a departure that calls for neither a replacement nor a removal leaves
    // nothing to do
    if (!(f & LEFT_CELL)) return CellChange::Done;
    if (replacement_kind(f) == CellKind::Ordinary && !(f & (OUTSIDE | ARRIVAL)))
        return CellChange::Done;
    return handle_cell_change(m, pass, departure_of(m, s, ip));
}

// Second phase, in particle order, after the first phase of every particle.
// Returns the number of the particle that found the table full, or 0.
int count_particles(Model& m, SetPass& pass, const SetMove& s, int NOLD) {
    for (int ip = 1; ip <= NOLD; ++ip)
        if (count_particle(m, pass, s, ip) == CellChange::TableFull) return ip;
    return 0;
}

// Both phases in one pass on one thread: each batch is counted as soon as it is
// moved. The counting writes only the cells' sums and counts, the particles that
// were moved already and those beyond NOLD, none of which the move of a later
// particle reads; so the result is that of the two phases one after the other.
// When the table is found full, the particles after the one that found it are
// still moved, uncounted, as the first phase would have moved them. Returns the
// number of the particle that found the table full, or 0.
int move_and_count(Model& m, SetPass& pass, const SetMove& s, int NOLD) {
    int full_at = 0;
    int nforeign, nevents;
    in_batches(m, s, 1, NOLD, [&](const Batch& B) {
        move_batch<false>(m, s, B, 0, 1, nforeign, nevents);
        if (full_at != 0) return;
        for (int l = 0; l < B.n; ++l) {
            if (count_particle(m, pass, s, B.ip[l]) == CellChange::TableFull) {
                full_at = B.ip[l];
                break;
            }
        }
    });
    return full_at;
}

// The first phase on thread me: the pieces of its own block, then those of the
// other blocks that their threads have not yet taken.
int advance_pieces(Model& m, const SetMove& s, PassBlocks& b, int me) {
    int replacements = 0;
    int looked = 0, t = 0, n = 0;
    while (take_piece(b.taken, b.threads, b.pieces, me, looked, t, n)) {
        const int p = t * b.pieces + n;
        replacements += advance_particles(m, s, t, b.from[p], b.to[p], b.nforeign[p], b.nevents[p]);
    }
    return replacements;
}

// The second phase shared out by cells: each thread counts what reaches the cells
// of its columns, taking the particles in their order: those of the earlier
// blocks that concern its cells, then its own block, then those of the later
// blocks; so each cell's sums and counts are formed in particle order, as in one
// thread. The particle numbers of the replacements and the removals follow in one
// thread, in particle order.
void count_owned_particle(Model& m, const SetMove& s, int ip, int me) {
    auto& sw = m.sw;
    const int kp = s.kp;
    const unsigned short f = sw.moved[ip - 1];
    if (!(f & MOVED)) return;
    const unsigned short o = sw.owners[ip - 1];
    const bool new_here = (o & 0xff) == me, old_here = (o >> 8) == me;
    if (!new_here && !old_here) return;
    const int cn = sw.new_cell[ip - 1];
    if ((f & COUNTED) && new_here) {
        const double* pc = s.PC + s.pitch * (ip - 1);
        for (int ic = 0; ic < s.nc; ++ic) s.SUMC[ic][cn] += pc[ic];
        s.NPCELL[cn] += 1;
    }
    if (!(f & LEFT_CELL)) return;
    const CellKind kind = replacement_kind(f);
    const bool replaced_here = kind != CellKind::Ordinary && old_here;
    const bool arrival_here = (f & ARRIVAL) && new_here;
    if (!replaced_here && !arrival_here) return;
    const Departure d = departure_of(m, s, ip);
    if (replaced_here) count_replacement(m, kp, d, kind);
    if (arrival_here) sw.removed[ip - 1] = take_out_on_arrival(m, kp, d);
}

void count_owned_cells(Model& m, const SetMove& s, const PassBlocks& b, int me) {
    const auto& sw = m.sw;
    for (int t = 0; t < b.threads; ++t) {
        if (t == me) {
            // the concentrations of the particle 64 ahead are asked of memory (one
            // address a particle reaches every cache line of them), and the sums of
            // the cell that the particle 32 ahead reaches, once a cell
            for (int ip = b.first[t]; ip <= b.last[t]; ++ip) {
                __builtin_prefetch(s.PC + s.pitch * std::min(ip - 1 + 64, NPCAP - 1));
                const int ahead = ip + 32;
                if (ahead <= b.last[t] && sw.new_cell[ahead - 1] != sw.new_cell[ahead - 2])
                    fetch_cell_sums(s, sw.new_cell[ahead - 1]);
                count_owned_particle(m, s, ip, me);
            }
            continue;
        }
        for (int p = t * b.pieces; p < (t + 1) * b.pieces; ++p)
            for (int k = 0; k < b.nforeign[p]; ++k)
                count_owned_particle(m, s, sw.foreign[b.from[p] - 1 + k], me);
    }
}

void renumber_in_order(Model& m, const SetMove& s, const PassBlocks& b) {
    auto& pt = m.pt;
    auto& sw = m.sw;
    const int kp = s.kp;
    for (int p = 0; p < b.threads * b.pieces; ++p) {
        for (int k = 0; k < b.nevents[p]; ++k) {
            const int ip = sw.events[b.from[p] - 1 + k];
            const unsigned short f = sw.moved[ip - 1];
            if (f & NO_QUADRANT) warn_no_quadrant(m, s, ip);
            if (!(f & LEFT_CELL)) continue;
            const Departure d = departure_of(m, s, ip);
            const CellKind kind = replacement_kind(f);
            if (kind != CellKind::Ordinary) place_replacement(m, kp, d, kind, ++pt.NNOW(kp));
            if ((f & OUTSIDE) || ((f & ARRIVAL) && sw.removed[ip - 1])) remove_particle(m, kp, ip);
        }
    }
}

// Blocks of particles for the threads of a pass, and the columns each thread
// counts: those of the cells in which its block mostly lies (particles are
// generated column by column and mostly stay near their cell).
void share_out(const Model& m, SetMove& s, PassBlocks& b, int NOLD) {
    const auto& grid = m.grid;
    const int T = b.threads;
    const int per = (NOLD + T - 1) / T;
    const int columns = std::max(1, std::min(grid.NMX, NMXMAX));
    int start[MAX_PASS_THREADS];
    b.pieces = std::max(1, std::min(32, MAX_PIECES / T));
    for (int t = 0; t < T; ++t) {
        b.taken[t] = 0;
        b.first[t] = 1 + t * per;
        b.last[t] = std::min(NOLD, (t + 1) * per);
        const int size = (per + b.pieces - 1) / b.pieces;
        for (int k = 0; k < b.pieces; ++k) {
            b.from[t * b.pieces + k] = b.first[t] + k * size;
            b.to[t * b.pieces + k] = std::min(b.last[t], b.first[t] + (k + 1) * size - 1);
        }
        start[t] = 0;
        if (t == 0) continue;
        start[t] = start[t - 1];
        for (int ip = b.first[t]; ip <= b.last[t]; ++ip) {
            const double x = m.pt.PART(1, ip, s.kp);
            if (x == 0.0) continue;
            const int col = std::clamp(node_of(x) - grid.IX1, 0, columns - 1);
            start[t] = std::max(start[t - 1], col);
            break;
        }
    }
    int t = 0;
    for (int col = 0; col < NMXMAX; ++col) {
        while (t + 1 < T && col >= start[t + 1]) ++t;
        s.owner[col] = (unsigned char)t;
    }
}

// Fills vacated slots with the particles from the end of the table, so that the
// table does not grow by the replacements of a move.
void compact_table(Model& m, int kp, int NOLD) {
    auto& pt = m.pt;
    int& NNOW = pt.NNOW(kp);
    const int nc = set_solutes(m, kp);
    for (int n = 1; n <= NVACMAX && NNOW > NOLD; ++n) {
        const int s = pt.IVAC(n, kp);
        if (s <= 0) continue;
        pt.PART(1, s, kp) = pt.PART(1, NNOW, kp);
        pt.PART(2, s, kp) = pt.PART(2, NNOW, kp);
        for (int ic = 1; ic <= nc; ++ic) pt.PCONC(ic, s, kp) = pt.PCONC(ic, NNOW, kp);
        pt.ICODE(s, kp) = pt.ICODE(NNOW, kp);
        pt.PART(1, NNOW, kp) = 0.0;
        pt.PART(2, NNOW, kp) = 0.0;
        for (int ic = 1; ic <= nc; ++ic) pt.PCONC(ic, NNOW, kp) = 0.0;
        pt.ICODE(NNOW, kp) = 0;
        NNOW = NNOW - 1;
        pt.IVAC(n, kp) = 0;
    }
}

} // namespace

void move_set(Model& m, int kp) {
    // reads and writes the set's particle table and counts; regenerates the set
    // when its table is full
    auto& pt = m.pt;
    auto& set = m.set;
    auto& sg = m.sg;
    const auto& grid = m.grid;
    SetPass pass{kp};
    SetMove s = set_move(m, kp);
    PassBlocks blocks;
    int NOLD;
    for (;;) {
        NOLD = std::min(set.NPTM(kp), NPCAP);
        pt.NNOW(kp) = NOLD;
        // a large table is moved on every thread, each advancing a block of the
        // particles and counting the cells of a block of columns
        blocks.threads = std::clamp(threads_for(NOLD), 1, MAX_PASS_THREADS);
        const int threads = blocks.threads;
        // particles replaced during the pass get higher numbers and wait for the next move
        int full_at = 0;
        if (threads == 1) {
            full_at = move_and_count(m, pass, s, NOLD);
            if (full_at == 0) break;
        } else {
            share_out(m, s, blocks, NOLD);
            int replacements = 0;
            // one team for both phases: the counting starts when every block is moved
#pragma omp parallel num_threads(threads)
            {
#pragma omp for schedule(static) reduction(+ : replacements)
                for (int t = 0; t < threads; ++t) replacements += advance_pieces(m, s, blocks, t);
                // every replacement finds room: the counting can be shared out by cells
                if (table_has_room(m, NOLD, replacements)) {
#pragma omp for schedule(static)
                    for (int t = 0; t < threads; ++t) count_owned_cells(m, s, blocks, t);
                }
            }
            if (table_has_room(m, NOLD, replacements)) {
                renumber_in_order(m, s, blocks);
            } else {
                full_at = count_particles(m, pass, s, NOLD);
            }
            if (full_at == 0) break;
        }

        // no room for a replacement: regenerate the set from the present cell
        // concentrations and move it again
        write_fixed(m.io.listing, fmt_table_full, {m.run.IMOV, full_at, kp});
        set.REGEN(kp) = REGEN_TABLE_FULL;
        GENPT(m, kp);
        set.REGEN(kp) = REGEN_NONE;
        s.pitch = pt.PCONC.pitch(kp);
        const int NS1 = first_solute(m, kp);
        for (int ii = 1; ii <= grid.NMX; ++ii)
            for (int jj = 1; jj <= grid.NMY; ++jj) {
                for (int ks = NS1; ks < NS1 + set_solutes(m, kp); ++ks) sg.SUMC(ii, jj, ks) = 0.0;
                sg.NPCELL(ii, jj, kp) = 0;
            }
        // a second full table in this move skips the replacement instead
        pass.regenerated = true;
    }
    if (pt.NNOW(kp) > NOLD) compact_table(m, kp, NOLD);
    if (kp == 1) m.time.SUMTCH = m.time.SUMTCH + m.time.TIMV;
    set.NPTM(kp) = pt.NNOW(kp);
    write_fixed(m.io.listing, fmt_particle_count, {set.NPTM(kp), m.run.IMOV, kp});
}

void record_observations(Model& m) {
    // reads SUMTCH, CONC, BIOM; writes TOBS, COBS, BOBS
    auto& obs = m.obs;
    const auto& run = m.run;
    const auto& grid = m.grid;
    if (run.NUMOBS <= 0 || run.nsol < 1) return;
    int index;
    if (m.par.S > 0.0) {
        // transient flow: one record per time step, at its last move
        if (run.IMOV != run.NMOV) return;
        index = run.N % NOBSREC;
    } else {
        index = run.IMOV % NOBSREC;
    }
    if (index <= 0) index += NOBSREC;
    obs.TOBS(index) = m.time.SUMTCH;
    for (int k = 1; k <= std::min(run.NUMOBS, NOBSMAX); ++k) {
        const int ix = obs.IXOBS(k), iy = obs.IYOBS(k);
        if (ix < grid.IX1 || ix > grid.IX2 || iy < grid.IY1 || iy > grid.IY2) continue;
        const int ii = ix - grid.IX1 + 1, jj = iy - grid.IY1 + 1;
        for (int ks = 1; ks <= std::min(run.nsol, NSOLMAX); ++ks)
            obs.COBS(k, index, ks) = m.sg.CONC(ii, jj, ks);
        for (int p = 1; p <= std::min(run.npop, NPOPMAX); ++p)
            obs.BOBS(k, index, p) = m.sg.BIOM(ii, jj, p);
    }
}

} // namespace tarnix
