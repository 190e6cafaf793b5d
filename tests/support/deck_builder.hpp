// Builds input decks for tests from named values, writing every fixed-column
// field so that it reads back as the intended value (a decimal point wherever
// implied decimals would otherwise apply). Maps default to constants.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnix::test {

// Text of width at most w that a real field with d implied decimals reads as v
// (as exactly as the width allows), right-justified in w columns.
std::string fixed_field(double v, int w, int d);
// Integer right-justified in w columns.
std::string int_field(long v, int w);

// A map of the deck: a constant (given = false) or a map scaled by fctr.
struct DeckMap {
    bool given = false;
    double fctr = 0;           // the constant, or the factor of a given map
    std::vector<double> value; // row by row, values before the factor is applied
    static DeckMap constant(double c) { return {false, c, {}}; }
};

struct DeckWell {
    int ix, iy;
    double q;              // L^3/s, negative = injection
    std::vector<double> c; // one concentration per solute
};

struct DeckCode {
    int kcode;
    double leak;
    std::vector<double> c; // one per solute
    double frech = 0;
    int irch = 0;
};

struct DeckSet {
    int IREACT = 0, nconc = 1, IMMOB = 0;
    std::vector<double> reaction; // the free-form reaction record, when there is one
};

struct Deck {
    std::string title = "TEST DECK";
    // control record
    int NTIM = 1, NPMP = 1, NX = 5, NY = 5, NPMAX = 1000, NPNT = 0, NITP = 10, ITMAX = 100;
    int NPTPND = 4, NPNTMV = 0, NPNTVL = 0, NPNTD = 0, NPDELC = 0, NPNCHV = 0;
    int ibio = 0, npop = 0;
    std::vector<DeckSet> sets{DeckSet{}};
    bool subgrid = false;
    std::array<int, 4> sub{}; // IX1, IY1, IX2, IY2
    // parameter record
    double PINT = 1, TOL = 0.001, POROS = 0.25, BETA = 0, S = 0, TIMX = 1, TINIT = 0;
    double XDEL = 100, YDEL = 100, DLTRAT = 0.3, CELDIS = 0.5, ANFCTR = 1;
    std::vector<std::array<int, 2>> obs;
    std::vector<DeckWell> wells;
    DeckMap trans = DeckMap::constant(0.01);
    DeckMap thick = DeckMap::constant(10);
    DeckMap rech = DeckMap::constant(0);
    DeckMap nodeid = DeckMap::constant(0);
    std::vector<DeckCode> codes;
    DeckMap wt = DeckMap::constant(100);
    std::vector<DeckMap> conc; // one per solute (subgrid); missing ones are constant 0
    std::string bio;           // the biodegradation records, verbatim (ibio > 0)
    std::string later;         // records of later periods, verbatim

    int nsol() const;
    std::string text() const;
};

} // namespace tarnix::test
