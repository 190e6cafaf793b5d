// The first stages of a move take eight particles at a time, and the cell update
// the plain cells of a row eight at a time, where the processor has eight-wide
// vectors, one at a time elsewhere; the result files must be the same either way,
// and whether a particle on a node's line is moved from the corners formed for
// the line or from the node values. Whole runs of decks through the rarer paths
// of a move (mirroring at inactive cells, wells and leaky sinks, particles on a
// node's lines, nonlinear sorption, a subgrid, empty slots and full tables), on
// one thread and with the pass shared out on two.
#include "driver/driver.hpp"
#include "state/parallel.hpp"
#include "support/test_support.hpp"
#include "transport/particle_kernels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace tarnix {
namespace {

// Every file a run of the deck leaves in its folder, by name.
std::map<std::string, std::string> run_deck(const std::string& name, bool wide, int threads,
                                            bool lines = true) {
    test::TempDir dir;
    dir.write("input.dat",
              test::read_file(std::string(TARNIX_SOURCE_DIR) + "/tests/transport/decks/" + name));
    set_wide_stages(wide);
    set_line_corners(lines);
    set_sweep_threads(threads);
    EXPECT_EQ(run_in_directory(dir.path()), 0);
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files[e.path().filename().string()] = dir.read(e.path().filename().string());
    return files;
}

// The process's settings, put back however the test ends.
struct KeepSettings {
    int threads = sweep_threads(), min_items = parallel_min_items();
    ~KeepSettings() {
        set_wide_stages(true);
        set_line_corners(true);
        set_sweep_threads(threads);
        set_parallel_min_items(min_items);
    }
};

TEST(WideStages, ResultFilesAreThoseOfOneParticleAtATime) {
    if (!wide_stages_available()) GTEST_SKIP() << "no eight-wide vectors on this processor";
    const KeepSettings keep;
    set_parallel_min_items(1);
    for (const char* name : {"wells-mirror.dat", "mirror.dat", "subgrid-nonlinear.dat",
                             "subgrid-langmuir-decay.dat", "one-row-5-full.dat"}) {
        for (int t : {1, 2}) {
            SCOPED_TRACE(std::string(name) + " on " + std::to_string(t) + " threads");
            const auto narrow = run_deck(name, false, t);
            const auto wide = run_deck(name, true, t);
            ASSERT_EQ(narrow.size(), wide.size());
            for (const auto& [file, content] : narrow)
                EXPECT_TRUE(wide.count(file) && wide.at(file) == content) << file;
            // and each particle on a node's line moved from the node values
            const auto from_nodes = run_deck(name, true, t, false);
            ASSERT_EQ(narrow.size(), from_nodes.size());
            for (const auto& [file, content] : narrow)
                EXPECT_TRUE(from_nodes.count(file) && from_nodes.at(file) == content) << file;
        }
    }
}

} // namespace
} // namespace tarnix
