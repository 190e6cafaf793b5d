/*
 * Turns the deck on disk into a model stopped just short of its first particle move. Two records
 * of the deck are rewritten as text, and the changed deck then passes through the simulator's own
 * reader and preparation, so a benchmark size differs from the stored deck only in its input. The
 * flow solution, velocities and move factors follow in that order, since each works from the model
 * state left by the one before.
 */
#include "bench_run.hpp"

#include "chemistry/chemistry.hpp"
#include "driver/deck_reader.hpp"
#include "driver/driver.hpp"
#include "flow/flow.hpp"
#include "transport/particle_kernels.hpp"
#include "transport/transport.hpp"
#include "velocity/velocity.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarnix::bench {

namespace {

std::string deck_path() {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/decks/full-capacity/input.dat";
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The deck with another NPTPND (11th value of the control record) and subgrid width.
std::string patched_deck(int NPTPND, int columns) {
    std::ifstream in(deck_path());
    if (!in) throw std::runtime_error("cannot read " + deck_path());
    std::ostringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines = split_lines(all.str());
    // A deck with too few lines or control values makes at() throw std::out_of_range.
    std::istringstream control(lines.at(1));
    std::vector<long> v;
    for (long x; control >> x;) v.push_back(x);
    v.at(10) = NPTPND;
    std::ostringstream c;
    for (std::size_t k = 0; k < v.size(); ++k) c << (k ? " " : "") << v[k];
    lines[1] = c.str();
    // the subgrid record follows the three particle-set records
    std::istringstream sub(lines.at(5));
    int ix1, iy1, ix2, iy2;
    sub >> ix1 >> iy1 >> ix2 >> iy2;
    // Both end columns count: with ix1 = 3, 105 columns end at 107.
    ix2 = ix1 + columns - 1;
    lines[5] = std::to_string(ix1) + " " + std::to_string(iy1) + " " + std::to_string(ix2) + " " +
               std::to_string(iy2);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

} // namespace

std::unique_ptr<BenchRun> prepare_full_capacity(int NPTPND, int columns) {
    auto r = std::make_unique<BenchRun>();
    Model& m = *r->model;
    m.io.memory = &r->files;
    m.io.input.assign(patched_deck(NPTPND, columns), "input.dat");
    open_result_file(m, m.io.listing, "tarnix.out");
    open_result_file(m, m.io.profile, "bioprof.out");
    open_result_file(m, m.io.head, "biohead.out");
    m.drv.TSTART = 0;
    m.run.KPER = 0;
    RDDECK(m);
    prepare_run(m, simulator_operations());
    // the first time step, up to its particle moves
    auto& run = m.run;
    auto& t = m.time;
    run.KPER = 1;
    run.N = 1;
    m.drv.DT = t.TIM(1);
    t.SUMT = t.SUMT + m.drv.DT;
    run.ILAST = 0;
    SIPFLO(m);
    VELDSP(m, 1);
    // Takes the step just added off again, so SUMTCH is the time at which the step starts.
    t.SUMTCH = t.SUMT - t.TIM(1);
    step_factors(m);
    step_cell_factors(m);
    run.IMOV = 1;
    // Drops the text written during preparation; the string itself stays, because m.io.memory
    // points to it.
    r->files.clear();
    return r;
}

long particles_in_use(const Model& m) {
    long n = 0;
    // NPTM bounds the slots to scan, and a zero first coordinate marks a slot as empty.
    for (int kp = 1; kp <= m.run.npset; ++kp)
        for (int ip = 1; ip <= m.set.NPTM(kp); ++ip)
            if (m.pt.PART(1, ip, kp) != 0.0) ++n;
    return n;
}

} // namespace tarnix::bench
