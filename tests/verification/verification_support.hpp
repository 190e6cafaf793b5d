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

} // namespace tarnix::test
