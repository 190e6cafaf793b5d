// The whole input deck read at once, before anything is simulated: the first deck
// and the records of every later pumping period, with every check the reading
// makes, so that a bad record of the last period stops a run before its first
// time step instead of hours into it.
#pragma once

#include "state/model.hpp"

#include <functional>
#include <string>

namespace tarnix {

// Reads the deck input.dat of folder m.io.dir with every check: the first deck and
// the records of every later pumping period, into m, writing no result file. A deck
// already in m.io.input (assigned by a test or a harness) is read instead of the
// file. The listing lines the reading prints (echo, warning lines) are collected
// in *listing, or neither formatted nor kept when listing is null. After the first
// deck (period 1) and after each later period's records calls after_period(m,
// period) when given. Throws Stop exactly as a run would at the first bad record;
// a deck that ends before its last period stops with "NPMP = n, but the deck ends
// at line N, after period p". Lines left after the last record the deck needs get
// a warning (m.io.input.warn: standard error).
//
// A later period is read with the state the first deck left (the initial
// concentrations), not with the one its run would reach, so of what a period's
// records form only RF2MIN can differ from the run's (it follows the period's
// largest concentration); everything the records hold is as the run reads it.
void read_whole_deck(Model& m, std::string* listing,
                     const std::function<void(const Model&, int period)>& after_period = {});

// The run's check before its first time step: the deck of m (already open in
// m.io.input) read whole by read_whole_deck on a model of its own, which is freed
// again. Throws the Stop the run would meet; prints the reading's warnings.
void check_whole_deck(const Model& m);

} // namespace tarnix
