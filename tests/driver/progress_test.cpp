// The progress line and the summary that replaces it: shown on a terminal, never
// in batch runs.
#include "driver/driver.hpp"
#include "driver/progress.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace tarnix {
namespace {

// The pumping test with NITP = 8, which the listing warns about.
std::string deck_with_a_warning() {
    std::string deck =
        test::read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat");
    const std::size_t at = deck.find(" 4 10 1 100");
    if (at != std::string::npos) deck.replace(at, 11, " 4 8 1 100");
    return deck;
}

struct TerminalRun {
    int status = -1;
    std::string seen; // what the terminal received
};

// Runs the deck in dir with standard error on a pseudo-terminal.
TerminalRun run_on_terminal(const test::TempDir& dir) {
    TerminalRun r;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return r;
    int saved = dup(STDERR_FILENO);
    dup2(slave, STDERR_FILENO);
    r.status = run_in_directory(dir.path());
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(slave);
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) r.seen.append(buf, std::size_t(n));
    close(master);
    return r;
}

// The largest |error| of the listing's water budgets (the error line after the
// residual line that has carriage control '0') and of its chemical mass balances.
std::pair<double, double> listing_errors(const std::string& listing) {
    const auto lines = test::split_lines(listing);
    double water = 0, chemical = 0;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::size_t at = lines[k].find("ERROR  (AS PERCENT)    =");
        if (at == std::string::npos) continue;
        const double e = std::fabs(std::stod(lines[k].substr(at + 24)));
        double& largest =
            lines[k - 1].rfind("0       MASS BALANCE RESIDUAL", 0) == 0 ? water : chemical;
        largest = std::max(largest, e);
    }
    return {water, chemical};
}

std::string g3(double x) {
    char s[32];
    std::snprintf(s, sizeof s, "%.3g", x);
    return s;
}

TEST(Progress, NothingWhenStandardErrorIsNotATerminal) {
    test::TempDir dir;
    dir.write("input.dat", deck_with_a_warning());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_in_directory(dir.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Progress, OneUpdatingLineThenTheRunsSummaryOnATerminal) {
    test::TempDir dir;
    dir.write("input.dat", deck_with_a_warning());
    const TerminalRun r = run_on_terminal(dir);
    if (r.status < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
    EXPECT_EQ(r.status, 0);
    const std::string& seen = r.seen;
    EXPECT_NE(seen.find("\r tarnix  period 1 of 1  step 1 of 12"), std::string::npos) << seen;
    // the move count never runs ahead of the moves of the step
    const std::regex moves("moves ([0-9]+) of ([0-9]+)");
    int shown = 0;
    for (auto it = std::sregex_iterator(seen.begin(), seen.end(), moves);
         it != std::sregex_iterator(); ++it, ++shown)
        EXPECT_LE(std::stoi((*it)[1]), std::stoi((*it)[2])) << it->str();
    EXPECT_GT(shown, 0);

    // one line at the end, in place of the progress line
    const std::size_t end = seen.rfind("\r\033[K");
    ASSERT_NE(end, std::string::npos) << seen;
    const std::string summary = seen.substr(end + 4);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 1) << seen;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        summary, m,
        std::regex(" tarnix  done  simulated 6\\.3115e\\+06 s \\(73\\.05 d\\)  1 period, 11 steps"
                   "  wall [0-9]+\\.[0-9] s  largest errors: water (\\S+) %, chemical (\\S+) % "
                   "\\(solute 1\\)  1 warning line in tarnix\\.out\r?\n")))
        << summary;
    const auto [water, chemical] = listing_errors(dir.read("tarnix.out"));
    EXPECT_EQ(m[1], g3(water));
    EXPECT_EQ(m[2], g3(chemical));
    // the result files do not depend on it
    EXPECT_EQ(dir.read("tarnix.out").find("tarnix  "), std::string::npos);
}

TEST(Progress, NoSummaryAfterAStop) {
    test::TempDir dir;
    dir.write("input.dat", "A TITLE AND NOTHING ELSE\n");
    const TerminalRun r = run_on_terminal(dir);
    if (r.status < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.seen.find("done"), std::string::npos) << r.seen;
    EXPECT_EQ(r.seen.rfind("tarnix: ", 0), 0u) << r.seen; // the stop's message, alone
}

TEST(Progress, MovesDoneOfTheStep) {
    struct Case {
        int IMOV, NMOV, done;
    };
    for (const Case c :
         {Case{0, 3, 0}, Case{2, 3, 2}, Case{3, 3, 3}, Case{4, 3, 3}, // after the loop
          Case{4, 0, 0}}) { // a step without moves keeps the last step's count
        RunControl run{};
        run.IMOV = c.IMOV;
        run.NMOV = c.NMOV;
        EXPECT_EQ(moves_done(run), c.done) << c.IMOV << " of " << c.NMOV;
    }
}

} // namespace
} // namespace tarnix
