// The pieces of the deck reader, one file each: the head of the deck (control,
// parameter and reaction records with their echo), the maps, wells and initial
// concentrations, the biodegradation records, the records of later pumping
// periods, the time-step table, and the input checks that warn about or reject
// a deck. Only RDDECK (deck_reader.hpp) is called from outside.
#pragma once

#include "state/model.hpp"

#include <string>

namespace tarnix::deck {

// Lines of the records of the head of the deck that later checks name.
struct HeadLines {
    int control;   // the control record
    int parameter; // the parameter record (period length and time steps)
};

// Control, particle-set, subgrid, parameter and reaction records, with the
// first section of the echo (first deck only).
HeadLines read_head_records(Model& m);

// Time-step table of the current period, with its listing page (every call);
// `line` and `record` give the period length and time steps.
void build_time_steps(Model& m, int line, const char* record);

// Observation wells, pumping wells, maps, node codes, water table, initial
// heads and initial concentrations (first deck only).
void read_maps(Model& m, int control_line);

// The NREC pumping-well records of the current period, with their echo and the
// new RF2MIN of every set (first deck and redefinitions).
void read_pumping_wells(Model& m);

// Degradation processes, nutrients, populations and initial microbial mass.
void read_biodegradation(Model& m);

// The redefinition records of a later pumping period.
void read_redefinition(Model& m);

// RF2MIN(kp): the differential factor at the period's largest concentration
// CMAX(kp); a Freundlich set whose retardation grows with concentration takes
// its low-concentration factor instead. `record`, just read, set CMAX.
void update_rf2min(Model& m, int kp, const char* record);

// Listing line of the minimum nonlinear retardation factor of set kp.
void write_rf2min(Model& m, int kp);

// ---------------------------------------------------------------------------
// Input checks: warning lines (the run goes on) and rejections (the run stops).

// Line number the next record of input.dat starts on.
int next_record_line(const Model& m);

// Stops the run: a deck the simulator cannot hold or use. The message names
// input.dat, the line, the record and the reason (value and limit).
[[noreturn]] void reject(const Model& m, int line, const char* record, const std::string& why);

// Capacities and grid size of the control record.
void check_control_record(const Model& m, int line);
// nconc(kp) within its capacity.
void check_particle_set(const Model& m, int line, int kp);
// nconc(1..npset) adding up to nsol.
void check_solute_count(const Model& m, int line);
// Subgrid record positions and the subgrid size (with or without a subgrid record).
void check_subgrid(const Model& m, int line);
// Values of the parameter record that would divide by zero or give no time step.
void check_parameter_record(const Model& m, int line);
// Period length and time steps of a redefinition record (S and NPMP as read before).
void check_period_times(const Model& m, int line, const char* record);
// NTIM, NITP and ITMAX of a redefinition record.
void check_redefined_counts(const Model& m, int line);
// A grid position (observation well, pumping well) inside the primary grid.
void check_position(const Model& m, int line, const char* record, int ix, int iy);
// Particles of the pattern in the active subgrid cells against NPMAX.
void check_particle_count(const Model& m, int active_cells, int control_line);
// Counts and numbers of the biodegradation records.
void check_process_count(const Model& m, int line);
void check_process_record(const Model& m, int line, int ip);
// n solute numbers a(0), a(stride), ... within 1..nsol.
void check_solute_numbers(const Model& m, int line, const char* record, const int* a, int stride,
                          int n);
void check_nutrient_count(const Model& m, int line);
// A self-inhibition factor of 0 whose reciprocal would be taken.
void check_inhibition_record(const Model& m, int line);
// A quantity the deck reader forms from the deck's values, `what` naming it and
// `from` the values it is formed of: rejected when it is not a finite number
// (an overflow, or a division by a value too small to divide by).
void check_finite(const Model& m, int line, const char* record, const std::string& what, double v,
                  const std::string& from);
// "(i,j)", a node in a message.
std::string node_text(int i, int j);
// str(v) of the messages: 6 significant digits, "Infinity" and "NaN" as in the listing.
std::string value_text(double v);

// The NPTPND, one-dimensional and NITP lines after the execution parameters;
// an NPTPND or NITP the simulator cannot use is rejected after its line, and an
// ITMAX beyond the iteration history after them.
void warn_execution_parameters(Model& m, int control_line);
// The dispersivity warning of a nonlinear reaction block.
void warn_nonlinear_without_dispersion(Model& m);
// The initial-time-step warning of a transient time-step table.
void warn_initial_step(Model& m);
// The anisotropy warning and its reset of ANFCTR to 1.
void warn_anisotropy(Model& m);
// On standard error: an array-control record just read with INPUT = 1 and a
// blank or zero factor, which makes its map one of zeros.
void warn_zero_factor(const Model& m, const char* record, int INPUT, double FCTR);
// The node-by-node consistency checks at the end of the first deck.
void check_nodes(Model& m);

} // namespace tarnix::deck
