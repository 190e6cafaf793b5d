// A finished run as the pictures and exports see it: the geometry from its deck
// and every result file the deck says the run wrote.
#pragma once

#include "plot/result_files.hpp"
#include "plot/run_geometry.hpp"

#include <string>
#include <vector>

namespace tarnix::plot {

struct RunResults {
    RunGeometry geometry;
    GridValues heads;                // biohead.out
    std::vector<GridValues> conc;    // biocon1.out ... one per solute
    std::vector<GridValues> biomass; // biopop1.out ... one per population
    std::vector<ObsSeries> obs;      // bioobs1.out ... one per observation well
};

// Path of a file of the run folder ("" = the working directory).
std::string in_folder(const std::string& dir, const std::string& name);

// Reads the result files of a run whose geometry is known. An observation-well
// file must be the one of the deck's well: same number and location.
RunResults read_results(const std::string& dir, RunGeometry geometry);

// The geometry from input.dat, then the result files.
RunResults read_run(const std::string& dir);

// Writes a whole file; throws Stop(Status::Output) naming it when that fails.
void write_file(const std::string& path, const std::string& name, const std::string& content);

} // namespace tarnix::plot
