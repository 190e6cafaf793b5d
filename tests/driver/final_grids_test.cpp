// Final grid files: rows of eight values in 1P E12.4, -999.0 outside the aquifer.
#include "driver/final_grids.hpp"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

// Holds the text of each output unit. capture() is given the addresses of these strings, so the
// object must stay in place while the model writes.
struct Captured {
    std::string head, con[NSOLMAX], pop[NPOPMAX];
};

// Units beyond nsol and npop are captured as well, which lets a test check that an unused one
// stays empty.
void capture_all(Model& m, Captured& c) {
    m.io.head.capture(&c.head, "biohead.out");
    for (int k = 0; k < NSOLMAX; ++k) m.io.con[k].capture(&c.con[k], "biocon.out");
    for (int k = 0; k < NPOPMAX; ++k) m.io.pop[k].capture(&c.pop[k], "biopop.out");
}

// The captured strings are complete only after this, so it has to run between writing and
// comparing.
void flush(Model& m) {
    m.io.head.flush();
    for (auto& f : m.io.con) f.flush();
    for (auto& f : m.io.pop) f.flush();
}

TEST(FinalGrids, RowsMarkersAndFileSet) {
    auto m = make_model();
    auto& g = m->grid;
    g.NX = 10;
    g.NY = 2;
    g.NMX = 10;
    g.NMY = 2;
    // With the subgrid starting at (1,1) and as large as the primary grid, cell (i,j) is the same
    // in both, and one loop can fill heads and concentrations.
    g.IX1 = g.IY1 = 1;
    m->run.nsol = 2;
    m->run.npop = 0;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 10; ++i) {
            m->pg.THCK(i, j) = 1.0;
            m->pg.HEAD(i, j) = 12.5;
            m->sg.CONC(i, j, 1) = 0.5;
            m->sg.CONC(i, j, 2) = 2.0;
        }
    m->pg.THCK(2, 1) = 0.0;    // outside the aquifer, whatever its head and concentration
    m->pg.THCK(3, 1) = 1e-300; // a tiny thickness is still inside
    m->pg.HEAD(3, 1) = -1.0;
    Captured c;
    capture_all(*m, c);
    write_final_grids(*m);
    flush(*m);
    const std::string v = "  1.2500E+01";
    // Ten columns wrap after eight values, so each grid row takes a line of eight and a line of
    // two.
    std::string row1 =
        v + " -9.9900E+02" + " -1.0000E+00" + v + v + v + v + v + "\n" + v + v + "\n";
    std::string row2;
    for (int k = 0; k < 8; ++k) row2 += v;
    row2 += "\n" + v + v + "\n";
    EXPECT_EQ(c.head, row1 + row2);
    std::string half = "  5.0000E-01";
    std::string c1 = " ks=           1\n" + half + " -9.9900E+02";
    for (int k = 0; k < 6; ++k) c1 += half;
    c1 += "\n" + half + half + "\n";
    for (int k = 0; k < 8; ++k) c1 += half;
    c1 += "\n" + half + half + "\n";
    EXPECT_EQ(c.con[0], c1);
    // The label line is 4 characters, a number 12 wide and the newline, 17 in all.
    EXPECT_EQ(c.con[1].substr(0, 17), " ks=           2\n");
    EXPECT_TRUE(c.pop[0].empty());
    EXPECT_EQ(m->sg.CONC(2, 1, 2), -999.0); // the marker is set in the arrays themselves
}

TEST(FinalGrids, SubgridCellsUseTheThicknessOfTheirPrimaryCell) {
    auto m = make_model();
    auto& g = m->grid;
    g.NX = 6;
    g.NY = 5;
    g.IX1 = 3;
    g.IY1 = 2;
    g.NMX = 2;
    g.NMY = 1;
    m->run.nsol = 1;
    m->run.npop = 1;
    // Subgrid cell (1,1) lies on primary cell (IX1, IY1) = (3,2), the one given a thickness; cell
    // (2,1) falls on (4,2).
    m->pg.THCK(3, 2) = 1.0;
    m->sg.BIOM(1, 1, 1) = 0.25;
    m->sg.BIOM(2, 1, 1) = 0.25; // primary cell (4,2) is inactive
    Captured c;
    capture_all(*m, c);
    write_final_grids(*m);
    flush(*m);
    EXPECT_EQ(c.pop[0], " kb=           1\n  2.5000E-01 -9.9900E+02\n");
    // No concentration was set, so the active cell prints zero while the inactive one still gets
    // the marker.
    EXPECT_EQ(c.con[0], " ks=           1\n  0.0000E+00 -9.9900E+02\n");
}

} // namespace
} // namespace tarnix
