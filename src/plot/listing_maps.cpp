// Reading the head, concentration and biomass maps of every print point from the listing.
#include "plot/listing_maps.hpp"

#include "records/stop.hpp"
#include "records/text_file.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace tarnix::plot {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

class Lines {
  public:
    Lines(const std::string& path) {
        f_.open(path, "tarnix.out");
        std::string_view line;
        while (f_.next_line(line)) lines_.push_back(line);
    }
    std::size_t size() const { return lines_.size(); }
    std::string_view operator[](std::size_t k) const { return lines_[k]; }
    [[noreturn]] void bad(std::size_t k, const std::string& why) const {
        throw Stop(Status::Input, "tarnix.out: line " + std::to_string(k + 1) + ": " + why);
    }

  private:
    TextIn f_; // owns the text the lines point into
    std::vector<std::string_view> lines_;
};

// The number after the '=' of a header line such as " NUMBER OF TIME STEPS =     6".
double header_value(const Lines& l, std::size_t k) {
    std::string_view s = l[k];
    std::size_t eq = s.find('=');
    double v = 0;
    if (eq == std::string_view::npos || !listing_value(s.substr(eq + 1), v))
        l.bad(k, "expected a number after '=' in \"" + std::string(trim(s)) + "\"");
    return v;
}

// Reads a map of nx by ny values, rows of ten values a line in fields of 12 columns
// after `skip` leading columns, from line k on. False when the file ends first
// (within the map or inside its last line).
bool read_map(const Lines& l, std::size_t& k, int skip, int nx, int ny, GridValues& g) {
    g.nx = nx;
    g.ny = ny;
    g.v.assign(std::size_t(nx) * std::size_t(ny), 0.0);
    for (int j = 1; j <= ny; ++j)
        for (int i0 = 1; i0 <= nx; i0 += 10, ++k) {
            if (k >= l.size()) return false;
            std::string_view s = l[k];
            const int n = std::min(10, nx - i0 + 1);
            const bool short_line = s.size() < std::size_t(skip + 12 * n);
            if (short_line && k + 1 == l.size()) return false; // the file ends inside the line
            if (short_line || trim(s.substr(skip + 12 * n)) != "")
                l.bad(k, "a map row of " + std::to_string(n) +
                             " values was expected here; the listing does not fit the grid of "
                             "input.dat");
            for (int c = 0; c < n; ++c)
                if (!listing_value(s.substr(skip + 12 * c, 12), g.at(i0 + c, j)))
                    l.bad(
                        k,
                        std::string(trim(s.substr(skip + 12 * c, 12))).append(" is not a number"));
        }
    return true;
}

// " Solute   2" or " population   1" with the number k.
bool species_line(std::string_view s, std::string_view word, int k) {
    s = trim(s);
    if (!starts_with(s, word)) return false;
    s = trim(s.substr(word.size()));
    return s == std::to_string(k);
}

} // namespace

bool listing_value(std::string_view field, double& v) {
    std::string_view s = trim(field);
    if (s.empty()) return false;
    if (s.find_first_not_of('*') == std::string_view::npos || s == "NaN") {
        v = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (s == "Infinity" || s == "-Infinity") {
        v = s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    std::string t(s);
    // a three-digit exponent is written without its letter: 0.1640-100
    std::size_t sign = t.find_first_of("+-", 1);
    if (sign != std::string::npos && t[sign - 1] != 'E' && t[sign - 1] != 'e')
        t.insert(sign, 1, 'E');
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e'))
            return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

ListingMaps read_listing_maps(const std::string& path, int NX, int NY, int NMX, int NMY, int nsol,
                              int npop) {
    Lines l(path);
    ListingMaps out;
    for (std::size_t k = 0; k < l.size(); ++k) {
        std::string_view s = trim(l[k]);
        if (s == "1HEAD DISTRIBUTION - ROW") {
            // the header, the three times and a blank line, then the map: the
            // full-precision one has decimal points, the rounded one does not
            if (k + 6 >= l.size()) break;
            ListingHeads h;
            h.step = int(header_value(l, k + 1));
            h.seconds = header_value(l, k + 2);
            std::size_t r = k + 6;
            if (l[r].find('.') == std::string_view::npos) continue;
            if (!read_map(l, r, 1, NX, NY, h.heads)) break;
            out.heads.push_back(std::move(h));
            k = r - 1;
        } else if (s == "1CONCENTRATION") {
            ListingConcentrations c;
            std::size_t r = k + 1;
            bool moves = false;
            for (; r < l.size() && !moves; ++r) {
                std::string_view h = trim(l[r]);
                if (starts_with(h, "NUMBER OF TIME STEPS")) c.step = int(header_value(l, r));
                if (starts_with(h, "CHEM.TIME(SECONDS)")) c.seconds = header_value(l, r);
                moves = starts_with(h, "NO. MOVES COMPLETED");
                if (r > k + 10) l.bad(r, "the header of a concentration printout is incomplete");
            }
            ++r; // the blank line after the header
            bool complete = moves;
            for (int n = 1; complete && n <= nsol + npop; ++n) {
                const bool solute = n <= nsol;
                const int number = solute ? n : n - nsol;
                if (r >= l.size()) {
                    complete = false;
                    break;
                }
                if (!species_line(l[r], solute ? "Solute" : "population", number))
                    l.bad(r, std::string("expected the line \"") +
                                 (solute ? " Solute" : " population") + " " +
                                 std::to_string(number) + "\" of the concentration printout");
                ++r;
                GridValues g;
                complete = read_map(l, r, 0, NMX, NMY, g);
                (solute ? c.conc : c.biomass).push_back(std::move(g));
            }
            if (!complete) break;
            out.conc.push_back(std::move(c));
            k = r - 1;
        }
    }
    return out;
}

} // namespace tarnix::plot
