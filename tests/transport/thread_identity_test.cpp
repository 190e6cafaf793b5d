// The particle moves and the cell sweeps share their work out among threads; the
// result files must not show it. Whole runs of decks that take the mover and the
// cell update through their rarer paths (mirroring at inactive cells, wells and
// strongly leaky sinks, the inflow faces of a subgrid, nonlinear sorption and
// exchange with decay, an immobile set, void cells and full tables that make a
// set be regenerated) on 1, 2 and 4 threads, every sweep shared out however
// small: every result file byte for byte the same.
#include "driver/driver.hpp"
#include "state/parallel.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace tarnix {
namespace {

// The process's sweep settings, put back however the test ends (a failed
// assertion returns from the middle of it).
class KeepSweepSettings {
  public:
    KeepSweepSettings() = default;
    KeepSweepSettings(const KeepSweepSettings&) = delete;
    KeepSweepSettings& operator=(const KeepSweepSettings&) = delete;
    ~KeepSweepSettings() {
        set_parallel_min_items(min_items_);
        set_sweep_threads(threads_);
    }

  private:
    int threads_ = sweep_threads();
    int min_items_ = parallel_min_items();
};

std::string deck(const std::string& name) {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/tests/transport/decks/" + name);
}

// Every file a run leaves in its folder, by name.
std::map<std::string, std::string> run_on_threads(const std::string& text, int threads) {
    test::TempDir dir;
    dir.write("input.dat", text);
    set_sweep_threads(threads);
    const int status = run_in_directory(dir.path());
    EXPECT_EQ(status, 0) << "on " << threads << " threads";
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != "input.dat") files[name] = dir.read(name);
    }
    return files;
}

TEST(ThreadIdentity, ResultFilesDoNotDependOnTheNumberOfThreads) {
    const KeepSweepSettings keep;
    set_parallel_min_items(1);
    for (const char* name : {"wells-mirror.dat", "mirror.dat", "subgrid-nonlinear.dat",
                             "exchange-full.dat", "one-row-5-full.dat"}) {
        SCOPED_TRACE(name);
        const std::string text = deck(name);
        const auto one = run_on_threads(text, 1);
        ASSERT_TRUE(one.count("tarnix.out") && one.count("bioprof.out"));
        for (int threads : {2, 4}) {
            const auto many = run_on_threads(text, threads);
            ASSERT_EQ(many.size(), one.size()) << "on " << threads << " threads";
            for (const auto& [file, content] : one) {
                ASSERT_TRUE(many.count(file)) << file;
                // compared whole, but reported by file and first differing line
                if (many.at(file) == content) continue;
                const std::string& other = many.at(file);
                std::size_t at = 0;
                while (at < content.size() && at < other.size() && content[at] == other[at]) ++at;
                const std::size_t line_start = content.rfind('\n', at) + 1;
                ADD_FAILURE() << file << " differs on " << threads << " threads at byte " << at
                              << ", line: " << content.substr(line_start, 80);
            }
        }
    }
}

// A sweep runs on one thread or on all of them, never on a team in between: the
// runtime ends the threads a smaller team leaves out and starts new ones for the
// next larger team.
TEST(ThreadIdentity, ASweepTakesOneThreadOrEveryThread) {
    const KeepSweepSettings keep;
    set_parallel_min_items(4096);
    set_sweep_threads(8);
    if (sweep_threads() != 8) GTEST_SKIP() << "a build without threads";
    for (const auto& [items, threads] :
         {std::pair{0L, 1}, {8191L, 1}, {8192L, 8}, {22000L, 8}, {5000000L, 8}})
        EXPECT_EQ(threads_for(items), threads) << items << " items";
    EXPECT_EQ(threads_for_cells(2047), 1);
    EXPECT_EQ(threads_for_cells(5500), 8);
}

} // namespace
} // namespace tarnix
