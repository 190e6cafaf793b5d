// Wrong decks and hostile folders: each gets a clear message and a non-zero exit
// status, never a crash, and everything written before the stop stays written.
// The same table of cases and messages is in the user's manual.
#include "driver/driver.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

namespace tarnix {
namespace {

std::string example() {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat");
}

std::string joined(const std::vector<std::string>& lines, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n && k < lines.size(); ++k) s += lines[k] + "\n";
    return s;
}

struct Outcome {
    int status;
    std::string err;
};

Outcome run_deck(const std::string& deck, std::function<void(const test::TempDir&)> prepare = {}) {
    test::TempDir dir;
    dir.write("input.dat", deck);
    if (prepare) prepare(dir);
    testing::internal::CaptureStderr();
    int status = run_in_directory(dir.path());
    return {status, testing::internal::GetCapturedStderr()};
}

TEST(BadInput, ADeckTruncatedAtEveryRecordEndsWithEndOfFile) {
    const auto lines = test::split_lines(example());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        Outcome o = run_deck(joined(lines, n));
        EXPECT_EQ(o.status, 1) << "deck cut after " << n << " lines";
        EXPECT_NE(o.err.find("end-of-file during read"), std::string::npos)
            << "deck cut after " << n << " lines: " << o.err;
    }
    EXPECT_EQ(run_deck(joined(lines, lines.size())).status, 0);
}

TEST(BadInput, WrongValuesGetAClearMessage) {
    struct Case {
        const char* what;
        int line; // 1-based line of the example replaced
        const char* text;
        const char* message;
    } cases[] = {
        {"non-numeric control value", 2, "12 1 21 x5 5000 4 10 1 100 1 9 1 0 -2 0 0 0 0 1 0 1",
         "input.dat, line 2: input conversion error in the control record (free-form record), "
         "value 4: \"x5\" (not an integer)"},
        {"real for an integer", 2, "12 1 21.5 15 5000 4 10 1 100 1 9 1 0 -2 0 0 0 0 1 0 1",
         "input conversion error"},
        {"grid too large", 2, "12 1 300 15 5000 4 10 1 100 1 9 1 0 -2 0 0 0 0 1 0 1", "NX = 300"},
        {"grid too small", 2, "12 1 2 15 5000 4 10 1 100 1 9 1 0 -2 0 0 0 0 1 0 1", "NX = 2"},
        {"too many solutes", 2, "12 1 21 15 5000 4 10 1 100 1 9 1 0 -2 0 0 0 0 6 0 1", "nsol = 6"},
        {"too many particles", 2, "12 1 21 15 500 4 10 1 100 1 9 1 0 -2 0 0 0 0 1 0 1", "NPMAX"},
        {"zero cell width", 4, "  0.21.E-4  0.2  2.01.E-4  2.03600.  0.0 10.0  0.2  0.5  1.0",
         "XDEL"},
        {"negative porosity", 4, "  0.21.E-4 -0.2  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0",
         "POROS"},
        {"huge value", 4, "  0.21.E-4  0.2  2.01.E-4  2.03600.1E999 10.0  0.2  0.5  1.0",
         "(number out of range)"},
        {"well outside the grid", 6, "   31    8     0.004       0.0", "31"},
        {"observation well outside the grid", 5, "    9   18", "18"},
    };
    const auto lines = test::split_lines(example());
    for (const auto& c : cases) {
        auto mutated = lines;
        mutated.at(std::size_t(c.line - 1)) = c.text;
        Outcome o = run_deck(joined(mutated, mutated.size()));
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find("input.dat"), std::string::npos) << c.what << ": " << o.err;
    }
}

TEST(BadInput, GarbageAndMissingFiles) {
    // binary garbage, an empty file, no file at all
    std::string garbage;
    for (int k = 0; k < 4000; ++k) garbage.push_back(char((k * 7919 + 13) % 256));
    for (const std::string& deck : {garbage, std::string()}) {
        Outcome o = run_deck(deck);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("input.dat"), std::string::npos) << o.err;
    }
    test::TempDir empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_in_directory(empty.path()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open input file \"input.dat\""),
              std::string::npos);
}

TEST(BadInput, ResultFilesThatCannotBeWritten) {
    // a folder where a result file should be
    Outcome o = run_deck(example(), [](const test::TempDir& d) {
        std::filesystem::create_directory(d.file("biohead.out"));
    });
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.err.find("cannot create result file \"biohead.out\""), std::string::npos) << o.err;
    // a full disk: the listing goes to a device that accepts nothing
    if (std::filesystem::exists("/dev/full")) {
        Outcome f = run_deck(example(), [](const test::TempDir& d) {
            std::filesystem::create_symlink("/dev/full", d.file("tarnix.out"));
        });
        EXPECT_EQ(f.status, 3);
        EXPECT_NE(f.err.find("cannot write result file \"tarnix.out\""), std::string::npos)
            << f.err;
    }
}

TEST(BadInput, AStopKeepsWhatWasWrittenAndTheSameDeckGivesTheSameFiles) {
    // the flow solution fails in the first step: the listing keeps the echo and the
    // final output, and the observation file its header
    auto lines = test::split_lines(example());
    lines.at(1) = "12 1 21 15 5000 4 10 1 0 1 9 1 0 -2 0 0 0 0 1 0 1"; // ITMAX = 0
    test::TempDir dir;
    dir.write("input.dat", joined(lines, lines.size()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_in_directory(dir.path()), 2);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(dir.read("tarnix.out").find("FINAL OUTPUT FOLLOWS:"), std::string::npos);
    EXPECT_NE(dir.read("bioobs1.out").find("OBS.WELL NO."), std::string::npos);

    // determinism: two runs of the example give identical result files
    test::TempDir a, b;
    a.write("input.dat", example());
    b.write("input.dat", example());
    ASSERT_EQ(run_in_directory(a.path()), 0);
    ASSERT_EQ(run_in_directory(b.path()), 0);
    for (const char* f : {"tarnix.out", "bioprof.out", "bioobs1.out", "biohead.out", "biocon1.out"})
        EXPECT_EQ(a.read(f), b.read(f)) << f;
}

} // namespace
} // namespace tarnix
