/*
 * Builds one small synthetic model run for the plot tests, in memory as a run geometry and on disk
 * as head, concentration, biomass and observation-well text files. The closed-form field functions
 * fill the files and are visible to the tests too, so a value read back can be compared with its
 * formula. The geometry, the field functions and the files share one activity mask and must be
 * changed together.
 */
#include "plot/fixtures.hpp"

#include "records/layout.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tarnix::test {

namespace {

// Active nodes are columns 2 to 6 and rows 2 to 5 with a hole at (4,3), so the border of the 7 x 6
// grid is inactive and one inactive node lies inside.
bool active_node(int i, int j) {
    return i >= 2 && i <= 6 && j >= 2 && j <= 5 && !(i == 4 && j == 3);
}

const Layout fmt_row("(1P 8E12.4)");
const Layout fmt_obs_header("('0' 'OBS.WELL NO.    X    Y' / / 4X I3 7X I4 1X I4 / / 2X 'N' 2X "
                            "'TIME (DAYS)' 2X 'Solute Conc. (mg/L) C1 to Cnsol,' '  Biomass "
                            "Conc. (mg/L) X1 to Xnpop')");
const Layout fmt_obs_record("(I3 F9.3 25E10.3)");

void write_grid(const TempDir& dir, const std::string& name, const char* tag, int k, int nx, int ny,
                double (*value)(int, int, int)) {
    std::string text;
    TextOut f;
    f.capture(&text, name);
    // A null tag leaves out the heading line, as for the heads, and k then only reaches the value
    // function.
    if (tag) write_free(f, {tag, k});
    std::vector<double> row(std::size_t(nx), 0.0);
    for (int j = 1; j <= ny; ++j) {
        for (int i = 1; i <= nx; ++i) row[std::size_t(i - 1)] = value(k, i, j);
        write_fixed(f, fmt_row, {Out::reals(row.data(), nx)});
    }
    // The captured text is flushed before it is copied to disk.
    f.flush();
    dir.write(name, text);
}

} // namespace

plot::RunGeometry small_geometry() {
    plot::RunGeometry g;
    g.title = "Small plume <test> & friends";
    g.NX = 7;
    g.NY = 6;
    g.XDEL = 100;
    g.YDEL = 50;
    g.IX1 = 2;
    g.IY1 = 2;
    g.NMX = 4;
    g.NMY = 4;
    g.active.assign(std::size_t(g.NX * g.NY), 0);
    // Column index runs fastest: node (4,3) is entry 3 + 2 * 7 = 17.
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i)
            g.active[std::size_t((i - 1) + (j - 1) * g.NX)] = active_node(i, j);
    g.wells = {{6, 2, 0.25, 0.25}, {5, 3, 0.5, 0.5}, {2, 4, -0.125, -0.125}, {3, 5, 0.0, 0.75}};
    g.obs = {{1, 3, 3}, {2, 6, 4}};
    g.nsol = 2;
    g.npop = 1;
    g.names = plot::default_names(g.nsol, g.npop);
    g.NPMP = 2;
    g.final_time = 2 * 31557600.0;
    return g;
}

double head_at(int i, int j) {
    if (!active_node(i, j)) return -999.0;
    return 100.0 - 1.5 * i - 0.25 * j * j; // falls towards the right and the bottom
}

double conc_at(int ks, int ii, int jj) {
    // ii and jj count from 1 within the subgrid, which starts at node (2,2), hence the shift by
    // one: (3,2) here is the hole at (4,3).
    if (!active_node(ii + 1, jj + 1)) return -999.0;
    return ks == 1 ? 10.0 * ii + jj : 0.001 * ii * jj;
}

double biomass_at(int p, int ii, int jj) {
    if (!active_node(ii + 1, jj + 1)) return -999.0;
    return 0.5 + 0.125 * p * (ii + jj);
}

void write_small_results(const TempDir& dir) {
    write_grid(dir, "biohead.out", nullptr, 0, 7, 6,
               [](int, int i, int j) { return head_at(i, j); });
    write_grid(dir, "biocon1.out", "ks=", 1, 4, 4, conc_at);
    write_grid(dir, "biocon2.out", "ks=", 2, 4, 4, conc_at);
    write_grid(dir, "biopop1.out", "kb=", 1, 4, 4, biomass_at);
    // Well 2 at column 6 is active but beyond the subgrid's last column, 2 + 4 - 1 = 5, so its
    // records are all zeros.
    const int wells[2][3] = {{1, 3, 3}, {2, 6, 4}};
    for (const auto& w : wells) {
        std::string text;
        TextOut f;
        std::string name = "bioobs" + std::to_string(w[0]) + ".out";
        f.capture(&text, name);
        write_fixed(f, fmt_obs_header, {w[0], w[1], w[2]});
        // two blocks as a transient run writes them: numbers restart in the second
        for (int n = 1; n <= 7; ++n) {
            // Record 5 is numbered 1 again while its time goes on rising, from 584 to 912.5 days.
            int r = n <= 4 ? n : n - 4;
            double days = 36.5 * n * n;
            double v[3] = {w[0] == 1 ? 2.0 * n : 0.0, w[0] == 1 ? 0.01 * n * n : 0.0,
                           w[0] == 1 ? 0.5 + 0.1 * n : 0.0};
            write_fixed(f, fmt_obs_record, {r, days, Out::reals(v, 3)});
        }
        f.flush();
        dir.write(name, text);
    }
}

XmlElement parse_or_fail(const std::string& doc) {
    XmlElement root;
    std::string err;
    // A failed parse marks the test as failed but does not stop it; the caller still gets root.
    EXPECT_TRUE(parse_xml(doc, root, &err)) << err;
    return root;
}

double number(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Empty text or trailing characters give NaN, which fails any near-comparison, where strtod
    // alone would return 0 or the leading number.
    if (s.empty() || end != s.c_str() + s.size()) return std::nan("");
    return v;
}

} // namespace tarnix::test
