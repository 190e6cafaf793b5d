// A small confined aquifer set up directly in the model state, as the deck reader
// and the flow solver would leave it: an inactive outer ring, uniform
// transmissivity and effective thickness inside, and heads falling linearly in x
// and y (a uniform flow field). Tests change single cells afterwards.
#pragma once

#include "state/model.hpp"

#include <memory>
#include <string>

namespace tarnix::test {

// The grid, uniform head gradient and transport settings of an Aquifer.
struct UniformFieldSpec {
    int NX = 7, NY = 6;
    double XDEL = 10, YDEL = 5;
    double T = 1.25;   // transmissivity (L^2/s)
    double b = 0.25;   // effective aquifer volume per unit area THCK (L)
    double gx = 0.1;   // head drop per unit length in x
    double gy = 0;     // head drop per unit length in y
    double TIM = 1000; // length of the time step (s)
    double CELDIS = 0.5;
    double BETA = 0;
    double DLTRAT = 0;
};

// Face conductances between two active interior nodes only, so the ring carries
// no flow; no subgrid (the whole grid, IX2 = NX-1, IY2 = NY-1); steady flow in the
// first step of the first period; one mobile particle set without retardation.
class Aquifer {
  public:
    explicit Aquifer(const UniformFieldSpec& s);
    Aquifer(const Aquifer&) = delete;
    Aquifer& operator=(const Aquifer&) = delete;
    Model& m() { return *model_; }
    // Everything written to the listing so far.
    const std::string& listing() {
        model_->io.listing.flush();
        return listing_;
    }

  private:
    std::string listing_; // outlives the model, whose listing flushes into it at the end
    std::unique_ptr<Model> model_;
};

inline Aquifer::Aquifer(const UniformFieldSpec& s) : model_(make_model()) {
    Model& m = *model_;
    auto& g = m.grid;
    g.NX = s.NX;
    g.NY = s.NY;
    g.XDEL = s.XDEL;
    g.YDEL = s.YDEL;
    g.AREA = s.XDEL * s.YDEL;
    g.RDX = 1 / s.XDEL;
    g.RDY = 1 / s.YDEL;
    g.RDXY = 1 / g.AREA;
    g.NMX = s.NX;
    g.NMY = s.NY;
    g.IX1 = g.IY1 = 1;
    g.IX2 = s.NX - 1;
    g.IY2 = s.NY - 1;

    auto interior = [&](int i, int j) {
        return i >= 2 && i <= s.NX - 1 && j >= 2 && j <= s.NY - 1;
    };
    auto& pg = m.pg;
    for (int j = 1; j <= s.NY; ++j) {
        for (int i = 1; i <= s.NX; ++i) {
            // the drop per cell first, so that round gradients give exact heads
            pg.HEAD(i, j) = 100 - (s.gx * s.XDEL) * (i - 1) - (s.gy * s.YDEL) * (j - 1);
            pg.WT(i, j) = pg.HEAD(i, j);
            if (!interior(i, j)) continue;
            pg.THCK(i, j) = s.b;
            if (interior(i + 1, j)) pg.TMRX(i, j, 1) = s.T / s.XDEL;
            if (interior(i, j + 1)) pg.TMRX(i, j, 2) = s.T / s.YDEL;
        }
    }

    m.run.N = 1;
    m.run.KPER = 1;
    m.run.NTIM = 10;
    m.run.npset = 1;
    m.time.TIM(1) = s.TIM;
    m.par.S = 0;
    m.par.CELDIS = s.CELDIS;
    m.par.BETA = s.BETA;
    m.par.DLTRAT = s.DLTRAT;
    m.set.RF(1) = 1;
    m.set.RF2MIN(1) = 1;
    m.io.listing.capture(&listing_, "tarnix.out");
}

// Flow per unit width across a face of the uniform field: gradient times T.
inline double face_flow_x(const UniformFieldSpec& s) {
    return s.gx * s.T;
}
inline double face_flow_y(const UniformFieldSpec& s) {
    return s.gy * s.T;
}

} // namespace tarnix::test
