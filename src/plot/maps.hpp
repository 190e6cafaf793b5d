// Maps of the final state in true proportions (cells XDEL wide and YDEL high,
// row 1 at the top): the heads of the primary grid with contour lines, and the
// concentration of a solute or the microbial mass of a population on the
// transport subgrid. Each map has a colour scale spanning exactly the values of
// its active cells, cells outside the aquifer hatched, the wells and the
// observation wells at their nodes, and distance axes in the deck's length unit.
#pragma once

#include "plot/result_files.hpp"
#include "plot/run_geometry.hpp"

#include <string>

namespace tarnix::plot {

enum class MapKind { Concentration, Biomass };

std::string head_map_svg(const RunGeometry& g, const GridValues& heads);
// values: NMX x NMY values of solute k or population k.
std::string subgrid_map_svg(const RunGeometry& g, const GridValues& values, MapKind kind, int k);

} // namespace tarnix::plot
