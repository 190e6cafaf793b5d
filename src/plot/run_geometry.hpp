// What the pictures need to know about a run besides its result files: the
// grid and its cell sizes, the transport subgrid, the active cells, the wells
// and observation wells, the numbers of solutes and populations, the run title
// and the simulated time of the final state. It is taken from the input deck by
// the simulator's own deck reader, so the pictures see the deck as the run did.
#pragma once

#include "plot/run_names.hpp"
#include "state/model.hpp"

#include <string>
#include <vector>

namespace tarnix::plot {

// A node that carried a well rate in some pumping period.
struct WellMark {
    int i = 0, j = 0;        // primary column and row
    double final_rate = 0;   // rate of the last period (L^3/s): > 0 pumping, < 0 injection, 0 idle
    double last_nonzero = 0; // the last rate that was not 0
};

struct ObsWellMark {
    int number = 0, i = 0, j = 0;
};

struct RunGeometry {
    std::string title;  // TITLE without trailing blanks
    int NX = 0, NY = 0; // primary grid
    double XDEL = 1, YDEL = 1;
    int IX1 = 1, IY1 = 1, NMX = 0, NMY = 0; // transport subgrid
    std::vector<unsigned char> active;      // THCK(i,j) != 0, NX*NY, column fastest
    std::vector<WellMark> wells;            // by row, then column
    std::vector<ObsWellMark> obs;           // by number
    int nsol = 0, npop = 0;
    int NPMP = 0;
    double final_time = 0; // SUMT at the end of the run (s)
    RunNames names;        // solute and population names, units

    bool is_active(int i, int j) const {
        return i >= 1 && i <= NX && j >= 1 && j <= NY &&
               active[(i - 1) + std::size_t(j - 1) * NX] != 0;
    }
    bool in_subgrid(int i, int j) const {
        return i >= IX1 && i < IX1 + NMX && j >= IY1 && j < IY1 + NMY;
    }
};

// The geometry of a model whose first deck has been read; the wells are those in
// force now, all of them counted as wells of the last period.
RunGeometry geometry_from_model(const Model& m);

// Reads input.dat in the folder `dir` ("" for the working directory) with the deck
// reader, replays the pumping periods' time steps as the run driver takes them
// (reading every period's redefinition records, solving nothing) and returns the
// geometry with the wells of every period, the final simulated time and the names
// of the side file beside it. Throws Stop as the simulator would for a deck it
// cannot read, and for a side file it cannot read.
RunGeometry read_run_geometry(const std::string& dir);

} // namespace tarnix::plot
