/*
 * Builds a model state in memory for the particle tests and adjusts it afterwards. The whole-grid
 * defaults come first, and a subgrid has to be set before concentrations are filled, since the
 * fill runs over NMX by NMY.
 */
#include "transport/transport_fixture.hpp"

namespace tarnix::test {

std::unique_ptr<Tracker> make_tracker(int NX, int NY, int NPTPND, double thck) {
    auto t = std::make_unique<Tracker>();
    Model& m = t->m();
    m.io.listing.capture(&t->listing, "tarnix.out");
    m.io.profile.capture(&t->profile, "bioprof.out");
    auto& g = m.grid;
    g.NX = NX;
    g.NY = NY;
    g.XDEL = g.YDEL = 1.0;
    g.AREA = 1.0;
    g.RDX = g.RDY = g.RDXY = 1.0;
    g.NMX = NX;
    g.NMY = NY;
    g.IX1 = g.IY1 = 1;
    g.IX2 = NX - 1;
    g.IY2 = NY - 1;
    g.ISUBG = 0;
    for (int i = 2; i < NX; ++i)
        for (int j = 2; j < NY; ++j) m.pg.THCK(i, j) = thck;
    auto& run = m.run;
    run.npset = 1;
    run.nsol = 1;
    run.NPTPND = NPTPND;
    run.NPMAX = NPCAP;
    run.NZCRIT = 1000000; // void cells never ask for a regeneration here
    run.KPER = 1;
    run.N = 1;
    run.NMOV = 1;
    m.set.nconc(1) = 1;
    // Every set gets 1, not just the one in use, so a test may raise npset afterwards.
    for (int kp = 1; kp <= NPSETMAX; ++kp) {
        m.set.RF(kp) = 1.0;
        m.set.RF2MIN(kp) = 1.0;
    }
    m.time.TIMV = 1.0;
    m.time.TIM(1) = 1.0;
    m.time.SUMT = 1.0;
    return t;
}

void set_subgrid(Model& m, int IX1, int IY1, int IX2, int IY2) {
    auto& g = m.grid;
    g.ISUBG = 1;
    g.IX1 = IX1;
    g.IY1 = IY1;
    g.IX2 = IX2;
    g.IY2 = IY2;
    // Both ends count: columns 3 to 12 give NMX = 10.
    g.NMX = IX2 - IX1 + 1;
    g.NMY = IY2 - IY1 + 1;
}

void set_uniform_flow(Model& m, double qx, double qy) {
    for (int i = 1; i <= m.grid.NX; ++i)
        for (int j = 1; j <= m.grid.NY; ++j) {
            // Node and face values agree because the mean of two equal faces is that same value.
            m.pg.QFX(i, j) = m.pg.VX(i, j) = qx;
            m.pg.QFY(i, j) = m.pg.VY(i, j) = qy;
        }
}

void fill_conc(Model& m, int ks, double c) {
    // Indices count from the subgrid's corner: with IX1 = 3, ii = 1 is grid column 3.
    for (int ii = 1; ii <= m.grid.NMX; ++ii)
        for (int jj = 1; jj <= m.grid.NMY; ++jj) m.sg.CONC(ii, jj, ks) = c;
}

void put_particle(Model& m, int kp, int ip, double x, double y, bool resident, int code, double c) {
    m.pt.PART(1, ip, kp) = x;
    // The sign of y carries the resident flag, so readers of the position take its absolute value.
    m.pt.PART(2, ip, kp) = resident ? -y : y;
    m.pt.ICODE(ip, kp) = code;
    for (int ic = 1; ic <= m.set.nconc(kp); ++ic) m.pt.PCONC(ic, ip, kp) = c;
    // Placing number 5 and then 2 leaves NPTM at 5.
    if (m.set.NPTM(kp) < ip) m.set.NPTM(kp) = ip;
}

int count_particles(const Model& m, int kp) {
    int n = 0;
    for (int ip = 1; ip <= m.set.NPTM(kp); ++ip)
        if (m.pt.PART(1, ip, kp) != 0.0) ++n;
    return n;
}

} // namespace tarnix::test
