// tarnix-vtk: run in a folder where tarnix has run, it writes the final heads,
// concentrations and microbial masses as VTK XML image data into the folder
// "vtk": heads.vti (primary grid) and transport.vti (transport subgrid).
#include "plot/run_results.hpp"
#include "plot/vtk_image.hpp"
#include "records/stop.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc > 2 ||
        (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: tarnix-vtk [FOLDER]\n"
                             "  reads input.dat and the result files of a tarnix run in FOLDER\n"
                             "  (default: the working directory) and writes heads.vti and\n"
                             "  transport.vti into FOLDER/vtk\n");
        return argc > 2 ? 1 : 0;
    }
    std::string dir = argc == 2 ? argv[1] : "";
    try {
        for (const auto& path :
             tarnix::plot::write_vtk_files(dir, tarnix::plot::in_folder(dir, "vtk")))
            std::printf("%s\n", path.c_str());
        return 0;
    } catch (const tarnix::Stop& stop) {
        std::fprintf(stderr, "tarnix-vtk: %s\n", stop.what());
        return int(stop.status);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnix-vtk: %s\n", e.what());
        return 3;
    }
}
