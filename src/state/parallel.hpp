// Sweeps over cells and particles on several threads (OpenMP, OMP_NUM_THREADS
// threads; one thread in a build without OpenMP). Only work whose items are
// independent of one another is shared out: every sum whose value depends on the
// order of its terms, every listing line and the numbering of particles stay in
// one thread and in their order, so that a run gives the same files, digit for
// digit, on any number of threads.
#pragma once

namespace tarnix {

// Each thread of a sweep takes at least this many items (cells or particles), and
// a smaller sweep stays on one thread: starting threads for less, and keeping them
// waiting between sweeps, would cost more than it saves. 4096 unless the environment
// variable TARNIX_PARALLEL_MIN_ITEMS gives another count, or a check sets one (the
// checks of identical results use 1, to run small decks through the threaded paths).
int parallel_min_items();
void set_parallel_min_items(int n);

// Number of threads the sweeps run on, and its setting for the rest of the process.
int sweep_threads();
// Threads for a sweep over `items` cells or particles: at most sweep_threads(),
// and each with at least parallel_min_items() items (1 for a smaller sweep).
int threads_for(long items);
void set_sweep_threads(int n);

} // namespace tarnix
