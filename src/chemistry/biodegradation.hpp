// Biodegradation of one cell over one particle move, as a kernel of plain values so
// that the rate laws can be checked on their own, and the check that every process
// names solutes and populations the run has.
#pragma once

#include "state/model.hpp"

#include <cmath>
#include <limits>

namespace tarnix {

// The two rate laws, equal to the deck's ibio codes.
enum class MonodLaw : int {
    Multiplicative = 1, // every substrate term multiplies the rate
    Minimum = 2,        // the most limiting substrate or nutrient term governs
};

// exp(x), kept for the last x asked: the cells that a plume has not reached grow
// their populations at the same rate, and std::exp gives the same value for the
// same argument every time.
class ExpOfLast {
  public:
    double operator()(double x) {
        if (!(x == x_)) {
            x_ = x;
            y_ = std::exp(x);
        }
        return y_;
    }

  private:
    double x_ = std::numeric_limits<double>::quiet_NaN(); // matches no argument
    double y_ = 1.0;
};

// What one subgrid cell brings to a biodegradation step and takes away from it.
struct BioCell {
    Array1<double, NSOLMAX> C;     //!< time-centred concentrations of the move (mg/L)
    Array1<double, NPOPMAX> BIOM;  //!< microbial mass; in: start of the move, out: end
    Array1<double, NPOPMAX> BIOM0; //!< initial microbial mass, the floor of BIOM
    Array1<double, NSOLMAX> RDEG;  //!< out: consumption rate of each solute (mg/L/s)
    Array1<double, NSOLMAX> RPROD; //!< out: production rate of each solute, negative (mg/L/s)
    //! the growth factor of each population over the move, for the next cell of a row
    ExpOfLast growth[NPOPMAX];
    //! the inputs and results of the last cell degraded by degrade_next_cell
    struct Last {
        bool kept = false;
        double C[NSOLMAX], BIOM[NPOPMAX], BIOM0[NPOPMAX];
        double RDEG[NSOLMAX], RPROD[NSOLMAX], BIOMout[NPOPMAX];
    } last;
};

// Rates of every solute and the biomass at the end of the move in one cell, for
// solutes 1..nsol and populations 1..npop, over a move of TIMV seconds.
void degrade_cell(const Biodegradation& bio, MonodLaw law, int nsol, int npop, double TIMV,
                  BioCell& cell);

// The same for the next cell of a row, with the parameters, law and move of the
// cells before it (a BioCell serves one row of one move): the cells that a plume
// has not reached have the concentrations and microbial masses of their
// neighbours to the last bit, and then take the last cell's results, which
// degrade_cell would give them again.
void degrade_next_cell(const Biodegradation& bio, MonodLaw law, int nsol, int npop, double TIMV,
                       BioCell& cell);

// Stops the run (input status) when a process, inhibitor or nutrient names a solute
// outside 1..nsol or a population outside 1..npop, or a list is longer than its
// capacity: the kernel would otherwise read and write beyond its arrays.
void check_biodegradation_indices(const Biodegradation& bio, int nsol, int npop);

} // namespace tarnix
