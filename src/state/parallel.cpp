#include "state/parallel.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// The processor and the system have eight-wide vectors; and they are used.
const bool wide_available =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"));
bool wide_on = wide_available;

} // namespace

bool wide_stages_available() {
    return wide_available;
}

bool wide_stages() {
    return wide_on;
}

void set_wide_stages(bool on) {
    wide_on = on && wide_available;
}

int parallel_min_items() {
    return min_items;
}

void set_parallel_min_items(int n) {
    min_items = n < 1 ? 1 : n;
}

int threads_for(long items) {
    return items / min_items < 2 ? 1 : sweep_threads();
}

int threads_for_cells(long cells) {
    return threads_for(4 * cells);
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

#ifdef _OPENMP // the thread defaults concern only a threaded build
namespace {

bool is_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Spin iterations of a waiting thread before it sleeps: well under a
// millisecond (about 0.7 ms here), longer than most of the one-thread stretches
// between a move's sweeps, so that on a quiet machine the threads are awake when
// the next sweep starts; the runtime's own default spins ten times as long. A
// shorter spin (1,000 rounds, tens of microseconds) put the threads to sleep
// between nearly every two sweeps and made the full-capacity deck 1.6 times
// slower on six threads.
constexpr const char* brief_spin = "30000";

bool default_count = false; // OMP_NUM_THREADS unset: the count follows the machine

// Processors the run may use: its CPU affinity (false if unknown).
bool allowed_set(cpu_set_t& cpus) {
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0;
}

int allowed_processors() {
    cpu_set_t cpus;
    return allowed_set(cpus) ? CPU_COUNT(&cpus) : 1;
}

// Tasks running or ready to run on the whole machine just now, this process
// included (the fourth field of /proc/loadavg, "running/total"); 0 if unknown.
int runnable_tasks() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr) return 0;
    double avg[3];
    int running = 0, total = 0;
    const int got =
        std::fscanf(f, "%lf %lf %lf %d/%d", &avg[0], &avg[1], &avg[2], &running, &total);
    std::fclose(f);
    return got == 5 ? running : 0;
}

// Processors of the allowed ones that other work is using, guessed from the
// tasks running on the whole machine just now: they are taken to fill first the
// processors this run may not use.
long busy_from_runnable_tasks(int allowed) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const long others = runnable_tasks() - 1 - (online - allowed);
    return others > 0 ? others : 0;
}

// Seconds the allowed processors have been busy (user, system, interrupts and
// time taken by the host: /proc/stat), this process's own processor time, and
// the time on a steady clock, all read at one moment.
struct Usage {
    double busy = 0.0, own = 0.0, wall = 0.0;
    bool known = false;
};

double seconds_of(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

Usage usage_now(const cpu_set_t& cpus) {
    Usage u;
    const long tick = sysconf(_SC_CLK_TCK);
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr || tick <= 0) {
        if (f != nullptr) std::fclose(f);
        return u;
    }
    char line[512];
    unsigned long long ticks = 0;
    int seen = 0;
    // the processor lines come first; the long lines after them are not read
    while (std::fgets(line, sizeof line, f) != nullptr && line[0] == 'c' && line[1] == 'p') {
        int cpu = 0;
        unsigned long long user, nice, system, idle, iowait, irq, softirq, steal;
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &user, &nice,
                        &system, &idle, &iowait, &irq, &softirq, &steal) != 9)
            continue;
        if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &cpus)) continue;
        ticks += user + nice + system + irq + softirq + steal;
        ++seen;
    }
    std::fclose(f);
    if (seen == 0) return u;
    u.busy = double(ticks) / double(tick);
    u.own = seconds_of(CLOCK_PROCESS_CPUTIME_ID);
    u.wall = seconds_of(CLOCK_MONOTONIC);
    u.known = true;
    return u;
}

// The default number of threads: the allowed processors that other work is
// not using. A sweep's threads meet at its end, so a thread without a core of
// its own holds up all the others: on a busy machine fewer threads finish
// sooner. What other work uses is measured on the allowed processors since the
// last count was set (their busy time less this run's own processor time), once
// a tenth of a second or more has gone by; before the first such measure it is
// guessed from the tasks running on the whole machine.
int free_processors() {
    static Usage last;
    static int count = 0;
    cpu_set_t cpus;
    if (!allowed_set(cpus)) return 1;
    const int allowed = CPU_COUNT(&cpus);
    // a count of less than a tenth of a second ago stands (a small deck's time
    // steps come far more often than that)
    if (last.known && count > 0 && seconds_of(CLOCK_MONOTONIC) - last.wall < 0.1)
        return count < allowed ? count : allowed;
    const Usage now = usage_now(cpus);
    long busy = 0;
    if (now.known && last.known) {
        const double window = now.wall - last.wall;
        const double others = ((now.busy - last.busy) - (now.own - last.own)) / window;
        busy = others > 0.0 ? long(others + 0.5) : 0;
    } else {
        busy = busy_from_runnable_tasks(allowed);
    }
    last = now;
    count = busy >= allowed ? 1 : int(allowed - busy);
    return count;
}

} // namespace
#endif

namespace {
int fewest_used = 0, most_used = 0; // 0: no step yet
} // namespace

void follow_machine_load() {
#ifdef _OPENMP
    if (default_count) omp_set_num_threads(free_processors());
#endif
    const int n = sweep_threads();
    if (fewest_used == 0 || n < fewest_used) fewest_used = n;
    if (n > most_used) most_used = n;
}

void threads_used(int& fewest, int& most) {
    fewest = fewest_used == 0 ? sweep_threads() : fewest_used;
    most = most_used == 0 ? sweep_threads() : most_used;
}

void apply_thread_defaults(char** argv, bool one_is_enough) {
#ifdef _OPENMP
    default_count = !is_set("OMP_NUM_THREADS");
    if (default_count && one_is_enough) {
        // a small run: one thread, which never waits for another
        default_count = false;
        set_sweep_threads(1);
    }
    follow_machine_load();
    if (is_set("OMP_WAIT_POLICY") || is_set("GOMP_SPINCOUNT")) return;
    if (allowed_processors() < 2 || (!default_count && sweep_threads() < 2)) return; // no waits
    if (setenv("GOMP_SPINCOUNT", brief_spin, 1) != 0) return;
    execv("/proc/self/exe", argv);
    // not restarted (no /proc): the run goes on with the runtime's own wait
#else
    (void)argv;
    (void)one_is_enough;
#endif
}

} // namespace tarnix
