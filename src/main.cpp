// tarnix: runs the input deck "input.dat" of the working directory and writes the
// listing "tarnix.out" and the result files beside it. No arguments, no questions.
#include "driver/driver.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1) {
        std::fprintf(stderr, "usage: tarnix\n"
                             "  runs input.dat in the working directory; takes no arguments\n");
        return 1;
    }
    return tarnix::run_in_directory("");
}
