// The pictures of a finished run: every map and chart as an SVG file and an
// index.html that shows them all under the run title and the simulated time of
// the final state.
#pragma once

#include "plot/run_results.hpp"

#include <string>
#include <vector>

namespace tarnix::plot {

// One picture of the index page.
struct Picture {
    std::string section; // heading it is shown under
    std::string file;    // file name in the pictures folder
    std::string caption;
    std::string svg; // its content
};

// Every picture of the run, in the order of the index page.
std::vector<Picture> make_pictures(const RunResults& run);

// The index page showing the pictures.
std::string index_html(const RunGeometry& g, const std::vector<Picture>& pictures);

// Words for a simulated time in seconds: days, years and seconds.
std::string describe_time(double seconds);

// Reads the run in `dir` and writes the pictures and index.html into `out_dir`
// (created when missing). Returns the path of index.html.
std::string write_pictures(const std::string& dir, const std::string& out_dir);

} // namespace tarnix::plot
