// Sweeps over cells and particles on several threads (OpenMP, OMP_NUM_THREADS
// threads; one thread in a build without OpenMP). Only work whose items are
// independent of one another is shared out: every sum whose value depends on the
// order of its terms, every listing line and the numbering of particles stay in
// one thread and in their order, so that a run gives the same files, digit for
// digit, on any number of threads.
#pragma once

#include <atomic>

namespace tarnix {

// A sweep of fewer than twice this many items (cells or particles) stays on one
// thread: starting threads for less, and keeping them waiting between sweeps,
// would cost more than it saves. 4096 unless the environment variable
// TARNIX_PARALLEL_MIN_ITEMS gives another count, or a check sets one (the checks of
// identical results use 1, to run small decks through the threaded paths).
int parallel_min_items();
void set_parallel_min_items(int n);

// Number of threads the sweeps run on, and its setting for the rest of the process.
int sweep_threads();
// Threads for a sweep over `items` cells or particles: one for a sweep too small
// to feed two threads with parallel_min_items() items each, else sweep_threads().
// Never a count in between: the runtime ends the threads that a smaller team
// leaves out, and starts new ones for the next larger team (a few hundred
// microseconds each time, and the new threads start with empty caches, on
// whichever cores the system gives them).
int threads_for(long items);
// Threads for a sweep over `cells` cells: a cell's update costs some times the
// move of a particle (every solute, dispersion from its neighbours, the mass
// balance), so a quarter as many cells as items feed a thread.
int threads_for_cells(long cells);
void set_sweep_threads(int n);

// A sweep cut into `threads` blocks of `pieces` pieces each, taken[t] counting the
// pieces of block t taken so far (cleared before the sweep): thread `me` takes the
// pieces of its own block first, then those the others have left, in turn from
// the next block on, as they come free. Each call gives the next one, block t and
// its piece n, and false when none is left; `looked` (0 at the start) is how many
// blocks the thread has looked at.
inline bool take_piece(int* taken, int threads, int pieces, int me, int& looked, int& t, int& n) {
    for (; looked < threads; ++looked) {
        t = (me + looked) % threads;
        n = std::atomic_ref<int>(taken[t]).fetch_add(1);
        if (n < pieces) return true;
    }
    return false;
}

// Whether the stages written for eight-wide vectors (the first stages of a move
// and the cells of the hand-back, eight particles at a time; the plain cells of
// the cell update, eight at a time) are used: available where the processor and
// the system have such vectors, and then on unless switched off (a check
// compares both ways; the files are the same). Each lane does what the
// one-at-a-time code does, in the same order.
bool wide_stages_available();
bool wide_stages();
void set_wide_stages(bool on);
// What a function of those stages is compiled for: `[[TARGET_WIDE]]`.
#define TARGET_WIDE gnu::target("avx512f,avx512vl")

// The program's defaults for what the user left open, applied in main before
// anything else is done. The number of threads: with OMP_NUM_THREADS unset, one
// when `one_is_enough` (a run none of whose sweeps could feed a second thread),
// else the processors the run may use (its CPU affinity) that other work is not
// using, measured on those processors since the last time step began
// (follow_machine_load), and each sweep takes no more of them than its items can
// feed (threads_for). The wait: with neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT
// set, a thread that waits for the others spins only briefly and then sleeps,
// so that on a busy machine the cores go to the threads that have work instead
// of to threads spinning for ones that have no core. The runtime reads its wait
// setting once, as the program is loaded, before main: the setting is therefore
// put into the environment and the program started again in place, once (not
// when the run has one thread only).
void apply_thread_defaults(char** argv, bool one_is_enough);
// When the count follows the machine (OMP_NUM_THREADS unset, and more than one
// thread's work), sets the number of threads to the allowed processors free of
// other work; otherwise does nothing.
void follow_machine_load();
// The fewest and the most threads the run's time steps were given (by
// follow_machine_load, or sweep_threads() when the user set the count): the
// timing table reports them.
void threads_used(int& fewest, int& most);

} // namespace tarnix
