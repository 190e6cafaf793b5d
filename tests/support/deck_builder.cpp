/*
 * Turns the named values of a Deck into the text of an input deck, record after record in the
 * fixed order that Deck::text lays down. Column fields go through int_field or fixed_field, which
 * throw std::invalid_argument when a value cannot fit, while reaction values go out free-form. The
 * numbers of sets, solutes, obs, wells and codes are taken from the vectors, so the control record
 * agrees with the records after it. add_map writes a flag and a factor, then the rows if the map
 * is given.
 */
#include "support/deck_builder.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tarnix::test {

namespace {

// Shortens a %#g text: no leading zero, a compact exponent, no trailing zeros.
std::string compact(std::string s, bool bare_sign_exponent) {
    // With bare_sign_exponent the sign alone marks the exponent: 1.2000e-05 becomes 1.2e-5 without
    // it and 1.2-5 with it.
    std::string mant = s, exp;
    auto e = s.find('e');
    if (e != std::string::npos) {
        mant = s.substr(0, e);
        exp = s.substr(e + 1);
    }
    // The # flag guarantees a point, which stops the stripping: 100.000 ends as 100. and not as 1.
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
    }
    if (mant.rfind("0.", 0) == 0 && mant.size() > 2) mant.erase(0, 1);
    if (mant.rfind("-0.", 0) == 0 && mant.size() > 3) mant.erase(1, 1);
    std::string out = mant;
    if (!exp.empty()) {
        char sign = exp[0];
        std::size_t first = 1;
        while (first + 1 < exp.size() && exp[first] == '0') ++first;
        if (!bare_sign_exponent) out.push_back('e');
        if (bare_sign_exponent || sign == '-') out.push_back(sign);
        out.append(exp, first, std::string::npos);
    }
    return out;
}

} // namespace

std::string int_field(long v, int w) {
    std::string s = std::to_string(v);
    if (int(s.size()) > w) throw std::invalid_argument("integer too wide: " + s);
    return std::string(std::size_t(w) - s.size(), ' ') + s;
}

std::string fixed_field(double v, int w, int d) {
    // Zero needs no point, since implied decimals leave it zero, and so it fits even a field one
    // column wide.
    if (v == 0) return std::string(std::size_t(w - 1), ' ') + "0";
    // a whole number without a point reads as itself when there are no implied decimals
    if (d == 0 && v == std::floor(v) && std::fabs(v) < 1e15) {
        // The bound of 1e15 keeps the cast within long long. A whole number too wide for the field
        // falls through to the rounded forms below.
        std::string s = std::to_string(static_cast<long long>(v));
        if (int(s.size()) <= w) return std::string(std::size_t(w) - s.size(), ' ') + s;
    }
    // The most digits are tried first, so the text kept is the most precise that fits: 123456 in 5
    // columns fails until two digits are left, then gives 1.2e5, which reads as 120000.
    for (int p = 17; p >= 1; --p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%#.*g", p, v);
        // Dropping the e saves a column only for negative exponents: 0.0000123 in 5 columns fits
        // as 1.2-5, where 1.2e-5 would take six.
        for (bool bare : {false, true}) {
            std::string s = compact(buf, bare);
            if (int(s.size()) <= w) return std::string(std::size_t(w) - s.size(), ' ') + s;
        }
    }
    throw std::invalid_argument("value does not fit its field: " + std::to_string(v));
}

int Deck::nsol() const {
    int n = 0;
    for (const auto& s : sets) n += s.nconc;
    return n;
}

namespace {

std::string free_value(double v) {
    char buf[64];
    // Seventeen significant digits are enough for a double to read back unchanged.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

void add_map(std::string& out, const DeckMap& m, int nx, int ny, int per_line, int w, int d,
             int skip = 0, bool integers = false) {
    out += m.given ? "1" : "0";
    out += fixed_field(m.fctr, 10, 0) + "\n";
    if (!m.given) return;
    if (int(m.value.size()) != nx * ny) throw std::invalid_argument("map of the wrong size");
    for (int j = 0; j < ny; ++j) {
        std::string line(std::size_t(skip), ' ');
        for (int i = 0; i < nx; ++i) {
            double v = m.value[std::size_t(j * nx + i)];
            line += integers ? int_field(long(v), w) : fixed_field(v, w, d);
            // Each row of the map ends its line even when that is not full: with nx = 25 and 20 a
            // line, a row takes lines of 20 and 5 values.
            if ((i + 1) % per_line == 0 || i + 1 == nx) {
                out += line + "\n";
                line.assign(std::size_t(skip), ' ');
            }
        }
    }
}

} // namespace

std::string Deck::text() const {
    std::string out = title + "\n";
    const int ns = nsol();
    // A negative NX announces the subgrid record written further down.
    int nx_field = subgrid ? -NX : NX;
    int values[21] = {NTIM,
                      NPMP,
                      nx_field,
                      NY,
                      NPMAX,
                      NPNT,
                      NITP,
                      int(obs.size()),
                      ITMAX,
                      int(wells.size()),
                      NPTPND,
                      int(codes.size()),
                      NPNTMV,
                      NPNTVL,
                      NPNTD,
                      NPDELC,
                      NPNCHV,
                      ibio,
                      ns,
                      npop,
                      int(sets.size())};
    for (int k = 0; k < 21; ++k) {
        if (k) out += ' ';
        out += std::to_string(values[k]);
    }
    out += "\n";
    for (const auto& s : sets)
        out += int_field(s.IREACT, 5) + int_field(s.nconc, 5) + int_field(s.IMMOB, 5) + "\n";
    if (subgrid)
        out += std::to_string(sub[0]) + " " + std::to_string(sub[1]) + " " +
               std::to_string(sub[2]) + " " + std::to_string(sub[3]) + "\n";
    for (double v : {PINT, TOL, POROS, BETA, S, TIMX, TINIT, XDEL, YDEL, DLTRAT, CELDIS, ANFCTR})
        out += fixed_field(v, 5, 0);
    out += "\n";
    // Only IREACT -1 and 1 to 7 get a reaction record. Theirs is written even when reaction is
    // empty, as a blank line.
    for (const auto& s : sets) {
        if (s.IREACT == 0 || s.IREACT < -1 || s.IREACT > 7) continue;
        for (std::size_t k = 0; k < s.reaction.size(); ++k) {
            if (k) out += ' ';
            out += free_value(s.reaction[k]);
        }
        out += "\n";
    }
    for (const auto& o : obs) out += int_field(o[0], 5) + int_field(o[1], 5) + "\n";
    for (const auto& w : wells) {
        std::string line = int_field(w.ix, 5) + int_field(w.iy, 5) + fixed_field(w.q, 10, 2);
        // Starting at 1 leaves room for nine concentrations after ix, iy and q. Later lines take
        // ten, so 12 solutes split into 9 and 3.
        int on_line = 1;
        for (int k = 0; k < ns; ++k) {
            double c = k < int(w.c.size()) ? w.c[std::size_t(k)] : 0.0;
            // Breaking before a value rather than after it avoids an empty line when the last one
            // is exactly full.
            if (on_line == 10) {
                out += line + "\n";
                line.clear();
                on_line = 0;
            }
            line += fixed_field(c, 10, 2);
            ++on_line;
        }
        out += line + "\n";
    }
    add_map(out, trans, NX, NY, 8, 10, 3);
    add_map(out, thick, NX, NY, 20, 3, 0);
    add_map(out, rech, NX, NY, 20, 4, 1);
    add_map(out, nodeid, NX, NY, 20, 1, 0, 0, true);
    for (const auto& c : codes) {
        std::string line = int_field(c.kcode, 2) + fixed_field(c.leak, 10, 2) +
                           fixed_field(c.c.empty() ? 0.0 : c.c[0], 10, 2) +
                           fixed_field(c.frech, 10, 2) + int_field(c.irch, 2);
        // CNODE(2..nsol): nine on the first line, then nine a line
        int on_line = 0;
        for (int k = 1; k < ns; ++k) {
            if (on_line == 9) {
                out += line + "\n";
                line.clear();
                on_line = 0;
            }
            line += fixed_field(k < int(c.c.size()) ? c.c[std::size_t(k)] : 0.0, 10, 2);
            ++on_line;
        }
        out += line + "\n";
    }
    add_map(out, wt, NX, NY, 10, 12, 0, 1);
    // Both corners belong to the subgrid, hence the + 1: columns 2 to 4 make a width of 3.
    int nmx = subgrid ? sub[2] - sub[0] + 1 : NX;
    int nmy = subgrid ? sub[3] - sub[1] + 1 : NY;
    for (int k = 0; k < ns; ++k) {
        DeckMap c = k < int(conc.size()) ? conc[std::size_t(k)] : DeckMap::constant(0);
        add_map(out, c, nmx, nmy, 20, 4, 0);
    }
    // Both texts are added as they stand, so they must bring their own line ends.
    out += bio;
    out += later;
    return out;
}

} // namespace tarnix::test
