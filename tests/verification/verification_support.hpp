// Running verification decks: the whole program in a temporary folder, or the
// flow part alone through the driver's period loop with an observer after every
// flow solution.
#pragma once

#include "driver/driver.hpp"
#include "state/model.hpp"
#include "support/analytic.hpp"
#include "support/deck_builder.hpp"
#include "support/test_support.hpp"
#include "support/verification_record.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarnix::test {

// Reads the deck and runs its periods with the flow solver and head output only;
// `after_flow` sees the model after every flow solution. The listing is collected
// in *listing.
void run_flow_only(Model& m, const std::string& deck, std::string* listing,
                   std::function<void(Model&)> after_flow);

// The value printed after `label` on the last (or first) line of text containing it.
double last_value_after(const std::string& text, const std::string& label);
double first_value_after(const std::string& text, const std::string& label);
// Every value printed after `label`, in the order of the text.
std::vector<double> values_after(const std::string& text, const std::string& label);

// A whole run of the program on a deck in a fresh folder, with the files a user
// reads afterwards.
struct RunFiles {
    int status = -1;
    std::string listing, profile;
};
RunFiles run_program(const Deck& d);

// One block of the profile file "bioprof.out": its time and, by subgrid column,
// the concentration of every solute along the second row of the subgrid.
struct ProfileBlock {
    double days = 0;
    std::vector<std::vector<double>> c; // c[ii - 1][ks - 1]
};
std::vector<ProfileBlock> read_profiles(const std::string& text, int nsol);

// One chemical mass balance of the listing, with the step and move of its
// printout.
struct ChemicalBalance {
    int N = 0, IMOV = 0, ks = 0;
    double days = 0;
    double mass_in_boundaries = 0, mass_out_boundaries = 0, mass_adsorbed = 0;
    double initial_dissolved = 0, present_dissolved = 0;
    double err1 = 0;       // residual over the mass that entered
    bool has_err2 = false; // the comparison with the initial mass was printed
    double err2 = 0;
};
std::vector<ChemicalBalance> read_chemical_balances(const std::string& listing);

// The error (percent) of every water mass balance of the listing, in order.
std::vector<double> read_water_budget_errors(const std::string& listing);

// The strip of the one-dimensional cases: 120 active cells of 5 m in one row,
// 10 m wide and 10 m thick, porosity 0.25, T = 0.01 m2/s; the end nodes leak with
// 1/s towards source-bed heads 1.7 m apart, about 1 m/day of flow. Dispersivity
// 10 m, 16 particles per node (four along the strip). One year of steady flow in
// ten steps, printed every second step and every fourth move.
namespace strip {
constexpr int NX = 122;
constexpr double dx = 5, dy = 10, T = 0.01, thick = 10;
constexpr double poros = 0.25, leak = 1.0, dH = 1.7, C0 = 100;
constexpr double beta = 10;
} // namespace strip

// The strip's deck, water entering at the upstream end with concentration `inflow`.
Deck strip_deck(double inflow);
// Steady seepage velocity of the strip: the head difference drives the flow
// through the two leakances and the 119 faces between the cells in series.
double strip_velocity();
// Distance of node ii from the inlet. The inflow cell mixes what enters along its
// whole length, so the column starts at its upstream face, half a cell before
// its node (column 2).
double strip_x(int ii);

} // namespace tarnix::test
