// Reading what a run left in its folder: the final grids of heads,
// concentrations and microbial mass, and the time series of the observation
// wells. The files are read with the same record layouts they were written
// with, so a damaged or truncated file is reported with its name and line.
#pragma once

#include <string>
#include <vector>

namespace tarnix::plot {

// Values of a grid, (i, j) 1-based, column fastest, as in the files.
struct GridValues {
    int nx = 0, ny = 0;
    std::vector<double> v;
    double& at(int i, int j) { return v[(i - 1) + std::size_t(j - 1) * nx]; }
    double at(int i, int j) const { return v[(i - 1) + std::size_t(j - 1) * nx]; }
};

// biohead.out: NY rows of NX heads. `name` is the file's name in messages.
GridValues read_head_grid(const std::string& path, const std::string& name, int NX, int NY);

// biocon<k>.out or biopop<k>.out: the line "ks=" (or "kb=") with k, then NMY rows of NMX values.
GridValues read_subgrid_grid(const std::string& path, const std::string& name, const char* tag,
                             int k, int NMX, int NMY);

// One record of an observation-well file: its number within the block written,
// the time in days, and the nsol concentrations followed by the npop biomasses.
struct ObsRecord {
    int r = 0;
    double days = 0;
    std::vector<double> values;
};

// An observation-well file: well number and location from its header, and every record.
struct ObsSeries {
    int well = 0, ix = 0, iy = 0;
    std::vector<ObsRecord> records;
};

ObsSeries read_obs_series(const std::string& path, const std::string& name, int nsol, int npop);

} // namespace tarnix::plot
