// tarnix: runs the input deck "input.dat" of the working directory and writes the
// listing "tarnix.out" and the result files beside it. Without arguments it asks
// nothing and does exactly that; the options below are for people and tools
// around the run. Each option is one entry of the table and, when it chooses what
// the program does, one handler.
#include "driver/build_info.hpp"
#include "driver/command_line.hpp"
#include "driver/deck_check.hpp"
#include "driver/deck_dump.hpp"
#include "driver/driver.hpp"
#include "records/interruption.hpp"
#include "state/parallel.hpp"

#include <cstdio>
#include <filesystem>

namespace {

using tarnix::cli::Option;
using tarnix::cli::Request;

int print_help(const Request&);
int print_version(const Request&);
int dump_deck(const Request&);
int check(const Request&);

const Option options[] = {
    {'C', "directory", "DIR", "run in the folder DIR instead of the working directory", nullptr,
     tarnix::cli::set_directory},
    {'\0', "dump-deck", nullptr,
     "read input.dat with every check, write no file, print the values as read as JSON", dump_deck},
    {'\0', "check", nullptr, "read and check the whole deck, write no file, print a summary",
     check},
    {'h', "help", nullptr, "print this help and exit", print_help},
    {'\0', "version", nullptr, "print the version, commit, compiler and OpenMP version and exit",
     print_version},
};

const tarnix::cli::Program program{"tarnix", options, 0};

int print_help(const Request&) {
    std::printf("Usage: tarnix [OPTION]...\n"
                "Runs the input deck input.dat of the working directory and writes the listing\n"
                "and the result files beside it; every file read and written is in that folder.\n"
                "\n"
                "Options:\n"
                "%s"
                "\n"
                "Files:\n"
                "  input.dat           the input deck, only read\n"
                "  tarnix.out          the listing: input echo, warnings, maps, mass balances\n"
                "  bioprof.out         profiles along the second row of the transport subgrid\n"
                "  bioobs1.out ...     one per observation well: concentrations in time\n"
                "  biohead.out         final heads\n"
                "  biocon1.out ...     final concentration of each solute\n"
                "  biopop1.out ...     final microbial mass of each population\n"
                "  biovel.out          velocities, when the deck asks for them\n"
                "\n"
                "Exit status:\n"
                "  0  the run ended normally (--check: the deck can be run)\n"
                "  1  a problem with the input deck or the command line\n"
                "  2  the simulation cannot go on (flow solution, particle moves)\n"
                "  3  a result file cannot be written, or another run is using the folder\n"
                "  129, 130, 143  stopped by SIGHUP, SIGINT, SIGTERM (128 + the signal)\n"
                "Messages go to standard error; everything written before a stop stays.\n"
                "\n"
                "The run uses OMP_NUM_THREADS threads (unset: the free cores); the files are the\n"
                "same on any number. TARNIX_TIMING=1 prints the time of each phase.\n"
                "The user's manual: %s\n",
                tarnix::cli::options_help(program).c_str(), tarnix::manual_path());
    return 0;
}

// A folder given by -C must exist; the deck's own absence is the run's message.
bool folder_missing(const Request& request) {
    if (request.directory.empty() || std::filesystem::is_directory(request.directory)) return false;
    std::fprintf(stderr, "tarnix: no folder %s (-C, --directory)\n", request.directory.c_str());
    return true;
}

// The main use: the run.
int run_deck(const Request& request) {
    if (folder_missing(request)) return 1;
    tarnix::catch_interruptions();
    return tarnix::run_in_directory(request.directory);
}

// The deck as read, as JSON on standard output; no file is written.
int dump_deck(const Request& request) {
    if (folder_missing(request)) return 1;
    return tarnix::dump_deck(request.directory);
}

// The deck read whole and summed up on standard output; no file is written.
int check(const Request& request) {
    if (folder_missing(request)) return 1;
    return tarnix::check_deck(request.directory);
}

int print_version(const Request&) {
    std::fputs(tarnix::version_text("tarnix").c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Request request;
    const std::string error =
        tarnix::cli::parse(program, {argv + 1, std::size_t(argc - 1)}, request);
    if (!error.empty()) {
        std::fprintf(stderr, "tarnix: %s; see tarnix --help\n", error.c_str());
        return 1;
    }
    // a small deck runs on one thread, without starting again for the threads' wait
    tarnix::apply_thread_defaults(argv, !request.action &&
                                            tarnix::deck_fits_one_thread(request.directory));
    return (request.action ? request.action : run_deck)(request);
}
