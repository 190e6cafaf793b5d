// tarnix-plot: run in a folder where tarnix has run, it draws the final heads,
// concentrations and microbial masses as maps and the observation wells'
// breakthrough curves as charts, into the folder "pictures" with an index.html
// that shows them all.
#include "plot/pictures.hpp"
#include "plot/program.hpp"
#include "plot/run_results.hpp"

int main(int argc, char** argv) {
    const tarnix::plot::PlotProgram program{
        "tarnix-plot",
        "Draws the final heads, concentrations and microbial masses of a tarnix run as SVG\n"
        "maps, and the observation wells' breakthrough curves as charts, into\n"
        "FOLDER/pictures, with index.html showing them all.",
        "draws", [](const std::string& dir) -> std::vector<std::string> {
            return {tarnix::plot::write_pictures(dir, tarnix::plot::in_folder(dir, "pictures"))};
        }};
    return tarnix::plot::run_plot_program(program, argc, argv);
}
