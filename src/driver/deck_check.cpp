// The deck summary of --check. Everything here is read from the model state the
// deck reader leaves after each period; what the run computes later (heads,
// moves per step) is not known yet and is not shown.
#include "driver/deck_check.hpp"

#include "driver/whole_deck.hpp"
#include "records/stop.hpp"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace tarnix {

namespace {

// printf into a std::string
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

const char* plural(int n) {
    return n == 1 ? "" : "s";
}

std::string title(const Model& m) {
    std::string t(m.par.TITLE, sizeof m.par.TITLE);
    const std::size_t end = t.find_last_not_of(' ');
    return end == std::string::npos ? "" : t.substr(0, end + 1);
}

// "solute 2", "solutes 1 to 3"
std::string solutes(int first, int count) {
    if (count <= 0) return "no solute";
    if (count == 1) return format("solute %d", first);
    return format("solutes %d to %d", first, first + count - 1);
}

// "solute 1", "solutes 1 and 2", "solutes 1, 2 and 3"
std::string solute_list(const std::vector<int>& ks) {
    std::string s = ks.size() == 1 ? "solute " : "solutes ";
    for (std::size_t k = 0; k < ks.size(); ++k) {
        if (k > 0) s += k + 1 == ks.size() ? " and " : ", ";
        s += std::to_string(ks[k]);
    }
    return s;
}

const char* reaction_name(int ireact) {
    static const char* const names[] = {"none",
                                        "linear sorption",
                                        "Freundlich sorption",
                                        "Langmuir sorption",
                                        "monovalent exchange",
                                        "divalent exchange",
                                        "mono-divalent exchange",
                                        "di-monovalent exchange"};
    return ireact >= 0 && ireact <= 7 ? names[ireact] : "none";
}

int active_subgrid_cells(const Model& m) {
    const auto& g = m.grid;
    int n = 0;
    for (int ii = 1; ii <= g.NMX; ++ii)
        for (int jj = 1; jj <= g.NMY; ++jj)
            if (m.pg.THCK(g.IX1 + ii - 1, g.IY1 + jj - 1) != 0) ++n;
    return n;
}

std::string grid_lines(const Model& m) {
    const auto& g = m.grid;
    std::string s =
        format("grid       %d columns x %d rows, cells %g x %g\n", g.NX, g.NY, g.XDEL, g.YDEL);
    if (g.ISUBG != 0)
        s += format("subgrid    %d columns x %d rows: columns %d to %d, rows %d to %d\n", g.NMX,
                    g.NMY, g.IX1, g.IX2, g.IY1, g.IY2);
    else
        s += "subgrid    none: transport on the whole grid\n";
    return s;
}

std::string particle_lines(const Model& m) {
    const auto& run = m.run;
    const auto& set = m.set;
    std::string s;
    int first = 1;
    for (int kp = 1; kp <= run.npset; ++kp) {
        s += format("set %d      %s, reaction %s", kp, solutes(first, set.nconc(kp)).c_str(),
                    reaction_name(set.IREACT(kp)));
        if (set.THALF(kp) > 0) s += format(", decay half-life %.4g s", set.THALF(kp));
        if (set.IMMOB(kp) > 0) s += ", not moved";
        s += "\n";
        first += set.nconc(kp);
    }
    // every active subgrid cell takes the pattern, in every set
    const int generated = run.NPTPND * active_subgrid_cells(m);
    s += format("particles  %d per cell; %d per set generated, NPMAX %d (%.0f %% used at the "
                "start)\n",
                run.NPTPND, generated, run.NPMAX,
                run.NPMAX > 0 ? 100.0 * generated / run.NPMAX : 0.0);
    return s;
}

// The node codes of the grid and how many nodes carry each.
std::string node_codes(const Model& m) {
    std::map<int, int> count;
    for (int j = 1; j <= m.grid.NY; ++j)
        for (int i = 1; i <= m.grid.NX; ++i)
            if (m.pg.NODEID(i, j) != 0) ++count[m.pg.NODEID(i, j)];
    if (count.empty()) return "none";
    std::string s;
    for (const auto& [code, n] : count)
        s += format("%scode %d on %d node%s", s.empty() ? "" : ", ", code, n, plural(n));
    return s;
}

// The steps the period takes, as the time loop counts them: it ends when its
// time is used up or after NTIM steps.
int period_steps(const Model& m, double& SUMT, double TSTART) {
    int steps = 0;
    for (int N = 1; N <= m.run.NTIM && N <= NTIMMAX; ++N) {
        const double R = m.time.PERLEN - (SUMT - TSTART);
        SUMT += R <= m.time.TIM(N) ? R : m.time.TIM(N);
        ++steps;
        if (TSTART + m.time.PERLEN <= SUMT) break;
    }
    return steps;
}

// One line per well the period leaves on; wells counts them.
std::string well_lines(const Model& m, int& wells) {
    const auto& g = m.grid;
    std::string s;
    wells = 0;
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i) {
            const double q = m.pg.REC(i, j);
            if (q == 0) continue;
            ++wells;
            s += format("  well at column %d, row %d: %s %.5g", i, j,
                        q > 0 ? "pumping" : "injecting", q > 0 ? q : -q);
            const int ii = i - g.IX1 + 1, jj = j - g.IY1 + 1;
            const bool in_subgrid = ii >= 1 && ii <= g.NMX && jj >= 1 && jj <= g.NMY;
            if (!in_subgrid) {
                s += " (outside the subgrid)";
            } else if (q < 0 && m.run.nsol > 0) {
                // the water enters at the cell's source concentrations
                s += " at";
                for (int ks = 1; ks <= m.run.nsol; ++ks)
                    s += format(" %.5g", m.sg.CSRC(ii, jj, ks));
                s += " mg/L";
            }
            s += "\n";
        }
    return s;
}

std::string process_line(const Model& m, int ip) {
    const auto& b = m.bio;
    std::vector<int> donors, acceptors, consumed, produced;
    auto depends_on = [&](int ks) {
        for (int k = 1; k <= b.NSUBS(ip) && k <= NSUBSMAX; ++k)
            if (b.ISUB(ip, k) == ks) return true;
        return false;
    };
    for (int ks = 1; ks <= m.run.nsol; ++ks) {
        const double u = b.UPTK(ip, ks);
        if (u == 1.0)
            donors.push_back(ks);
        else if (u > 0 && depends_on(ks))
            acceptors.push_back(ks);
        else if (u > 0)
            consumed.push_back(ks);
        else if (u < 0)
            produced.push_back(ks);
    }
    // "solutes 3 and 2 (competitive), solute 1 (Haldane)"
    std::string inhibitors;
    auto add_inhibitors = [&](int n, const auto& id, const char* kind) {
        std::vector<int> ks;
        for (int k = 1; k <= n && k <= NINHMAX; ++k) ks.push_back(id(ip, k));
        if (ks.empty()) return;
        inhibitors += (inhibitors.empty() ? "" : ", ") + solute_list(ks) + " (" + kind + ")";
    };
    add_inhibitors(b.NCOMP(ip), b.ICOMP, "competitive");
    add_inhibitors(b.NNONC(ip), b.INONC, "noncompetitive");
    add_inhibitors(b.NHALD(ip), b.IHALD, "Haldane");
    std::string s = format("  process %d: population %d ", ip, b.IPOP(ip));
    s += donors.empty() ? "grows on no primary substrate" : "degrades " + solute_list(donors);
    if (!acceptors.empty())
        s += " with " + solute_list(acceptors) +
             (acceptors.size() == 1 ? " as acceptor" : " as acceptors");
    if (!consumed.empty()) s += ", consuming " + solute_list(consumed);
    if (!produced.empty()) s += ", producing " + solute_list(produced);
    if (!inhibitors.empty()) s += ", inhibited by " + inhibitors;
    return s + "\n";
}

std::string biodegradation_lines(const Model& m) {
    const int ibio = m.run.ibio;
    if (ibio <= 0) return "biodegradation  none\n";
    std::string s = format("biodegradation  %s Monod, %d population%s, %d process%s\n",
                           ibio == 1 ? "multiplicative" : "minimum", m.run.npop, plural(m.run.npop),
                           m.bio.NPROC, m.bio.NPROC == 1 ? "" : "es");
    for (int ip = 1; ip <= m.bio.NPROC && ip <= NPROCMAX; ++ip) s += process_line(m, ip);
    return s;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The listing's warning lines, from their "***" on.
std::string warning_lines(const std::string& listing, int& count) {
    std::string s;
    count = 0;
    for (const std::string& line : lines_of(listing)) {
        if (line.find("*** WARNING") == std::string::npos) continue;
        const std::size_t text = line.find("***"), end = line.find_last_not_of(' ');
        s += "  " + line.substr(text, end + 1 - text) + "\n";
        ++count;
    }
    return s;
}

} // namespace

int check_deck(const std::string& dir) {
    std::string listing; // outlives the model, whose listing flushes into it
    std::unique_ptr<Model> model = make_model();
    Model& m = *model;
    m.io.dir = dir;
    std::string periods;
    double SUMT = 0, TSTART = 0, PERLEN = 0;
    std::string codes_before;
    std::string reading; // the reading's warnings, which a run prints on standard error
    m.io.input.collect_warnings(&reading);
    try {
        read_whole_deck(m, &listing, [&](const Model& p, int period) {
            if (period > 1) TSTART += PERLEN;
            PERLEN = p.time.PERLEN;
            const int steps = period_steps(p, SUMT, TSTART);
            int wells = 0;
            const std::string well_list = well_lines(p, wells);
            periods += format("period %d   %d step%s, %.6g year%s (%.5g s), %d well%s\n", period,
                              steps, plural(steps), p.time.PINT, p.time.PINT == 1 ? "" : "s",
                              p.time.PERLEN, wells, plural(wells));
            periods += well_list;
            const std::string codes = node_codes(p);
            if (period == 1 || codes != codes_before) periods += "  node codes: " + codes + "\n";
            codes_before = codes;
        });
    } catch (const Stop& stop) {
        for (const auto& line : lines_of(reading))
            std::fprintf(stderr, "tarnix: warning: %s\n", line.c_str());
        std::fprintf(stderr, "tarnix: %s\n", stop.what());
        return int(stop.status);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tarnix: out of memory\n");
        return int(Status::Simulation);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnix: internal error: %s\n", e.what());
        return int(Status::Simulation);
    }
    int warnings = 0;
    const std::string warned = warning_lines(listing, warnings);
    std::string s = "title      " + title(m) + "\n";
    s += grid_lines(m);
    s += format("solutes    %d in %d particle set%s\n", m.run.nsol, m.run.npset,
                plural(m.run.npset));
    s += particle_lines(m);
    s += periods;
    s += biodegradation_lines(m);
    const std::vector<std::string> read_warnings = lines_of(reading);
    s += format("warnings   %d in the listing", warnings);
    if (!read_warnings.empty())
        s += format(", %d on reading (standard error in a run)", int(read_warnings.size()));
    s += warnings > 0 || !read_warnings.empty() ? ":\n" : "\n";
    s += warned;
    for (const auto& line : read_warnings) s += "  " + line + "\n";
    s += "every record read and checked: the deck can be run\n";
    std::fputs(s.c_str(), stdout);
    return 0;
}

} // namespace tarnix
