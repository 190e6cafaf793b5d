// tarnix-vtk: run in a folder where tarnix has run, it writes the final heads,
// concentrations and microbial masses as VTK XML image data into the folder
// "vtk": heads.vti (primary grid) and transport.vti (transport subgrid), and the
// maps of every print point of the listing as the collections heads.pvd and
// transport.pvd.
#include "plot/program.hpp"
#include "plot/run_results.hpp"
#include "plot/vtk_image.hpp"

int main(int argc, char** argv) {
    const tarnix::plot::PlotProgram program{
        "tarnix-vtk",
        "Writes the final heads, concentrations and microbial masses of a tarnix run as VTK\n"
        "XML image data for ParaView: FOLDER/vtk/heads.vti (primary grid) and\n"
        "FOLDER/vtk/transport.vti (transport subgrid); and the maps of every print point\n"
        "of the listing as FOLDER/vtk/heads.pvd and FOLDER/vtk/transport.pvd.",
        "exports", [](const std::string& dir) {
            return tarnix::plot::write_vtk_files(dir, tarnix::plot::in_folder(dir, "vtk"));
        }};
    return tarnix::plot::run_plot_program(program, argc, argv);
}
