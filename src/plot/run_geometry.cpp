// The grid, wells and times of a run, from its input deck.
#include "plot/run_geometry.hpp"

#include "driver/deck_reader.hpp"
#include "driver/driver.hpp"

#include <algorithm>

namespace tarnix::plot {

namespace {

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Adds the wells in force now to the marks: the rate of the newest period replaces
// the former one, a node pumped before but not now keeps its mark with rate 0.
void note_wells(const Model& m, RunGeometry& g) {
    for (auto& w : g.wells) w.final_rate = 0;
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i) {
            double q = m.pg.REC(i, j);
            if (q == 0) continue;
            auto it = std::find_if(g.wells.begin(), g.wells.end(),
                                   [&](const WellMark& w) { return w.i == i && w.j == j; });
            if (it == g.wells.end()) {
                g.wells.push_back({i, j, q, q});
            } else {
                it->final_rate = q;
                it->last_nonzero = q;
            }
        }
    std::sort(g.wells.begin(), g.wells.end(), [](const WellMark& a, const WellMark& b) {
        return a.j != b.j ? a.j < b.j : a.i < b.i;
    });
}

// The replay of the periods hands every new period's wells to this geometry.
RunGeometry* replay_target = nullptr;

void read_period(Model& m) {
    RDDECK(m);
    if (replay_target) note_wells(m, *replay_target);
}
void no_set(Model&, int) {}
void no_check(const Model&) {}
void nothing(Model&) {}

} // namespace

RunGeometry geometry_from_model(const Model& m) {
    const auto& grid = m.grid;
    RunGeometry g;
    std::string t(m.par.TITLE, sizeof m.par.TITLE);
    t.erase(std::find(t.begin(), t.end(), '\0'), t.end());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    g.title = t;
    // counts beyond the capacities were rejected by the deck reader; clamping keeps
    // a stub or foreign state from reaching outside the arrays
    g.NX = clamp(grid.NX, 0, NXMAX);
    g.NY = clamp(grid.NY, 0, NYMAX);
    g.XDEL = grid.XDEL;
    g.YDEL = grid.YDEL;
    g.IX1 = grid.IX1;
    g.IY1 = grid.IY1;
    g.NMX = clamp(grid.NMX, 0, NMXMAX);
    g.NMY = clamp(grid.NMY, 0, NMYMAX);
    g.active.assign(std::size_t(g.NX) * std::size_t(g.NY), 0);
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i)
            g.active[(i - 1) + std::size_t(j - 1) * g.NX] = m.pg.THCK(i, j) != 0.0 ? 1 : 0;
    g.nsol = clamp(m.run.nsol, 0, NSOLMAX);
    g.npop = clamp(m.run.npop, 0, NPOPMAX);
    g.NPMP = m.run.NPMP;
    for (int k = 1; k <= clamp(m.run.NUMOBS, 0, NOBSMAX); ++k)
        g.obs.push_back({k, m.obs.IXOBS(k), m.obs.IYOBS(k)});
    note_wells(m, g);
    g.final_time = m.time.SUMT;
    g.names = default_names(g.nsol, g.npop);
    return g;
}

RunGeometry read_run_geometry(const std::string& dir) {
    // the input echo is not wanted here; the string outlives the model, whose
    // listing still flushes into it when the model goes
    std::string listing;
    std::unique_ptr<Model> model = make_model();
    Model& m = *model;
    m.io.dir = dir;
    m.io.input.open(dir.empty() ? std::string("input.dat") : dir + "/input.dat", "input.dat");
    m.io.listing.capture(&listing, "tarnix.out");
    m.drv.TSTART = 0;
    m.run.KPER = 0;
    RDDECK(m);
    RunGeometry g = geometry_from_model(m);
    // the time steps as the run driver takes them, with the flow and transport left out
    const Operations replay{no_check, read_period, no_set,  nothing,
                            nothing,  no_set,      nothing, nothing};
    replay_target = &g;
    try {
        run_periods(m, replay);
    } catch (...) {
        replay_target = nullptr;
        throw;
    }
    replay_target = nullptr;
    g.final_time = m.time.SUMT;
    g.names = read_run_names(dir.empty() ? std::string(names_file) : dir + "/" + names_file, g.nsol,
                             g.npop);
    return g;
}

} // namespace tarnix::plot
