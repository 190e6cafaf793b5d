// Readers of the final grid files and the observation-well files.
#include "plot/result_files.hpp"

#include "records/layout.hpp"
#include "records/stop.hpp"
#include "records/text_file.hpp"

#include <string_view>

namespace tarnix::plot {

namespace {

// Reads a run's grid files and observation-well files back into memory through fixed-column
// layouts. The two grid readers share one path: a first pass makes sure the file has content, a
// second fills the rows, and a last check rejects surplus rows. The observation reader instead
// finds the last non-blank line first and uses it to decide how many records to read. The expected
// sizes come from the caller, so a file that does not fit them is reported through bad_file, which
// throws a Stop with the input status.
const Layout fmt_grid_row("(1P 8E12.4)");
const Layout fmt_obs_well("(4X I3 7X I4 1X I4)");
const Layout fmt_obs_record("(I3 F9.3 25E10.3)");

// An empty line counts as blank, as does one of spaces and tabs only.
bool blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

[[noreturn]] void bad_file(const std::string& name, const std::string& why) {
    throw Stop(Status::Input, name + ": " + why);
}

// A file the run created but never wrote: it stopped before its final output.
void require_content(const std::string& path, const std::string& name) {
    TextIn probe;
    probe.open(path, name);
    std::string_view line;
    while (probe.next_line(line))
        if (!blank(line)) return;
    bad_file(name, "the file is empty; the run did not reach its end (a stopped run writes no "
                   "final grids)");
}

// Nothing but blank lines may follow the grid the deck describes.
void require_end(TextIn& f, const std::string& name) {
    std::string_view line;
    // The reader must stand just after the last grid row; the line number reported is that of the
    // first surplus line.
    while (f.next_line(line))
        if (!blank(line))
            bad_file(name, "line " + std::to_string(f.line_number()) +
                               ": more rows than the grid of input.dat has; the file belongs "
                               "to another deck");
}

} // namespace

GridValues read_head_grid(const std::string& path, const std::string& name, int NX, int NY) {
    require_content(path, name);
    TextIn f;
    f.open(path, name);
    GridValues g;
    g.nx = NX;
    g.ny = NY;
    // Sets the size before any row is read, since at() uses nx as its stride. Rows lie one after
    // another in v, so a pointer to column 1 of row j can take a whole row: with NX = 3, row 2
    // starts at index 3.
    g.v.assign(std::size_t(NX) * std::size_t(NY), 0.0);
    for (int j = 1; j <= NY; ++j)
        read_fixed(f, fmt_grid_row, "head row", {In::reals(&g.at(1, j), NX)});
    require_end(f, name);
    return g;
}

GridValues read_subgrid_grid(const std::string& path, const std::string& name, const char* tag,
                             int k, int NMX, int NMY) {
    require_content(path, name);
    TextIn f;
    f.open(path, name);
    std::string_view line;
    f.next_line(line);
    // the header line: a blank, the tag and the number right-justified in 12 columns
    std::string_view t(tag);
    std::size_t p = line.find_first_not_of(' ');
    // The npos test comes first because substr would throw for a blank line.
    bool ok = p != std::string_view::npos && line.substr(p, t.size()) == t;
    if (ok) {
        std::string_view rest = line.substr(p + t.size());
        int number = 0;
        // Tells a header without a number from one whose number is 0.
        bool digits = false;
        for (char c : rest) {
            if (c == ' ') continue;
            // The bound keeps the next step within int: the largest number let through is 100000,
            // which grows to 1000009 at most. Blanks are skipped wherever they stand, so " 12"
            // after the tag gives 12.
            if (c < '0' || c > '9' || number > 100000) {
                ok = false;
                break;
            }
            number = number * 10 + (c - '0');
            digits = true;
        }
        ok = ok && digits && number == k;
    }
    if (!ok)
        bad_file(name, "line 1: expected the header \"" + std::string(tag) + " " +
                           std::to_string(k) + "\"");
    GridValues g;
    g.nx = NMX;
    g.ny = NMY;
    g.v.assign(std::size_t(NMX) * std::size_t(NMY), 0.0);
    for (int jj = 1; jj <= NMY; ++jj)
        read_fixed(f, fmt_grid_row, "grid row", {In::reals(&g.at(1, jj), NMX)});
    require_end(f, name);
    return g;
}

ObsSeries read_obs_series(const std::string& path, const std::string& name, int nsol, int npop) {
    // the records run to the last line that is not blank
    int last = 0;
    {
        TextIn probe;
        probe.open(path, name);
        std::string_view line;
        while (probe.next_line(line))
            if (!blank(line)) last = probe.line_number();
    }
    if (last == 0) bad_file(name, "the file is empty");
    // A file that ends with its fifth line passes and gives a series without records.
    if (last < 5) bad_file(name, "the five header lines are incomplete");
    TextIn f;
    f.open(path, name);
    std::string_view line;
    ObsSeries s;
    f.next_line(line); // heading
    f.next_line(line); // empty
    read_fixed(f, fmt_obs_well, "well header line", {s.well, s.ix, s.iy});
    f.next_line(line); // empty
    f.next_line(line); // column headings
    const int nv = nsol + npop;
    for (int n = 6; n <= last; ++n) {
        ObsRecord rec;
        // Holds at least one slot even when there is nothing to read; the resize below brings the
        // count back to exactly nv.
        rec.values.assign(std::size_t(nv > 0 ? nv : 1), 0.0);
        if (nv > 0)
            read_fixed(f, fmt_obs_record, "observation record",
                       {rec.r, rec.days, In::reals(rec.values.data(), nv)});
        else
            read_fixed(f, fmt_obs_record, "observation record", {rec.r, rec.days});
        rec.values.resize(std::size_t(nv));
        s.records.push_back(std::move(rec));
    }
    return s;
}

} // namespace tarnix::plot
