#include "verification_support.hpp"

#include "driver/deck_reader.hpp"
#include "flow/flow.hpp"

#include <cstdlib>
#include <stdexcept>

namespace tarnix::test {

namespace {

std::function<void(Model&)> observer;

void flow_and_observe(Model& m) {
    SIPFLO(m);
    if (observer) observer(m);
}
void nothing(Model&) {}
void nothing_set(Model&, int) {}

} // namespace

void run_flow_only(Model& m, const std::string& deck, std::string* listing,
                   std::function<void(Model&)> after_flow) {
    m.io.input.assign(deck, "input.dat");
    m.io.listing.capture(listing, "tarnix.out");
    RDDECK(m);
    observer = std::move(after_flow);
    const Operations ops{RDDECK, nothing_set, flow_and_observe, HEDOUT,
                         nothing_set, nothing, nothing};
    run_periods(m, ops);
    observer = nullptr;
    m.io.listing.flush();
}

std::vector<double> values_after(const std::string& text, const std::string& label) {
    std::vector<double> out;
    for (std::size_t at = text.find(label); at != std::string::npos;
         at = text.find(label, at + label.size()))
        out.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
    return out;
}

double last_value_after(const std::string& text, const std::string& label) {
    auto v = values_after(text, label);
    if (v.empty()) throw std::runtime_error("no line with " + label);
    return v.back();
}

double first_value_after(const std::string& text, const std::string& label) {
    auto v = values_after(text, label);
    if (v.empty()) throw std::runtime_error("no line with " + label);
    return v.front();
}

} // namespace tarnix::test
