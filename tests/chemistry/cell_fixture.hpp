// A small aquifer set up directly in the model state for the cell-update and
// mass-balance tests: a primary grid of uniform cells, every cell active, one
// or more particle sets, and particles placed on the nodes and counted into
// their cells as the mover would have counted them during a move.
#pragma once

#include "state/model.hpp"

#include <memory>
#include <string>

namespace tarnix::test {

struct CellFixture {
    std::string listing; // outlives the model, whose listing flushes into it
    std::unique_ptr<Model> owner = make_model();
    Model& m = *owner;

    // nx by ny primary grid, 10 x 10 cells, THCK 1 everywhere; without a subgrid
    // when sub is false, else the subgrid is the interior (columns 2..nx-1, rows
    // 2..ny-1). One solute per set unless set_solutes is called.
    CellFixture(int nx, int ny, bool sub = false) {
        auto& g = m.grid;
        g.NX = nx;
        g.NY = ny;
        g.XDEL = g.YDEL = 10.0;
        g.AREA = 100.0;
        g.RDX = g.RDY = 0.1;
        g.RDXY = 0.01;
        if (sub) {
            g.ISUBG = 1;
            g.IX1 = 2;
            g.IY1 = 2;
            g.IX2 = nx - 1;
            g.IY2 = ny - 1;
            g.NMX = nx - 2;
            g.NMY = ny - 2;
        } else {
            g.IX1 = g.IY1 = 1;
            g.IX2 = nx - 1;
            g.IY2 = ny - 1;
            g.NMX = nx;
            g.NMY = ny;
        }
        for (int i = 1; i <= nx; ++i)
            for (int j = 1; j <= ny; ++j) m.pg.THCK(i, j) = 1.0;
        m.par.POROS = 0.25;
        m.par.RPOR = 4.0;
        m.time.TIMV = 1.0;
        m.run.IMOV = 1;
        m.run.NMOV = 1;
        m.run.NZCRIT = 5;
        set_solutes({1});
        m.io.listing.capture(&listing, "tarnix.out");
    }

    // Particle sets and the number of solutes each carries.
    void set_solutes(std::initializer_list<int> per_set) {
        m.run.npset = 0;
        m.run.nsol = 0;
        for (int n : per_set) {
            const int kp = ++m.run.npset;
            m.set.nconc(kp) = n;
            m.set.RF(kp) = 1.0;
            m.set.RFZERO(kp) = 1.0;
            m.set.RF2MIN(kp) = 1.0;
            m.run.nsol += n;
        }
    }

    // Subgrid cell (ii, jj) holds c before the move (CONC and so COLD).
    void old_conc(int ii, int jj, int ks, double c) { m.sg.CONC(ii, jj, ks) = c; }

    // A particle of set kp at the node of subgrid cell (ii, jj), carrying the
    // concentrations c (one per solute of the set), counted into the cell.
    int particle(int kp, int ii, int jj, std::initializer_list<double> c) {
        auto& pt = m.pt;
        const int p = ++m.set.NPTM(kp);
        pt.PART(1, p, kp) = m.grid.IX1 + ii - 1;
        pt.PART(2, p, kp) = m.grid.IY1 + jj - 1;
        int ic = 0;
        int ks = 1;
        for (int k = 1; k < kp; ++k) ks += m.set.nconc(k);
        for (double v : c) {
            ++ic;
            pt.PCONC(ic, p, kp) = v;
            m.sg.SUMC(ii, jj, ks + ic - 1) += v;
        }
        ++m.sg.NPCELL(ii, jj, kp);
        return p;
    }

    // One particle per subgrid cell of set kp carrying the cell's old value of
    // every solute, so that the cell keeps its value unless it is changed.
    void fill_steady(int kp) {
        const int ks = [&] {
            int s = 1;
            for (int k = 1; k < kp; ++k) s += m.set.nconc(k);
            return s;
        }();
        for (int ii = 1; ii <= m.grid.NMX; ++ii)
            for (int jj = 1; jj <= m.grid.NMY; ++jj) {
                const int p = ++m.set.NPTM(kp);
                m.pt.PART(1, p, kp) = m.grid.IX1 + ii - 1;
                m.pt.PART(2, p, kp) = m.grid.IY1 + jj - 1;
                for (int ic = 1; ic <= m.set.nconc(kp); ++ic) {
                    const double c = m.sg.CONC(ii, jj, ks + ic - 1);
                    m.pt.PCONC(ic, p, kp) = c;
                    m.sg.SUMC(ii, jj, ks + ic - 1) += c;
                }
                ++m.sg.NPCELL(ii, jj, kp);
            }
    }

    double pconc(int ic, int p, int kp = 1) const { return m.pt.PCONC(ic, p, kp); }
    std::string flushed_listing() {
        m.io.listing.flush();
        return listing;
    }
};

} // namespace tarnix::test
