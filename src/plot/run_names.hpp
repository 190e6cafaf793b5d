// Names and units of a run for its pictures, from the optional side file
// "tarnix-names.txt" beside input.dat. The deck itself knows solutes and
// populations only by number and lengths only as "the deck's unit"; the file
// lets the modeller say what they are:
//
//     # names and units for the pictures of this run
//     length unit = m
//     time unit = years
//     solute 1 = benzene
//     solute 1 unit = mg/L
//     population 1 = aerobic bacteria
//
// One "key = value" a line; blank lines and lines starting with '#' are skipped.
// Every key is optional and may be given once. Without the file (or a key)
// solutes are "solute k", populations "population k", both in mg/L, lengths in
// deck units and times in days.
#pragma once

#include <string>
#include <vector>

namespace tarnix::plot {

// The file's name in the run folder.
inline constexpr const char* names_file = "tarnix-names.txt";

struct RunNames {
    std::string length_unit; // "" when the file does not give it
    std::string time_unit = "days";
    double days_per_time_unit = 1; // a time in days divided by this is in the time unit
    std::vector<std::string> solute, solute_unit;         // one per solute of the deck
    std::vector<std::string> population, population_unit; // one per population

    // Solute k (1-based) and its unit; "solute k" and mg/L when the list is short.
    std::string solute_name(int k) const;
    std::string solute_units(int k) const;
    std::string population_name(int p) const;
    std::string population_units(int p) const;
    // "x (m)", or "x, length (deck units)" when the length unit is not known.
    std::string length_label(const std::string& quantity) const;
    // " m", or " (deck units)": written after a length.
    std::string length_suffix() const;
};

// The defaults for a deck with nsol solutes and npop populations.
RunNames default_names(int nsol, int npop);

// Reads `path` (its name in messages is tarnix-names.txt) when it exists, else
// returns the defaults. A line without "=", an unknown key, a key given twice, an
// empty value, a solute or population the deck does not have or a time unit that
// is not one of seconds, minutes, hours, days, weeks, years throws
// Stop(Status::Input) naming the line and the value.
RunNames read_run_names(const std::string& path, int nsol, int npop);

} // namespace tarnix::plot
