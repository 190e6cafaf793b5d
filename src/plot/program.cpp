/*
 * Carries a plotting program from its command line to its exit status, with the name, texts and
 * writing function supplied by a PlotProgram. The entry function parses the arguments and runs a
 * requested action such as help at once; otherwise it checks the folder and calls the program's
 * write function. The option actions receive only a Request, so they find the program through a
 * shared pointer that must be set before any of them runs.
 */
#include "plot/program.hpp"

#include "driver/build_info.hpp"
#include "driver/command_line.hpp"
#include "plot/run_results.hpp"
#include "records/stop.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace tarnix::plot {

namespace {

// Borrowed from the caller of run_plot_program, not owned, and null until that function sets it.
const PlotProgram* current = nullptr;

// Declared ahead because the option table needs its address, while its body needs the table
// through command_line.
int print_help(const cli::Request&);
int print_version(const cli::Request&) {
    std::fputs(version_text(current->name).c_str(), stdout);
    return 0;
}

const cli::Option options[] = {
    {'h', "help", nullptr, "print this help and exit", print_help},
    {'\0', "version", nullptr, "print the version, commit, compiler and OpenMP version and exit",
     print_version},
};

const cli::Program command_line(const PlotProgram& p) {
    return {p.name, options, 1};
}

int print_help(const cli::Request&) {
    std::printf("Usage: %s [OPTION]... [FOLDER]\n%s\n"
                "FOLDER is a folder where tarnix has run to its end (default: the working\n"
                "directory); no file of the run is changed. The paths written are printed on\n"
                "standard output, messages go to standard error.\n"
                "\n"
                "Options:\n%s"
                "\n"
                "Exit status: 0 done; 1 a problem with input.dat or a result file (missing,\n"
                "empty after a stopped run, damaged, or from another deck); 3 a file that\n"
                "cannot be written.\n"
                "The user's manual: %s\n",
                current->name, current->purpose, cli::options_help(command_line(*current)).c_str(),
                manual_path());
    return 0;
}

// The folder as the messages name it.
std::string shown(const std::string& dir) {
    // An empty dir means the working directory, which is spelled out in full so that a message
    // names a real place. If it cannot be determined, "." is shown; a folder given by the user is
    // returned as typed.
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    return dir.empty() ? (ec ? std::string(".") : here.string()) : dir;
}

} // namespace

int run_plot_program(const PlotProgram& program, int argc, char** argv) {
    current = &program;
    cli::Request request;
    const std::string error =
        cli::parse(command_line(program), {argv + 1, std::size_t(argc - 1)}, request);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s; see %s --help\n", program.name, error.c_str(), program.name);
        return 1;
    }
    // Actions run before the folder checks, so --help and --version work anywhere.
    if (request.action) return request.action(request);
    const std::string dir = request.operands.empty() ? "" : request.operands[0];
    namespace fs = std::filesystem;
    // Three outcomes share this pointer: null when the checks pass, an empty string when the
    // folder itself is absent, and otherwise the name of the file not found.
    const char* missing = nullptr;
    if (!dir.empty() && !fs::is_directory(dir))
        missing = "";
    else if (!fs::exists(in_folder(dir, "input.dat")))
        missing = "input.dat";
    else if (!fs::exists(in_folder(dir, "biohead.out")))
        missing = "biohead.out";
    if (missing) {
        if (*missing == '\0')
            std::fprintf(stderr, "%s: no folder %s\n", program.name, dir.c_str());
        else
            std::fprintf(stderr, "%s: no %s in %s: %s %s a finished run folder\n", program.name,
                         missing, shown(dir).c_str(), program.name, program.verb);
        return int(Status::Input);
    }
    try {
        // Paths are printed only after write has returned the whole list, so a write that throws
        // prints none.
        for (const auto& path : program.write(dir)) std::printf("%s\n", path.c_str());
        return 0;
    } catch (const Stop& stop) {
        std::fprintf(stderr, "%s: %s: %s\n", program.name, shown(dir).c_str(), stop.what());
        // A Stop brings its own exit status, while other exceptions end with the output status.
        return int(stop.status);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", program.name, shown(dir).c_str(), e.what());
        return int(Status::Output);
    }
}

} // namespace tarnix::plot
