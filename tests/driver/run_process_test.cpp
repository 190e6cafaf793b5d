// The program as batch schedulers and users' shells treat it, with real child
// processes: one run per folder, and a run stopped by a signal.
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace tarnix::test {
namespace {

// The biodegradation example over `periods` pumping periods of the same records:
// seconds of work, long enough to be caught running.
std::string long_deck(int periods) {
    auto lines = split_lines(
        read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/biodegradation-plume/input.dat"));
    // NPMP is the second value of the control record
    std::string& control = lines.at(1);
    const std::size_t at = control.find(' ') + 1;
    control.replace(at, control.find(' ', at) - at, std::to_string(periods));
    std::string deck;
    for (const auto& l : lines) deck += l + "\n";
    for (int k = 2; k <= periods; ++k) deck += "0\n";
    return deck;
}

// Waits until the lock file of dir names process pid and the run has opened its
// listing.
bool wait_for_lock(const TempDir& dir, int pid) {
    for (int k = 0; k < 2000; ++k) {
        if (dir.exists("tarnix.lock") && dir.read("tarnix.lock") == std::to_string(pid) + "\n" &&
            dir.exists("tarnix.out"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(FolderLock, ASecondRunInTheFolderStopsAtOnceAndWritesNothing) {
    const std::string tarnix = built_program("tarnix");
    TempDir dir;
    dir.write("input.dat", long_deck(40));
    ChildProgram first(tarnix, {}, dir.path());
    ASSERT_TRUE(wait_for_lock(dir, first.pid()));
    const std::string listing_before = dir.read("tarnix.out");

    const ProgramRun second = run_program(tarnix, {}, dir.path());
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.err, "tarnix: another tarnix run (process " + std::to_string(first.pid()) +
                              ") is using this folder\n");
    // the first run's files are left as they were: the listing only grows
    EXPECT_EQ(dir.read("tarnix.out").compare(0, listing_before.size(), listing_before), 0);
    EXPECT_EQ(dir.read("tarnix.lock"), std::to_string(first.pid()) + "\n");

    // the kernel drops the lock of a killed run: the next run takes the folder
    first.signal(SIGKILL);
    EXPECT_TRUE(first.wait().signaled);
    ChildProgram third(tarnix, {}, dir.path());
    EXPECT_TRUE(wait_for_lock(dir, third.pid()));
}

// What a run interrupted by `signo` about a second into the biodegradation
// example over many periods leaves: every file ends with a complete line, the
// listing and standard error say where it stopped, the observation file holds a
// record for every move completed (24 steps a period, one record a move), and no
// final grid is written.
TEST(Interruption, EachSignalEndsTheRunWithItsStatusAndEveryRecordTaken) {
    const std::string tarnix = built_program("tarnix");
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        TempDir dir;
        dir.write("input.dat", long_deck(40));
        ChildProgram child(tarnix, {}, dir.path());
        ASSERT_TRUE(wait_for_lock(dir, child.pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        child.signal(signo);
        const ProgramRun r = child.wait();
        EXPECT_FALSE(r.signaled);
        EXPECT_EQ(r.status, 128 + signo);

        const char* name = signo == SIGTERM ? "SIGTERM" : signo == SIGINT ? "SIGINT" : "SIGHUP";
        int period = 0, step = 0, moves = 0;
        const std::string head = std::string("tarnix: interrupted by ") + name + " in ";
        ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
        const std::string where = r.err.substr(head.size());
        if (std::sscanf(where.c_str(), "pumping period %d, time step %d, after move %d", &period,
                        &step, &moves) < 2)
            FAIL() << r.err;
        const std::string message = r.err.substr(std::string("tarnix: ").size());

        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string text = read_file(entry.path().string());
            EXPECT_TRUE(text.empty() || text.back() == '\n') << entry.path();
        }
        const std::string listing = dir.read("tarnix.out");
        EXPECT_EQ(listing.substr(listing.rfind('\n', listing.size() - 2) + 1),
                  " *** STOP ***  " + message);
        EXPECT_FALSE(dir.exists("tarnix.lock")); // removed on the way out
        EXPECT_EQ(dir.read("biohead.out"), "");
        EXPECT_EQ(dir.read("biocon1.out"), "");

        // the moves of every step before the interrupted one, and its own completed moves
        std::vector<int> step_moves;
        const std::string label = "MOVES REQUIRED TO COMPLETE THIS TIME STEP  =";
        for (auto at = listing.find(label); at != std::string::npos;
             at = listing.find(label, at + 1))
            step_moves.push_back(std::atoi(listing.c_str() + at + label.size()));
        const std::size_t before = std::size_t((period - 1) * 24 + step - 1);
        ASSERT_GE(step_moves.size(), before);
        const int expected =
            std::accumulate(step_moves.begin(), step_moves.begin() + long(before), 0) + moves;
        const auto obs = split_lines(dir.read("bioobs1.out"));
        EXPECT_EQ(int(obs.size()) - 5, expected) << message; // after the 5 header lines
        EXPECT_GT(expected, 0);
    }
}

} // namespace
} // namespace tarnix::test
