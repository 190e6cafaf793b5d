// The pictures of a run and the page that shows them.
#include "plot/pictures.hpp"

#include "plot/charts.hpp"
#include "plot/maps.hpp"
#include "plot/svg.hpp"
#include "records/numbers.hpp"
#include "records/stop.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarnix::plot {

// The heads map is always made, while the other three sections appear only when their vectors hold
// something. Pictures of one section must stay next to each other, because index_html starts a new
// heading whenever the section name changes from one picture to the next.
std::vector<Picture> make_pictures(const RunResults& run) {
    const RunGeometry& g = run.geometry;
    std::vector<Picture> pics;
    pics.push_back({"Heads", "heads.svg",
                    "Final heads on the primary grid with contour lines; wells and observation "
                    "wells at their nodes.",
                    head_map_svg(g, run.heads)});
    for (std::size_t k = 0; k < run.conc.size(); ++k) {
        // The vectors count from 0 but solutes are numbered from 1, so conc[0] becomes
        // solute-1.svg and asks for the name of solute 1. The populations below follow the same
        // rule.
        int ks = int(k) + 1;
        pics.push_back(
            {"Concentrations", "solute-" + std::to_string(ks) + ".svg",
             "Final concentration of " + g.names.solute_name(ks) + " on the transport subgrid.",
             subgrid_map_svg(g, run.conc[k], MapKind::Concentration, ks)});
    }
    for (std::size_t k = 0; k < run.biomass.size(); ++k) {
        int p = int(k) + 1;
        pics.push_back(
            {"Microbial mass", "population-" + std::to_string(p) + ".svg",
             "Final microbial mass of " + g.names.population_name(p) + " on the transport subgrid.",
             subgrid_map_svg(g, run.biomass[k], MapKind::Biomass, p)});
    }
    // File and caption take the number held in the series, not its position in the vector, so a
    // picture keeps its well's number whatever the order of run.obs.
    for (const auto& s : run.obs)
        pics.push_back({"Breakthrough curves", "well-" + std::to_string(s.well) + ".svg",
                        "Observation well " + std::to_string(s.well) + " at column " +
                            std::to_string(s.ix) + ", row " + std::to_string(s.iy) +
                            ": every solute and population against time.",
                        breakthrough_svg(g, s)});
    return pics;
}

std::string describe_time(double seconds) {
    char b[160];
    // The %.6g fields drop trailing zeros, so a day and a half reads "1.5 days", while the seconds
    // keep six decimals and an exponent. The three numbers at these precisions fit well inside the
    // buffer.
    std::snprintf(b, sizeof b, "%.6g days (%.4g years, %.6E s)", seconds / seconds_per_day,
                  seconds / seconds_per_year, seconds);
    return b;
}

// Builds the page as one string: head and style, title and run summary, links to the sections,
// then the figures in the order given. The title, section names, captions and file names go
// through xml_escape, since a deck title or a solute name may hold characters such as & or < that
// would break the markup.
std::string index_html(const RunGeometry& g, const std::vector<Picture>& pictures) {
    std::string title = g.title.empty() ? std::string("(untitled run)") : g.title;
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    h += "<title>" + xml_escape(title) + " \u2013 tarnix results</title>\n";
    h += "<style>\n"
         "body { font-family: Helvetica, Arial, sans-serif; margin: 24px auto; max-width: 960px;"
         " padding: 0 16px; color: #1a1a1a; }\n"
         "h1 { font-size: 22px; margin-bottom: 6px; }\n"
         "h2 { font-size: 17px; margin-top: 30px; border-bottom: 1px solid #ccc; }\n"
         "p.state { font-size: 15px; margin-top: 0; }\n"
         "figure { margin: 14px 0 26px 0; }\n"
         "figure img { max-width: 100%; height: auto; display: block; }\n"
         "figcaption { font-size: 13px; color: #404040; margin-top: 4px; }\n"
         "nav a { margin-right: 14px; }\n"
         "</style>\n</head>\n<body>\n";
    h += "<h1>" + xml_escape(title) + "</h1>\n";
    h += "<p class=\"state\">Final state after " + xml_escape(describe_time(g.final_time)) +
         " of simulated time";
    // A negative count of periods is shown as 0, and only exactly 1 takes the singular wording.
    h += g.NPMP == 1 ? ", one pumping period."
                     : ", " + std::to_string(g.NPMP < 0 ? 0 : g.NPMP) + " pumping periods.";
    h += "</p>\n";
    // IX1 and IY1 are the primary column and row of the subgrid's first cell. Each count drops its
    // plural s only at 1, so 0 reads "0 solutes".
    h += "<p>Primary grid " + std::to_string(g.NX) + " \u00d7 " + std::to_string(g.NY) +
         " cells, transport subgrid " + std::to_string(g.NMX) + " \u00d7 " + std::to_string(g.NMY) +
         " cells from column " + std::to_string(g.IX1) + ", row " + std::to_string(g.IY1) + "; " +
         std::to_string(g.nsol) + " solute" + (g.nsol == 1 ? "" : "s") + ", " +
         std::to_string(g.npop) + " microbial population" + (g.npop == 1 ? "" : "s") + ", " +
         std::to_string(g.obs.size()) + " observation well" + (g.obs.size() == 1 ? "" : "s") +
         ".</p>\n";
    // a table of contents when there is more than one section
    std::vector<std::string> sections;
    // Comparing with the last entry alone is enough to list a section once, provided its pictures
    // are adjacent.
    for (const auto& p : pictures)
        if (sections.empty() || sections.back() != p.section) sections.push_back(p.section);
    auto anchor = [](const std::string& s) {
        std::string a;
        // "Breakthrough curves" becomes "breakthrough-curves". The links and the heading ids both
        // use this function, so they match. The cast is needed because tolower is undefined for
        // negative char values.
        for (char c : s) a += (c == ' ') ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return a;
    };
    if (sections.size() > 1) {
        h += "<nav>";
        for (const auto& s : sections)
            h += "<a href=\"#" + anchor(s) + "\">" + xml_escape(s) + "</a>";
        h += "</nav>\n";
    }
    std::string current;
    for (const auto& p : pictures) {
        // The current section starts out empty, so the first picture with a named section opens a
        // heading.
        if (p.section != current) {
            current = p.section;
            h += "<h2 id=\"" + anchor(current) + "\">" + xml_escape(current) + "</h2>\n";
        }
        // The file name is used as a relative link, so index.html has to lie in the same folder as
        // the pictures. The caption serves both as the alternative text and as the visible line.
        h += "<figure><a href=\"" + xml_escape(p.file) + "\"><img src=\"" + xml_escape(p.file) +
             "\" alt=\"" + xml_escape(p.caption) + "\"/></a><figcaption>" + xml_escape(p.caption) +
             "</figcaption></figure>\n";
    }
    h += "</body>\n</html>\n";
    return h;
}

std::string write_pictures(const std::string& dir, const std::string& out_dir) {
    // The run is read before the folder is created, so a run that cannot be read leaves no new
    // output folder behind.
    RunResults run = read_run(dir);
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    // The error code is tested rather than the return value, because create_directories also
    // returns false when the folder already exists.
    if (ec) throw Stop(Status::Output, "cannot create the folder " + out_dir + ": " + ec.message());
    std::vector<Picture> pics = make_pictures(run);
    for (const auto& p : pics) write_file(in_folder(out_dir, p.file), p.file, p.svg);
    // The index comes last, after the pictures it links to.
    std::string index = in_folder(out_dir, "index.html");
    write_file(index, "index.html", index_html(run.geometry, pics));
    return index;
}

} // namespace tarnix::plot
