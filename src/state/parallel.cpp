#include "state/parallel.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

#include <cstdlib>

namespace tarnix {

int parallel_min_items() {
    static const int n = [] {
        const char* v = std::getenv("TARNIX_PARALLEL_MIN_ITEMS");
        if (v == nullptr || *v == '\0') return 4096;
        const long k = std::strtol(v, nullptr, 10);
        return k < 1 ? 1 : (k > 1000000000 ? 1000000000 : int(k));
    }();
    return n;
}

int sweep_threads() {
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

} // namespace tarnix
