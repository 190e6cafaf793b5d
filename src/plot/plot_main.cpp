// tarnix-plot: run in a folder where tarnix has run, it draws the final heads,
// concentrations and microbial masses as maps and the observation wells'
// breakthrough curves as charts, into the folder "pictures" with an index.html
// that shows them all.
#include "plot/pictures.hpp"
#include "records/stop.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc > 2 ||
        (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: tarnix-plot [FOLDER]\n"
                             "  reads input.dat and the result files of a tarnix run in FOLDER\n"
                             "  (default: the working directory) and writes SVG pictures and\n"
                             "  index.html into FOLDER/pictures\n");
        return argc > 2 ? 1 : 0;
    }
    std::string dir = argc == 2 ? argv[1] : "";
    try {
        std::string index =
            tarnix::plot::write_pictures(dir, tarnix::plot::in_folder(dir, "pictures"));
        std::printf("%s\n", index.c_str());
        return 0;
    } catch (const tarnix::Stop& stop) {
        std::fprintf(stderr, "tarnix-plot: %s\n", stop.what());
        return int(stop.status);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnix-plot: %s\n", e.what());
        return 3;
    }
}
