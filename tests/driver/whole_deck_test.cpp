// The whole deck is read before the first time step: a fault in the records of a
// later pumping period stops the run after the first deck's echo, with the message
// reading that period would have given; lines the deck does not need are named on
// standard error; and the dry pass hands every period to its caller.
#include "deck_test_support.hpp"
#include "driver/driver.hpp"
#include "driver/whole_deck.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

// pumping_periods.dat: five periods; period 4 is lines 17-19 (a new well on line
// 19), period 5 lines 20-21.
std::string cut_after(const std::string& deck, std::size_t n) {
    auto lines = split_lines(deck);
    lines.resize(n);
    return join_lines(lines);
}

// The first deck's echo and the stop the period-by-period reading meets.
struct Reading {
    std::string first_deck;
    std::string message;
    bool to_listing = false;
};

Reading read_period_by_period(const std::string& deck) {
    DeckCase c(deck);
    Reading r;
    r.first_deck = c.first_deck();
    try {
        for (int kper = 2; kper <= c.m.run.NPMP; ++kper) c.period(kper);
    } catch (const Stop& s) {
        r.message = s.what();
        r.to_listing = s.to_listing;
    }
    return r;
}

TEST(WholeDeck, ALaterPeriodsFaultStopsTheRunBeforeItsFirstStep) {
    const std::string deck = fixture("pumping_periods.dat");
    struct Case {
        const char* what;
        std::string deck;
        const char* message;
    } cases[] = {
        {"a well outside the grid in period 4",
         with_line(deck, 19, "    9    3      0.02       0.0       0.0"), "input.dat, line 19"},
        {"the redefinition record of period 5 missing", cut_after(deck, 20),
         "end-of-file during read"},
        {"a deck that ends before its last period", cut_after(deck, 19),
         "input.dat: NPMP = 5, but the deck ends at line 19, after period 4"},
    };
    for (const auto& c : cases) {
        const Reading expected = read_period_by_period(c.deck);
        ASSERT_NE(expected.message.find(c.message), std::string::npos)
            << c.what << ": " << expected.message;
        TempDir dir;
        dir.write("input.dat", c.deck);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_in_directory(dir.path()), 1) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarnix: " + expected.message + "\n")
            << c.what;
        // nothing simulated: the listing holds the first deck's echo and the stop
        EXPECT_EQ(dir.read("tarnix.out"),
                  expected.first_deck +
                      (expected.to_listing ? " *** STOP ***  " + expected.message + "\n" : ""))
            << c.what;
        EXPECT_EQ(dir.read("bioprof.out"), "") << c.what;
    }
}

TEST(WholeDeck, LinesAfterTheLastRecordAreNamedOnStandardErrorOnly) {
    const std::string deck =
        read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat");
    TempDir plain, longer;
    plain.write("input.dat", deck);
    longer.write("input.dat", deck + "0\n\n    1    2   10\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_in_directory(plain.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("warning"), std::string::npos);
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_in_directory(longer.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarnix: warning: input.dat, lines 74 to 76: not read: the records NPMP = 1 asks "
              "for end at line 73; is a pumping period missing from NPMP?\n");
    EXPECT_EQ(longer.read("tarnix.out"), plain.read("tarnix.out"));
}

TEST(WholeDeck, HandsEveryPeriodToItsCallerAndWarnsOnce) {
    auto model = make_model();
    Model& m = *model;
    m.io.input.assign(fixture("pumping_periods.dat") + "7\n", "input.dat");
    std::string warnings;
    m.io.input.collect_warnings(&warnings);
    std::vector<std::pair<int, int>> seen; // period, NTIM
    std::string listing;
    read_whole_deck(m, &listing, [&](const Model& mm, int period) {
        EXPECT_EQ(mm.run.KPER, period);
        seen.push_back({period, mm.run.NTIM});
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 2}, {5, 3}}));
    EXPECT_EQ(warnings.find("line 22: not read"), warnings.rfind("line 22"));
    EXPECT_NE(warnings.find("input.dat, line 22: not read"), std::string::npos) << warnings;
    EXPECT_NE(listing.find("START PUMPING PERIOD NO.  5"), std::string::npos);
}

} // namespace
} // namespace tarnix::test
