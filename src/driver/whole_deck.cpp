// The dry pass over the whole deck: the deck reader run on every period's records
// in turn, as the run will read them, with the listing held in memory. What the
// run would stop at, it stops at here, with the same message and status.
#include "driver/whole_deck.hpp"

#include "driver/deck_reader.hpp"

#include <string_view>

namespace tarnix {

namespace {

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Lines after the last record are usually a pumping period left out of NPMP:
// say which, on standard error only, since the listing of a good deck stays as it is.
void warn_unread_lines(Model& m) {
    auto& f = m.io.input;
    const int end = f.line_number();
    int first = 0, last = 0;
    std::string_view line;
    while (f.next_line(line)) {
        if (blank(line)) continue;
        if (first == 0) first = f.line_number();
        last = f.line_number();
    }
    if (first == 0) return;
    const std::string where =
        first == last ? "line " + std::to_string(first)
                      : "lines " + std::to_string(first) + " to " + std::to_string(last);
    f.warn(f.name() + ", " + where + ": not read: the records NPMP = " +
           std::to_string(m.run.NPMP) + " asks for end at line " + std::to_string(end) +
           "; is a pumping period missing from NPMP?");
}

} // namespace

void read_whole_deck(Model& m, std::string* listing,
                     const std::function<void(const Model&, int period)>& after_period) {
    auto& run = m.run;
    auto& io = m.io;
    if (!io.input.is_open()) io.input.open(run_file(m, "input.dat"), "input.dat");
    if (listing) io.listing.capture(listing, "tarnix.out");
    try {
        m.drv.TSTART = 0;
        run.KPER = 0;
        RDDECK(m);
        run.KPER = 1;
        if (after_period) after_period(m, 1);
        for (int period = 2; period <= run.NPMP; ++period) {
            run.KPER = period;
            RDDECK(m);
            if (after_period) after_period(m, period);
        }
        io.listing.flush();
    } catch (...) {
        io.listing.flush_quietly();
        throw;
    }
    warn_unread_lines(m);
}

void check_whole_deck(const Model& m) {
    std::unique_ptr<Model> dry = make_model();
    dry->io.dir = m.io.dir;
    dry->io.input.assign(m.io.input.text(), m.io.input.name());
    read_whole_deck(*dry, nullptr); // the run echoes the deck itself: no listing to format
}

} // namespace tarnix
