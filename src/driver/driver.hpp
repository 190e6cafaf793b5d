// The run driver: opens the files, has the first deck read, prepares the
// observation-well files, generates the particles, runs the pumping periods and
// their time steps, and writes the final grids.
#pragma once

#include "state/model.hpp"

#include <string>

namespace tarnix {

// The operations the driver calls; tests replace them by recorders.
struct Operations {
    // the whole deck read before anything is simulated (check_whole_deck)
    void (*check_deck)(const Model&);
    void (*RDDECK)(Model&);
    void (*GENPT)(Model&, int kp);
    void (*SIPFLO)(Model&);
    void (*HEDOUT)(Model&);
    void (*VELDSP)(Model&, int KPSEL);
    void (*MOVPTS)(Model&);
    void (*write_final_grids)(Model&);
};

// The simulator's own operations.
const Operations& simulator_operations();

// Opens input.dat and the listing, profile and head files in m.io.dir.
void open_start_files(Model& m);
// After the first deck: profile and observation-well headers, concentration and
// population files, particle generation.
void prepare_run(Model& m, const Operations& ops);
// The pumping periods and their time steps.
void run_periods(Model& m, const Operations& ops);
// The whole run: start, periods, final grids. Throws Stop on every early end.
void run(Model& m, const Operations& ops);

// Runs the deck input.dat of the folder dir ("" for the working directory) with
// the simulator's operations; returns the exit status. Messages of stops go to
// standard error; every result file is flushed on every path.
int run_in_directory(const std::string& dir);

// Whether every sweep of the deck input.dat of folder dir stays on one thread
// however many there are: its nodes and cells, and its particles (NPTPND a cell,
// or NPMAX if fewer), each too few for a second thread (threads_for,
// threads_for_cells). Read from its title and control record alone; false when
// they cannot be read (the run then says why).
bool deck_fits_one_thread(const std::string& dir);

// Flushes every open result file without throwing (the way out after a stop).
void flush_all(Model& m) noexcept;

} // namespace tarnix
