// Breakthrough curves: the concentration of every solute and the microbial mass
// of every population at one observation well against time, as recorded in its
// observation-well file. Concentrations use the left axis and biomass the right
// one, so a small plume is not flattened by a large population or the reverse.
#pragma once

#include "plot/result_files.hpp"
#include "plot/run_geometry.hpp"

#include <string>

namespace tarnix::plot {

std::string breakthrough_svg(const RunGeometry& g, const ObsSeries& s);

} // namespace tarnix::plot
