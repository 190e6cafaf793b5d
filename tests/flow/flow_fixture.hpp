// Aquifers for the flow tests, set up in the model state exactly as the deck
// reader leaves them after the first deck: interior transmissivity with a
// non-conducting outer ring, interface terms by the harmonic mean of the two
// nodes' transmissivities, THCK = thickness * POROS where the aquifer conducts,
// heads equal to the water table, and the time loop just entered.
#pragma once

#include "state/model.hpp"
#include "support/analytic.hpp"
#include "support/test_support.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarnix::test {

// An aquifer for the flow solver: its grid, transmissivity, storage and the
// solver's iteration settings.
struct FlowProblem {
    int NX = 5, NY = 4;
    double XDEL = 10, YDEL = 10;
    // transmissivity of interior node (i,j) (L^2/s); the outer ring is set to 0
    std::function<double(int, int)> T = [](int, int) { return 0.01; };
    double thickness = 10;
    double POROS = 0.25;
    double S = 0;
    double ANFCTR = 1;
    double WT = 100; // constant water table where the aquifer is active
    int NITP = 10;
    int ITMAX = 200;
    double TOL = 1e-6;
};

// Fills the grid, parameters and maps of m from a, collects the listing in
// *listing, and sets KPER = 1, N = 0, SUMT = 0 (the state at the first time step).
void setup_aquifer(Model& m, const FlowProblem& a, std::string* listing);

// A node holding the water table wt through the leakance leak (1/s); its head
// starts at wt, as the deck reader sets HEAD = WT.
void make_leaky(Model& m, int i, int j, double leak, double wt);

// One time step of length dt as the run driver makes it: N + 1, TIM(N) = dt,
// SUMT + dt, then SIPFLO.
void flow_step(Model& m, double dt);

// The listing a row of three nodes (leaky ends, a well of 0.006 in the middle,
// TOL 0.5, ITMAX 0) ends with when its one iteration changes the head by 0.6:
// the termination lines, the head printout under `header` (its six header
// lines) and the head change. Written out by hand from the layouts.
std::vector<std::string> row_of_three_final_output(const std::vector<std::string>& header);

// The real printed after "label" on the first line of text containing it.
double value_after(const std::string& text, const std::string& label);

} // namespace tarnix::test
