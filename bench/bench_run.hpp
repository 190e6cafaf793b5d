// The state of a full-capacity run just before its first particle move, for the
// benchmarks of the move and the cell update: the whole-run deck of
// bench/decks/full-capacity read by the deck reader, its particle sets generated,
// the first flow step solved and its velocities and move factors formed. All
// result files go to memory.
#pragma once

#include "state/model.hpp"

#include <memory>
#include <string>

namespace tarnix::bench {

struct BenchRun {
    std::string files; // every result file of the run, in memory (outlives the model's files)
    std::unique_ptr<Model> model = make_model();
};

// The run with NPTPND particles per node on a subgrid of `columns` columns
// (the deck's first columns; 210 is the whole subgrid of the deck).
std::unique_ptr<BenchRun> prepare_full_capacity(int NPTPND = 4, int columns = NMXMAX);

// Particles in use in every set.
long particles_in_use(const Model& m);

} // namespace tarnix::bench
