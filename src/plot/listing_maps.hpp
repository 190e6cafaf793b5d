// The maps of every print point, read back from the listing tarnix.out: the
// head maps at full precision (seven decimals) with their step and time, and the
// concentration and biomass maps of every concentration printout (four
// significant digits) with their step and transport time. The rounded head map,
// the drawdown map and the change maps are skipped.
#pragma once

#include "plot/result_files.hpp"

#include <string>
#include <vector>

namespace tarnix::plot {

struct ListingHeads {
    int step = 0;       // NUMBER OF TIME STEPS
    double seconds = 0; // TIME(SECONDS) as printed
    GridValues heads;   // NX x NY
};

struct ListingConcentrations {
    int step = 0;
    double seconds = 0;              // CHEM.TIME(SECONDS) as printed
    std::vector<GridValues> conc;    // nsol maps of NMX x NMY
    std::vector<GridValues> biomass; // npop maps
};

struct ListingMaps {
    std::vector<ListingHeads> heads;
    std::vector<ListingConcentrations> conc;
};

// One value of a listing map: fixed or exponent form, the exponent letter left
// out when the exponent has three digits ("0.1640-100"); a field of asterisks
// (a value too wide for it), NaN and the infinities read as NaN and infinities.
// False when the field holds no number.
bool listing_value(std::string_view field, double& v);

// Reads the maps of a listing whose grid is NX x NY, subgrid NMX x NMY, with nsol
// solutes and npop populations. A map that is cut short or does not fit the grid
// throws Stop(Status::Input) naming tarnix.out and the line; a printout cut off
// by the end of the file (a run that stopped while writing it) is left out.
ListingMaps read_listing_maps(const std::string& path, int NX, int NY, int NMX, int NMY, int nsol,
                              int npop);

} // namespace tarnix::plot
