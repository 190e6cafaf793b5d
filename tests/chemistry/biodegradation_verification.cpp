// Batch decks through the whole simulator: a small aquifer without flow (no wells,
// no leakage, no recharge, steady heads), uniform initial concentrations and
// biomass, one move per time step over six pumping periods. Every active cell is a
// batch reactor, so the concentration and biomass maps printed at the end of each
// period must follow the reference integration of the same rate laws, within the
// first-order error of the explicit move, and halving the move must roughly halve
// the difference. The mass balance of every solute must close. Every reactor and
// law records its difference in the verification table, each law its range of
// convergence ratios and its largest mass-balance error.
#include "chemistry/monod_reference.hpp"
#include "driver/driver.hpp"
#include "support/test_support.hpp"
#include "support/verification_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tarnix {
namespace {

using namespace monod_reference;

constexpr int NMX = 5, NMY = 4; // the decks' grid, the outer ring outside the aquifer

std::string deck_text(const char* name) {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/tests/chemistry/decks/" + name);
}

// The deck with NTIM (first field) and ibio (eighteenth) of its control record replaced.
std::string with_control(const std::string& deck, int ntim, MonodLaw law) {
    const size_t start = deck.find('\n') + 1;
    const size_t end = deck.find('\n', start);
    std::istringstream in(deck.substr(start, end - start));
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    fields.at(0) = std::to_string(ntim);
    fields.at(17) = std::to_string(int(law));
    std::string control;
    for (const auto& f : fields) control += (control.empty() ? "" : " ") + f;
    return deck.substr(0, start) + control + deck.substr(end);
}

// One printout of the maps: cell (ii, jj) of every solute, then of every population.
struct Maps {
    double solute[NSOLMAX][NMX][NMY];
    double biomass[NPOPMAX][NMX][NMY];
};

// Reads the NMY rows of NMX values that follow a map heading.
void read_map(std::istringstream& in, double (&map)[NMX][NMY]) {
    std::string line;
    for (int jj = 0; jj < NMY; ++jj) {
        std::getline(in, line);
        std::istringstream row(line);
        for (int ii = 0; ii < NMX; ++ii) row >> map[ii][jj];
    }
}

// Every concentration printout of the listing, in order.
std::vector<Maps> printed_maps(const std::string& listing, int nsol, int npop) {
    std::vector<Maps> out;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line != "1CONCENTRATION") continue;
        Maps maps{};
        while (std::getline(in, line) && line.rfind(" Solute", 0) != 0) {}
        for (int ks = 0; ks < nsol; ++ks) {
            if (ks > 0) std::getline(in, line); // the next " Solute" heading
            read_map(in, maps.solute[ks]);
        }
        for (int p = 0; p < npop; ++p) {
            std::getline(in, line); // " population"
            read_map(in, maps.biomass[p]);
        }
        out.push_back(maps);
    }
    return out;
}

// Values of every "label = value" line of the listing.
std::vector<double> listed_values(const std::string& listing, const std::string& label) {
    std::vector<double> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(label);
        if (at != std::string::npos)
            out.push_back(std::strtod(line.c_str() + at + label.size(), nullptr));
    }
    return out;
}

struct DeckRun {
    std::vector<Maps> maps;
    std::vector<double> residual_percent; // ERR2 of every solute and mass-balance printout
};

DeckRun run_deck(const Reactor& r, int ntim, MonodLaw law) {
    test::TempDir dir;
    dir.write("input.dat", with_control(deck_text(r.deck), ntim, law));
    EXPECT_EQ(run_in_directory(dir.path()), 0);
    const std::string listing = dir.read("tarnix.out");
    return {printed_maps(listing, r.nsol, r.npop),
            listed_values(listing, "ERROR  (AS PERCENT)    = ")};
}

// Largest difference between the printed maps (every active cell) and the reference
// at the end of each period, each quantity scaled by its largest reference value.
double difference_from_reference(const Reactor& r, const std::vector<Maps>& maps,
                                 const std::vector<std::vector<double>>& ref) {
    double worst = 0.0;
    for (int v = 0; v < NV; ++v) {
        const bool solute = v < NSOLMAX;
        const int k = solute ? v : v - NSOLMAX;
        if (k >= (solute ? r.nsol : r.npop)) continue;
        double scale = 0.0;
        for (const auto& y : ref) scale = std::max(scale, std::fabs(y[v]));
        if (scale == 0.0) continue;
        for (size_t s = 0; s < ref.size(); ++s)
            for (int ii = 1; ii < NMX - 1; ++ii)
                for (int jj = 1; jj < NMY - 1; ++jj) {
                    const double c =
                        solute ? maps[s].solute[k][ii][jj] : maps[s].biomass[k][ii][jj];
                    worst = std::max(worst, std::fabs(c - ref[s][v]) / scale);
                }
    }
    return worst;
}

// What a law's cases measured, for the table.
struct LawFigures {
    double ratio_low = 1e300, ratio_high = 0, worst_error = 0;
};

TEST(MonodBatchDecks, FollowTheReferenceAtFirstOrderWithClosedMassBalance) {
    const int periods = 6, ntim = 50;
    LawFigures figures[2]; // multiplicative, minimum
    for (const Reactor& r : reactors()) {
        for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
            const char* law_name = law == MonodLaw::Minimum ? "minimum" : "multiplicative";
            SCOPED_TRACE(std::string(r.deck) + ", " + law_name);
            const auto ref = reference(r, law, periods, 4000);
            const DeckRun coarse = run_deck(r, ntim, law);
            const DeckRun fine = run_deck(r, 2 * ntim, law);
            // the initial printout, then one at the end of every period
            ASSERT_EQ(coarse.maps.size(), size_t(periods + 1));
            ASSERT_EQ(fine.maps.size(), size_t(periods + 1));
            // the ring outside the aquifer stays empty
            EXPECT_EQ(coarse.maps.back().solute[0][0][0], 0.0);
            const double d1 = difference_from_reference(r, coarse.maps, ref);
            const double d2 = difference_from_reference(r, fine.maps, ref);
            std::printf("[ deck  ] %-26s %-14s difference %.3e (TIMV) %.3e (TIMV/2) ratio %.2f\n",
                        r.deck, law_name, d1, d2, d1 / d2);
            EXPECT_LT(d1, 0.08);
            EXPECT_GT(d1 / d2, 1.6);
            EXPECT_LT(d1 / d2, 2.4);
            // Degradation and production are booked exactly as the cells lose and gain.
            // The minimum law has no availability cut: a move that would take more of a
            // solute than the cell holds ends at zero, and the booked degradation then
            // exceeds the loss by the clipped amount (up to two hundredths of a percent
            // of the mass here, on the coarse moves of two of the decks).
            double worst_error = 0.0;
            for (const DeckRun* run : {&coarse, &fine}) {
                EXPECT_FALSE(run->residual_percent.empty());
                for (double e : run->residual_percent)
                    worst_error = std::max(worst_error, std::fabs(e));
            }
            std::printf("          largest mass-balance error %.1e %%\n", worst_error);
            EXPECT_LT(worst_error, law == MonodLaw::Multiplicative ? 1e-6 : 0.05)
                << "mass-balance error in percent";

            test::record_verification(
                {std::string("batch reactor, ") + law_name + " Monod, " + r.name,
                 "solute and biomass maps at the end of six periods (listing), every active cell",
                 "fourth-order Runge-Kutta integration of the same rate laws, 4000 substeps a "
                 "period",
                 "max |C - Cref| / max Cref of each quantity, one move a step", d1, 0.08,
                 "the first-order error of the explicit move (halving the move halves it)"});
            LawFigures& f = figures[law == MonodLaw::Minimum ? 1 : 0];
            f.ratio_low = std::min(f.ratio_low, d1 / d2);
            f.ratio_high = std::max(f.ratio_high, d1 / d2);
            f.worst_error = std::max(f.worst_error, worst_error);
        }
    }
    for (MonodLaw law : {MonodLaw::Multiplicative, MonodLaw::Minimum}) {
        const bool minimum = law == MonodLaw::Minimum;
        const LawFigures& f = figures[minimum ? 1 : 0];
        const std::string law_name = minimum ? "minimum" : "multiplicative";
        char range[80];
        std::snprintf(range, sizeof range, "the ratios run from %.2f to %.2f; ", f.ratio_low,
                      f.ratio_high);
        test::record_verification(
            {"batch reactors, " + law_name + " Monod, convergence",
             "difference at the move against the difference at half the move, six reactors",
             "first-order convergence of the explicit move: a ratio of 2",
             "max |ratio - 2| over the six reactors",
             std::max(std::fabs(f.ratio_low - 2), std::fabs(f.ratio_high - 2)), 0.4,
             std::string(range) + "the accepted ratios are 1.6 to 2.4"});
        test::record_verification(
            {"batch reactors, " + law_name + " Monod, mass balance",
             "chemical mass-balance errors of the listing, six reactors, both move lengths",
             "conservation of mass: degradation and production booked as the cells lose and gain",
             "max |ERROR (AS PERCENT)|", f.worst_error, minimum ? 0.05 : 1e-6,
             minimum ? "the minimum law has no availability cut: a move that would take more than "
                       "a cell holds ends at zero and books the clipped amount as degraded"
                     : "rounding only"});
    }
}

} // namespace
} // namespace tarnix
