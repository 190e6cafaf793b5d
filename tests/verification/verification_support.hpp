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

} // namespace tarnix::test
