/*
 * Sizes a sweep's thread count from its item count, a process-wide minimum share and OpenMP's
 * thread limit.
 */
#include "state/parallel.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

#include <cstdlib>

namespace tarnix {

namespace {

int from_environment() {
    const char* v = std::getenv("TARNIX_PARALLEL_MIN_ITEMS");
    if (v == nullptr || *v == '\0') return 4096;
    const long k = std::strtol(v, nullptr, 10);
    // Text that is not a number parses as 0 and so gives 1, not 4096.
    return k < 1 ? 1 : (k > 1000000000 ? 1000000000 : int(k));
}

int min_items = from_environment();

} // namespace

int parallel_min_items() {
    return min_items;
}

void set_parallel_min_items(int n) {
    min_items = n < 1 ? 1 : n;
}

int threads_for(long items) {
    // Both writers of min_items keep it at least 1 for this division; 10000 items at 4096 allow
    // two threads.
    const long per = items / min_items;
    const int most = sweep_threads();
    return per < 1 ? 1 : (per < most ? int(per) : most);
}

int sweep_threads() {
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

void set_sweep_threads(int n) {
#ifdef _OPENMP
    omp_set_num_threads(n < 1 ? 1 : n);
#else
    (void)n;
#endif
}

} // namespace tarnix
