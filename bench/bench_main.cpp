// The benchmark program: every bench/*.cpp registers its benchmarks here.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
