// What tarnix-plot and tarnix-vtk share: their command line (FOLDER, --help,
// --version) and messages that name the run folder they were pointed at.
#pragma once

#include <string>
#include <vector>

namespace tarnix::plot {

struct PlotProgram {
    const char* name;    //!< "tarnix-plot"
    const char* purpose; //!< the --help lines after the usage line
    const char* verb;    //!< "draws", for "tarnix-plot draws a finished run folder"
    //! writes the program's files for the run in folder dir; returns their paths
    std::vector<std::string> (*write)(const std::string& dir);
};

// The program's main(): reads the command line, checks that FOLDER holds a run,
// writes, prints the paths written; returns the exit status.
int run_plot_program(const PlotProgram& program, int argc, char** argv);

} // namespace tarnix::plot
