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

// One extreme value that the deck reader would turn into an infinite or undefined
// quantity (an overflow, or a division by a subnormal number): the deck is
// rejected while it is read, naming the record and the values.
TEST(BadInput, ValuesThatMakeAQuantityOfTheDeckNotFinite) {
    const std::string P = "  0.21.E-4  0.2  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> lines; // 1-based line of the example, new text
        const char* message;
    } cases[] = {
        {"huge cell width",
         {{4, "  0.21.E-4  0.2  2.01.E-4  2.03600.1E308 10.0  0.2  0.5  1.0"}},
         "line 4, parameter record: the cell area XDEL * YDEL = Infinity is not a finite number "
         "(XDEL = 1e+308, YDEL = 10)"},
        {"subnormal cell width",
         {{4, "  0.21.E-4  0.2  2.01.E-4  2.03600.1-320 10.0  0.2  0.5  1.0"}},
         "line 4, parameter record: 1/XDEL = Infinity is not a finite number"},
        {"subnormal porosity",
         {{4, "  0.21.E-41-320  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0"}},
         "line 4, parameter record: 1/POROS = Infinity"},
        {"huge porosity",
         {{4, "  0.21.E-41E307  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0"}},
         "line 8, thickness map row: THCK * POROS at node (2,2) = Infinity is not a finite number "
         "(thickness 20, POROS = 1e+307)"},
        {"subnormal thickness",
         {{8, "0   1.E-320"}},
         "line 8, thickness map row: the conductivity at node (2,2) = Infinity"},
        {"huge transmissivity",
         {{7, "0    1.E308"}},
         "line 7, transmissivity map row: the conductance TMRX(2,2,1) = NaN is not a finite "
         "number (transmissivities 1e+308 and 1e+308, XDEL = 10)"},
        {"huge period",
         {{4, "1E3051.E-4  0.2  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0"}},
         "line 4, parameter record: the period length PINT * 365.25 days = Infinity"},
        {"huge step multiplier",
         {{4, "  0.21.E-4  0.2  2.01.E-41E3003600. 10.0 10.0  0.2  0.5  1.0"}},
         "line 4, parameter record: the time step TIM(3) = Infinity is not a finite number (PINT "
         "= 0.2, TIMX = 1e+300, TINIT = 3600)"},
        {"huge initial concentration",
         {{43, "1    1.E307"}},
         "line 59, initial-concentration map row: the initial dissolved mass of solute 1 = "
         "Infinity"},
        {"huge distribution coefficient",
         {{3, "    1    1    0"}, {4, P + "\n1.0E308 2.0 0.0"}},
         "line 5, reaction record: RF of particle set 1 = Infinity is not a finite number (1 + "
         "RHOB * DK / POROS with RHOB = 2, DK = 1e+308, POROS = 0.2)"},
        {"subnormal total concentration of exchange",
         {{3, "    4    1    0"}, {4, P + "\n2.0 1.5 0.1 1E-320 0.0"}},
         "line 5, reaction record: the retardation at the smallest concentration of particle set "
         "1 = NaN"},
        // a set without solutes has no retardation to slow its moves by
        {"nonlinear set without solutes",
         {{3, "    3    0    0"}},
         "line 3, particle-set record: IREACT(1) = 3 with nconc = 0"},
    };
    const auto lines = test::split_lines(example());
    for (const auto& c : cases) {
        auto mutated = lines;
        for (const auto& [line, text] : c.lines) mutated.at(std::size_t(line - 1)) = text;
        Outcome o = run_deck(joined(mutated, mutated.size()));
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_NE(o.err.find(std::string("input.dat, ") + c.message), std::string::npos)
            << c.what << ": " << o.err;
        EXPECT_NE(o.err.find("; the deck is rejected"), std::string::npos) << c.what;
    }
}

// A value that only overflows in the run stops it after the cell update of the
// move where a concentration or a microbial mass is no longer a number, instead
// of printing NaN maps and ending as if all went well.
TEST(BadInput, AConcentrationOrBiomassThatIsNoLongerFiniteStopsTheRun) {
    const auto plume = test::split_lines(test::read_file(
        std::string(TARNIX_SOURCE_DIR) + "/examples/biodegradation-plume/input.dat"));
    ASSERT_EQ(plume.at(99), "2 5.0E-6 1 0.4 0 0 0");
    ASSERT_EQ(plume.at(107), "1.0E-7 1.0E-7");
    struct Case {
        int line; // 1-based line of the example replaced
        const char* text;
        const char* err;
        const char* last;
    } cases[] = {
        {100, "2 1.0E308 1 0.4 0 0 0", // the growth rate of the first process
         "simulation stopped: the concentration of solute 1 is not finite at node (7,2), pumping "
         "period 1, time step 2, move 1",
         "0     *** SIMULATION STOPPED: CONCENTRATION OF SOLUTE 1 IS NOT FINITE AT NODE (  7,  2), "
         "PUMPING PERIOD   1, TIME STEP    2, MOVE    1 ***"},
        {108, "1.0E-7 -1.0E308", // a negative death rate of the second population
         "simulation stopped: the microbial mass of population 2 is not finite at node (2,2), "
         "pumping period 1, time step 1, move 1",
         "0     *** SIMULATION STOPPED: MICROBIAL MASS OF POPULATION 2 IS NOT FINITE AT NODE (  2, "
         " "
         "2), PUMPING PERIOD   1, TIME STEP    1, MOVE    1 ***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto lines = plume;
        lines.at(std::size_t(c.line - 1)) = c.text;
        test::TempDir dir;
        dir.write("input.dat", joined(lines, lines.size()));
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_in_directory(dir.path()), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        const std::string listing = dir.read("tarnix.out");
        const auto listing_lines = test::split_lines(listing);
        ASSERT_FALSE(listing_lines.empty());
        EXPECT_EQ(listing_lines.back(), c.last);
        EXPECT_EQ(listing.find("NaN"), std::string::npos);
        for (const char* f : {"biohead.out", "biocon1.out", "biopop1.out"})
            EXPECT_EQ(dir.read(f), "") << f;
    }
}

// What a deck may hold that reads as something other than its writer meant: a
// warning on standard error names the line (the run goes on, the listing does
// not change); a byte-order mark before the title is skipped without a word.
TEST(BadInput, SilentMisreadsAreSkippedOrWarnedOnStandardError) {
    struct Case {
        const char* what;
        int line; // 1-based line of the example replaced
        std::string text;
        const char* warning; // after "tarnix: warning: input.dat, "; empty: none
        bool same_listing;   // the listing of the example itself
    } cases[] = {
        {"byte-order mark", 1,
         "\xEF\xBB\xBF"
         "CONVERGENT TRACER TEST: ONE PUMPING WELL IN A CONFINED AQUIFER",
         "", true},
        {"tab", 4, "\t 0.21.E-4  0.2  2.01.E-4  2.03600. 10.0 10.0  0.2  0.5  1.0",
         "line 4, column 1 (parameter record): tab in a fixed-column record: a tab counts as one "
         "column",
         true},
        {"map factor left blank", 43, "1",
         "line 43, array-control record of an initial-concentration map: INPUT = 1 with a blank or "
         "zero factor FCTR: every value of the map is multiplied by 0",
         false},
        {"exponent without a point", 6, "   11    8      4E-3       0.0",
         "line 6, pumping-well record (layout (2I5 (10G10.2))), field 3: \"      4E-3\" has an "
         "exponent but no decimal point, so the layout's 2 implied decimals apply: it reads as "
         "4e-05",
         false},
    };
    auto run = [](const std::string& deck, std::string& err) {
        test::TempDir dir;
        dir.write("input.dat", deck);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_in_directory(dir.path()), 0);
        err = testing::internal::GetCapturedStderr();
        return dir.read("tarnix.out");
    };
    std::string err;
    const std::string reference = run(example(), err);
    EXPECT_EQ(err.find("warning"), std::string::npos) << err;
    const auto lines = test::split_lines(example());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mutated = lines;
        mutated.at(std::size_t(c.line - 1)) = c.text;
        const std::string listing = run(joined(mutated, mutated.size()), err);
        if (*c.warning) {
            const std::string warning = std::string("tarnix: warning: input.dat, ") + c.warning;
            EXPECT_NE(err.find(warning), std::string::npos) << err;
            // once, though the run reads the deck twice (the whole-deck check first)
            EXPECT_EQ(err.find(warning), err.rfind(warning)) << err;
            EXPECT_EQ(listing.find("warning: input.dat"), std::string::npos);
        } else {
            EXPECT_EQ(err.find("warning"), std::string::npos) << err;
        }
        if (c.same_listing) {
            EXPECT_EQ(listing, reference);
        }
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
