// The geometry of a run taken from its deck with the simulator's deck reader:
// grid, subgrid, active cells, wells of every pumping period and observation
// wells, and the final time as the driver's time steps reach it. Then the two
// programs' work on a whole run folder.
#include "plot/fixtures.hpp"
#include "plot/pictures.hpp"
#include "plot/run_geometry.hpp"
#include "plot/vtk_image.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"
#include "support/deck_builder.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

// 8 x 6 nodes of 100 x 50 L, subgrid columns 2..6 and rows 2..5, two observation
// wells, a pumping and an injection well in period 1; period 2 shuts them and
// opens one well at (4,4). Transient flow with steps of 1, 2 and 4 days: each
// period ends after NTIM = 3 steps, long before its year is over.
Deck two_period_deck() {
    Deck d;
    d.title = "Two periods & a subgrid";
    d.NX = 8;
    d.NY = 6;
    d.NTIM = 3;
    d.NPMP = 2;
    d.subgrid = true;
    d.sub = {2, 2, 6, 5};
    d.XDEL = 100;
    d.YDEL = 50;
    d.S = 0.001;
    d.TINIT = 86400;
    d.TIMX = 2;
    d.obs = {{3, 3}, {7, 4}};
    d.wells = {{5, 3, 0.5, {0.0}}, {2, 4, -0.1, {5.0}}};
    // flag, redefinition record (10I5 3G5.0) with NREC = 1, then the well (2I5 (10G10.2))
    d.later = "1\n" + int_field(3, 5) + int_field(0, 5) + int_field(10, 5) + int_field(100, 5) +
              int_field(1, 5) + std::string(25, ' ') + fixed_field(1, 5, 0) + fixed_field(2, 5, 0) +
              fixed_field(86400, 5, 0) + "\n" + int_field(4, 5) + int_field(4, 5) +
              fixed_field(0.25, 10, 2) + fixed_field(0, 10, 2) + "\n";
    return d;
}

TEST(RunGeometry, FromTheDeckWithEveryPeriod) {
    TempDir dir;
    dir.write("input.dat", two_period_deck().text());
    plot::RunGeometry g = plot::read_run_geometry(dir.path());
    EXPECT_EQ(g.title, "Two periods & a subgrid");
    EXPECT_EQ(g.NX, 8);
    EXPECT_EQ(g.NY, 6);
    EXPECT_EQ(g.XDEL, 100);
    EXPECT_EQ(g.YDEL, 50);
    EXPECT_EQ(g.IX1, 2);
    EXPECT_EQ(g.IY1, 2);
    EXPECT_EQ(g.NMX, 5);
    EXPECT_EQ(g.NMY, 4);
    EXPECT_EQ(g.nsol, 1);
    EXPECT_EQ(g.npop, 0);
    // a constant transmissivity leaves the outer ring outside the aquifer
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(g.is_active(i, j), i > 1 && i < 8 && j > 1 && j < 6) << i << "," << j;
    ASSERT_EQ(g.wells.size(), 3u);
    EXPECT_EQ(g.wells[0].i, 5); // (5,3), shut in period 2
    EXPECT_EQ(g.wells[0].final_rate, 0.0);
    EXPECT_EQ(g.wells[0].last_nonzero, 0.5);
    EXPECT_EQ(g.wells[1].i, 2); // (2,4) injection, shut
    EXPECT_EQ(g.wells[1].final_rate, 0.0);
    EXPECT_EQ(g.wells[2].i, 4); // (4,4), the well of period 2
    EXPECT_EQ(g.wells[2].final_rate, 0.25);
    ASSERT_EQ(g.obs.size(), 2u);
    EXPECT_EQ(g.obs[1].i, 7);
    EXPECT_EQ(g.obs[1].j, 4);
    // 1 + 2 + 4 days in each period; the second starts from its nominal start but
    // still takes only its three steps
    EXPECT_EQ(g.final_time, 14 * 86400.0);
}

const Layout fmt_row("(1P 8E12.4)");
const Layout fmt_obs_header("('0' 'OBS.WELL NO.    X    Y' / / 4X I3 7X I4 1X I4 / / 2X 'N' 2X "
                            "'TIME (DAYS)' 2X 'Solute Conc. (mg/L) C1 to Cnsol,' '  Biomass "
                            "Conc. (mg/L) X1 to Xnpop')");

// Result files of the deck above, with the marker outside the aquifer.
void write_results(const TempDir& dir, const plot::RunGeometry& g) {
    auto grid = [&](const std::string& name, const char* tag, int i0, int j0, int nx, int ny) {
        std::string text;
        TextOut f;
        f.capture(&text, name);
        if (tag) write_free(f, {tag, 1});
        std::vector<double> row(std::size_t(nx), 0.0);
        for (int jj = 1; jj <= ny; ++jj) {
            for (int ii = 1; ii <= nx; ++ii)
                row[std::size_t(ii - 1)] =
                    g.is_active(i0 + ii - 1, j0 + jj - 1) ? 10.0 * ii + jj : -999.0;
            write_fixed(f, fmt_row, {Out::reals(row.data(), nx)});
        }
        f.flush();
        dir.write(name, text);
    };
    grid("biohead.out", nullptr, 1, 1, g.NX, g.NY);
    grid("biocon1.out", "ks=", g.IX1, g.IY1, g.NMX, g.NMY);
    for (const auto& o : g.obs) {
        std::string text;
        TextOut f;
        std::string name = "bioobs" + std::to_string(o.number) + ".out";
        f.capture(&text, name);
        write_fixed(f, fmt_obs_header, {o.number, o.i, o.j});
        f.flush();
        dir.write(name, text + "  1    1.000 0.100E+01\n  2    3.000 0.200E+01\n");
    }
}

TEST(RunGeometry, PicturesAndVtkOfARunFolder) {
    TempDir dir;
    dir.write("input.dat", two_period_deck().text());
    write_results(dir, plot::read_run_geometry(dir.path()));
    std::string index = plot::write_pictures(dir.path(), dir.file("pictures"));
    EXPECT_EQ(index, dir.file("pictures/index.html"));
    for (const char* f : {"heads.svg", "solute-1.svg", "well-1.svg", "well-2.svg"})
        parse_or_fail(dir.read(std::string("pictures/") + f));
    std::string html = dir.read("pictures/index.html");
    parse_or_fail(html);
    EXPECT_NE(html.find("Two periods &amp; a subgrid"), std::string::npos);
    EXPECT_NE(html.find("14 days"), std::string::npos);
    auto vti = plot::write_vtk_files(dir.path(), dir.file("vtk"));
    EXPECT_EQ(vti,
              (std::vector<std::string>{dir.file("vtk/heads.vti"), dir.file("vtk/transport.vti")}));
    parse_or_fail(dir.read("vtk/transport.vti"));

    // an observation-well file of another deck is refused
    dir.write("bioobs2.out", dir.read("bioobs1.out"));
    try {
        plot::write_pictures(dir.path(), dir.file("pictures"));
        ADD_FAILURE() << "no error";
    } catch (const Stop& s) {
        EXPECT_EQ(s.status, Status::Input);
        EXPECT_NE(std::string(s.what()).find("bioobs2.out"), std::string::npos) << s.what();
    }
}

TEST(RunGeometry, MissingDeck) {
    TempDir dir;
    try {
        plot::read_run_geometry(dir.path());
        ADD_FAILURE() << "no error";
    } catch (const Stop& s) {
        EXPECT_EQ(s.status, Status::Input);
        EXPECT_NE(std::string(s.what()).find("input.dat"), std::string::npos) << s.what();
    }
}

} // namespace
} // namespace tarnix::test
