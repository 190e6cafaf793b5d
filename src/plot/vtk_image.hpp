// The final state as VTK XML image data (.vti) for ParaView and other
// visualisation programs: one file for the heads of the primary grid and one
// for the concentrations (C1, C2, ...) and microbial masses (X1, X2, ...) of the
// transport subgrid. Values are cell data on cells XDEL by YDEL, placed in the
// same coordinates in both files (x to the right, y up, row 1 at the top), so the
// two overlay. Cells outside the aquifer hold NaN and are marked hidden.
#pragma once

#include "plot/run_results.hpp"

#include <string>
#include <vector>

namespace tarnix::plot {

// Standard base64 with padding.
std::string base64(const unsigned char* data, std::size_t n);

// The final state (TimeValue the final time), or a print point at `time` (s).
std::string heads_vti(const RunGeometry& g, const GridValues& heads);
std::string heads_vti(const RunGeometry& g, const GridValues& heads, double time);
std::string transport_vti(const RunGeometry& g, const std::vector<GridValues>& conc,
                          const std::vector<GridValues>& biomass);
std::string transport_vti(const RunGeometry& g, const std::vector<GridValues>& conc,
                          const std::vector<GridValues>& biomass, double time);

// A ParaView collection (.pvd) of the files given with their times (s), paths
// relative to the collection.
std::string collection_pvd(const std::vector<std::pair<double, std::string>>& datasets);

// Reads the run in `dir` and writes heads.vti and, when the run has solutes or
// populations, transport.vti into `out_dir` (created when missing); then, from the
// maps of the listing (when tarnix.out is there), heads.pvd and transport.pvd, collections of the
// grids of every print point (series/heads-0001.vti ..., series/transport-0001.vti ...). Returns
// the paths written, the single files of the series left out.
std::vector<std::string> write_vtk_files(const std::string& dir, const std::string& out_dir);

} // namespace tarnix::plot
