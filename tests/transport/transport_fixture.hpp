// Small model states for the particle tests, set up directly (grid, effective
// volume, flow field in flux form, particle sets) without reading a deck.
#pragma once

#include "state/model.hpp"

#include <memory>
#include <string>

namespace tarnix::test {

struct Tracker {
    std::string listing; // declared first: outlives the model, which flushes into it
    std::string profile;
    std::unique_ptr<Model> model = make_model();
    Model& m() { return *model; }
    std::string text() {
        model->io.listing.flush();
        return listing;
    }
};

// An NX x NY grid of unit cells with THCK = thck inside the border ring and 0 on
// it, no subgrid record, one particle set with one solute, NPTPND particles per
// node, room for 95000 particles, one move of one second per step, and no
// regeneration for void cells.
std::unique_ptr<Tracker> make_tracker(int NX, int NY, int NPTPND, double thck = 1.0);

// An explicit transport subgrid of columns IX1..IX2 and rows IY1..IY2.
void set_subgrid(Model& m, int IX1, int IY1, int IX2, int IY2);

// The same flow per unit width (qx, qy) at every node and face of the grid, in
// the flux form the mover reads.
void set_uniform_flow(Model& m, double qx, double qy);

// Face flows and flux-form node values from a head field H(i,j) with unit
// conductance between active nodes, as the velocity pass forms them.
template <class F> void set_flow_from_heads(Model& m, F H) {
    auto& pg = m.pg;
    const int NX = m.grid.NX, NY = m.grid.NY;
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            const bool a = pg.THCK(i, j) != 0.0;
            pg.QFX(i, j) = (a && i < NX && pg.THCK(i + 1, j) != 0.0) ? H(i, j) - H(i + 1, j) : 0.0;
            pg.QFY(i, j) = (a && j < NY && pg.THCK(i, j + 1) != 0.0) ? H(i, j) - H(i, j + 1) : 0.0;
        }
    for (int i = 1; i <= NX; ++i)
        for (int j = 1; j <= NY; ++j) {
            pg.VX(i, j) = (pg.QFX(i, j) + (i > 1 ? pg.QFX(i - 1, j) : 0.0)) * 0.5;
            pg.VY(i, j) = (pg.QFY(i, j) + (j > 1 ? pg.QFY(i, j - 1) : 0.0)) * 0.5;
        }
}

// Sets the concentration of solute ks in every subgrid cell.
void fill_conc(Model& m, int ks, double c);

// Places one particle of set kp as number ip (and NPTM = ip when beyond it).
void put_particle(Model& m, int kp, int ip, double x, double y, bool resident, int code = 5,
                  double c = 1.0);

// Number of particles of set kp in use (slots with x not 0) among 1..NPTM.
int count_particles(const Model& m, int kp);

} // namespace tarnix::test
