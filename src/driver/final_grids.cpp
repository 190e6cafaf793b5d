// Final grid files: the heads of the primary grid, the concentration of each
// solute and the microbial mass of each population over the transport subgrid,
// as plain grids without a header, -999.0 marking cells outside the aquifer.
#include "driver/final_grids.hpp"

#include "records/layout.hpp"
#include "state/parallel.hpp"

namespace tarnix {

namespace {

const Layout fmt_grid_row("(1P 8E12.4)");
constexpr double outside = -999.0;

// Marks the inactive cells of one subgrid plane and writes it row by row (the
// rows formatted on several threads).
template <class Plane>
void write_subgrid_plane(Model& m, TextOut& f, const char* tag, int k, Plane& a) {
    const auto& g = m.grid;
    write_free(f, {tag, k});
    for (int jj = 1; jj <= g.NMY; ++jj) {
        int j = g.IY1 + jj - 1;
        for (int ii = 1; ii <= g.NMX; ++ii)
            if (m.pg.THCK(g.IX1 + ii - 1, j) == 0.0) a(ii, jj, k) = outside;
    }
    write_real_rows(f, fmt_grid_row, g.NMY, g.NMX, threads_for(long(g.NMX) * g.NMY),
                    [&](int r) { return &a(1, r + 1, k); });
}

} // namespace

void write_final_grids(Model& m) {
    const auto& g = m.grid;
    auto& pg = m.pg;
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i)
            if (pg.THCK(i, j) == 0.0) pg.HEAD(i, j) = outside;
    write_real_rows(m.io.head, fmt_grid_row, g.NY, g.NX, threads_for(long(g.NX) * g.NY),
                    [&](int r) { return &pg.HEAD(1, r + 1); });
    for (int ks = 1; ks <= m.run.nsol && ks <= NSOLMAX; ++ks)
        write_subgrid_plane(m, m.io.con[ks - 1], "ks=", ks, m.sg.CONC);
    for (int p = 1; p <= m.run.npop && p <= NPOPMAX; ++p)
        write_subgrid_plane(m, m.io.pop[p - 1], "kb=", p, m.sg.BIOM);
}

} // namespace tarnix
