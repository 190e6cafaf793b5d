// Loading the result files of a run and writing the files made from them.
#include "plot/run_results.hpp"

#include "records/stop.hpp"

#include <cstdio>

namespace tarnix::plot {

// Loads everything a finished run left behind into one RunResults, and saves finished text to
// disk. The geometry has to come first, because its solute, population and well counts decide
// which numbered files are opened, and its grid sizes decide how many values each must hold.
// read_run gets it from the input deck and passes it to read_results.
std::string in_folder(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

RunResults read_results(const std::string& dir, RunGeometry geometry) {
    RunResults r;
    r.geometry = std::move(geometry);
    // Refers to the stored geometry, because the parameter has been moved from.
    const RunGeometry& g = r.geometry;
    r.heads = read_head_grid(in_folder(dir, "biohead.out"), "biohead.out", g.NX, g.NY);
    for (int ks = 1; ks <= g.nsol; ++ks) {
        std::string name = "biocon" + std::to_string(ks) + ".out";
        r.conc.push_back(read_subgrid_grid(in_folder(dir, name), name, "ks=", ks, g.NMX, g.NMY));
    }
    for (int p = 1; p <= g.npop; ++p) {
        std::string name = "biopop" + std::to_string(p) + ".out";
        r.biomass.push_back(read_subgrid_grid(in_folder(dir, name), name, "kb=", p, g.NMX, g.NMY));
    }
    for (const auto& o : g.obs) {
        std::string name = "bioobs" + std::to_string(o.number) + ".out";
        ObsSeries s = read_obs_series(in_folder(dir, name), name, g.nsol, g.npop);
        // Number, column and row must all agree with the deck, so a file left by a different deck
        // is not plotted under the wrong well.
        if (s.well != o.number || s.ix != o.i || s.iy != o.j)
            throw Stop(Status::Input, name + ": the header names well " + std::to_string(s.well) +
                                          " at (" + std::to_string(s.ix) + ", " +
                                          std::to_string(s.iy) + ") but input.dat places well " +
                                          std::to_string(o.number) + " at (" + std::to_string(o.i) +
                                          ", " + std::to_string(o.j) +
                                          "); the file belongs to another deck");
        r.obs.push_back(std::move(s));
    }
    return r;
}

RunResults read_run(const std::string& dir) {
    return read_results(dir, read_run_geometry(dir));
}

void write_file(const std::string& path, const std::string& name, const std::string& content) {
    // Binary mode writes the bytes unchanged, with no line-end translation, and replaces an
    // existing file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw Stop(Status::Output, name + ": cannot create the file " + path);
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // The close stands first so that it runs even after a short write. Its result counts too,
    // because buffered data may fail to reach the disk only then.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw Stop(Status::Output, name + ": cannot write the file " + path);
}

} // namespace tarnix::plot
