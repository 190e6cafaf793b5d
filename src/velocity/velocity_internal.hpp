// The pieces of one velocity call, shared by the two files of this folder and
// open to the tests: the velocity pass, the form conversions, the output triggers,
// the stability criteria with the number of moves, the dispersion coefficients and
// their printout.
#pragma once

#include "state/model.hpp"

namespace tarnix {

// Whether an output option (NPNTVL, NPNCHV) asks for output in step N: -1 the first
// step of the period, -2 its last step (N = NTIM or ILAST = 1), V > 0 every V-th step.
bool output_triggered(int V, int N, int NTIM, int ILAST);

// Whether the velocities of this step are computed afresh: steady flow keeps those
// of the first step of the run, or of the first step of a redefined period.
bool velocities_recomputed(const Model& m);

// Face flows, node velocities (velocity form), largest face velocities and the
// injection time limit of set KPSEL; clears the dispersion coefficients.
void velocity_pass(Model& m, int KPSEL);

// Node values of the interior active nodes between velocity form (L/s) and flux
// form (velocity times THCK, L^2/s).
void to_velocity_form(Model& m);
void to_flux_form(Model& m);

// Listing maps of VX and VY, and one block of biovel.out (opened at its first use).
void print_velocities(Model& m);
void write_velocity_file(Model& m);

// Stability criteria, number and length of the moves and, with BETA != 0, the
// dispersion coefficients and the dispersion criterion, with their listing lines.
void stability_and_dispersion(Model& m, int KPSEL);

// Dispersion coefficients on the faces of the transport subgrid.
void dispersion_coefficients(Model& m);

// Coefficient maps of the listing when NPNTD asks for them in this step.
void print_dispersion_coefficients(Model& m);

// Number of whole move lengths in a time step, TIM/limit truncated toward zero;
// stops the run when the moves could not be counted (the quotient is not a number
// or would give 2,147,483,647 moves or more). `what` names the limit ("TIMV").
int whole_moves(const Model& m, double quotient, const char* what);

} // namespace tarnix
