// tarnix-plot and tarnix-vtk as a user calls them: options, the folder, messages.
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace tarnix {
namespace {

// Runs the built plotting programs and checks their exit status and what they print. Both tests
// loop over these names, which locate each program and also begin its expected messages. The
// second test takes one folder from no deck, through a deck without results, to a finished run, so
// its steps depend on their order.
const char* const programs[] = {"tarnix-plot", "tarnix-vtk"};

TEST(PlotPrograms, HelpVersionAndMistakes) {
    for (const char* name : programs) {
        const std::string path = test::built_program(name);
        const auto help = test::run_program(path, {"--help"});
        EXPECT_EQ(help.status, 0) << name;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(help.out.rfind(std::string("Usage: ") + name + " [OPTION]... [FOLDER]\n", 0), 0u)
            << help.out;
        const auto version = test::run_program(path, {"--version"});
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out.rfind(std::string(name) + " ", 0), 0u) << version.out;
        EXPECT_NE(version.out.find("\ncommit "), std::string::npos) << version.out;
        // A misspelt option and a second folder are both refused with status 1 and a single line
        // on the error stream.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--vesrion"}, {"a", "b"}}) {
            const auto r = test::run_program(path, args);
            EXPECT_EQ(r.status, 1) << name << " " << args[0];
            EXPECT_EQ(test::split_lines(r.err).size(), 1u) << r.err;
            EXPECT_EQ(r.err.rfind(std::string(name) + ": ", 0), 0u) << r.err;
        }
    }
}

TEST(PlotPrograms, MessagesNameTheFolder) {
    test::TempDir dir;
    for (const char* name : programs) {
        const std::string path = test::built_program(name);
        const std::string verb = std::string(name) == "tarnix-plot" ? "draws" : "exports";
        auto r = test::run_program(path, {dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(name) + ": no input.dat in " + dir.path() + ": " + name + " " +
                             verb + " a finished run folder\n");
        // the working directory is named by its path
        r = test::run_program(path, {}, dir.path());
        EXPECT_EQ(r.err, std::string(name) + ": no input.dat in " + dir.path() + ": " + name + " " +
                             verb + " a finished run folder\n");
        // This folder is never created, and that gives a different message from a folder without a
        // deck.
        r = test::run_program(path, {dir.file("nothing")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(name) + ": no folder " + dir.file("nothing") + "\n");
    }
    // a deck that has not been run
    dir.write("input.dat",
              test::read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat"));
    // Only input.dat is present now, so the program gets past the deck and stops at the absent
    // heads file.
    const auto r = test::run_program(test::built_program("tarnix-plot"), {dir.path()});
    EXPECT_EQ(r.err, "tarnix-plot: no biohead.out in " + dir.path() +
                         ": tarnix-plot draws a finished run folder\n");
    // after the run, each writes its files and prints their paths
    ASSERT_EQ(test::run_program(test::built_program("tarnix"), {}, dir.path()).status, 0);
    const auto plot = test::run_program(test::built_program("tarnix-plot"), {dir.path()});
    EXPECT_EQ(plot.status, 0) << plot.err;
    // Printed paths follow the way the folder was given: named as an argument it leads the path,
    // while the call below, made from inside the folder, prints relative paths.
    EXPECT_EQ(plot.out, dir.path() + "/pictures/index.html\n");
    const auto vtk = test::run_program(test::built_program("tarnix-vtk"), {}, dir.path());
    EXPECT_EQ(vtk.status, 0) << vtk.err;
    EXPECT_EQ(vtk.out, "vtk/heads.vti\nvtk/transport.vti\nvtk/heads.pvd\nvtk/transport.pvd\n");
}

} // namespace
} // namespace tarnix
