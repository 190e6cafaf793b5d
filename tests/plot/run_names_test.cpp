// Names and units from the side file, and the pictures that use them.
#include "plot/charts.hpp"
#include "plot/fixtures.hpp"
#include "plot/maps.hpp"
#include "plot/run_names.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

// Checks the names and units of a run from the text file that supplies them through to the
// pictures that print them. The first two tests write side files into a temporary directory and
// read them back, once for values and defaults and once for error messages. The last sets names on
// the geometry and searches the drawn SVG for them. That search relies on all_text, which joins an
// element's text with that of its descendants, depth first, and ends each element's own text with
// a newline.
std::string all_text(const XmlElement& e) {
    std::string s = e.text + "\n";
    for (const auto& c : e.children) s += all_text(c);
    return s;
}

TEST(RunNames, ReadFromTheSideFile) {
    TempDir dir;
    dir.write("tarnix-names.txt", "# the plume of the old gasworks\n"
                                  "length unit = m\n"
                                  "\n"
                                  "time   unit=years\n"
                                  "solute 2 = benzene\n"
                                  "solute 2 unit = \xc2\xb5g/L\n"
                                  "population 1 = aerobes  \n");
    plot::RunNames n = plot::read_run_names(dir.file("tarnix-names.txt"), 2, 1);
    EXPECT_EQ(n.length_unit, "m");
    EXPECT_EQ(n.time_unit, "years");
    // The file gives no factor; it follows from the unit "years".
    EXPECT_EQ(n.days_per_time_unit, 365.25);
    // Solute 1 is missing from the file and keeps its default, although solute 2 is named.
    EXPECT_EQ(n.solute, (std::vector<std::string>{"solute 1", "benzene"}));
    EXPECT_EQ(n.solute_unit, (std::vector<std::string>{"mg/L", "\xc2\xb5g/L"}));
    EXPECT_EQ(n.population_name(1), "aerobes");
    EXPECT_EQ(n.length_label("x"), "x (m)");

    // no file: the defaults
    plot::RunNames d = plot::read_run_names(dir.file("none.txt"), 1, 0);
    EXPECT_EQ(d.solute_name(1), "solute 1");
    EXPECT_EQ(d.solute_units(1), "mg/L");
    EXPECT_EQ(d.length_label("x"), "x, length (deck units)");
    EXPECT_EQ(d.days_per_time_unit, 1);
}

TEST(RunNames, FaultsNameTheLineAndTheValue) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"length unit m\n", "line 1: expected \"key = value\", found \"length unit m\""},
        {"\nsolute 3 = toluene\n", "line 2: \"solute 3\": the deck has 2 solutes"},
        {"population 0 unit = mg/L\n", "\"population 0 unit\": the deck has 1 population"},
        {"time unit = fortnights\n", "time unit \"fortnights\" is not one of"},
        {"colour = red\n", "unknown key \"colour\""},
        {"solute 1 = a\nsolute  1 = b\n", "line 2: \"solute 1\" is given a second time"},
        {"length unit =   \n", "no value for \"length unit\""},
        {"solute 1 = a\tb\n", "a control character"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("tarnix-names.txt", c.text);
        try {
            // The counts 2 and 1 are the deck's solutes and populations, which puts "solute 3" and
            // "population 0" out of range.
            plot::read_run_names(dir.file("tarnix-names.txt"), 2, 1);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Stop& s) {
            EXPECT_EQ(s.status, Status::Input);
            std::string what = s.what();
            // rfind from position 0 matches only at the start, so the message must open with the
            // bare file name, not the temporary path.
            EXPECT_EQ(what.rfind("tarnix-names.txt: line ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST(RunNames, PicturesSayTheNamesAndUnits) {
    TempDir dir;
    write_small_results(dir);
    plot::RunGeometry g = small_geometry();
    std::string plain = all_text(parse_or_fail(
        plot::head_map_svg(g, plot::read_head_grid(dir.file("biohead.out"), "biohead.out", 7, 6))));
    EXPECT_NE(plain.find("x, length (deck units)"), std::string::npos) << plain;
    // The newline comes from all_text and marks the end of a label, so this finds a lone "L" but
    // not "mg/L".
    EXPECT_EQ(plain.find(" L\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("(L)"), std::string::npos) << plain;

    g.names.length_unit = "ft";
    g.names.solute[0] = "chloride";
    g.names.solute_unit[0] = "meq/L";
    // The reader is bypassed here, so the unit and its factor in days must be set together.
    g.names.time_unit = "years";
    g.names.days_per_time_unit = 365.25;
    plot::GridValues c =
        plot::read_subgrid_grid(dir.file("biocon1.out"), "biocon1.out", "ks=", 1, 4, 4);
    std::string map =
        all_text(parse_or_fail(plot::subgrid_map_svg(g, c, plot::MapKind::Concentration, 1)));
    for (const char* want : {"Final concentration of chloride", "concentration (meq/L)", "x (ft)",
                             "y from the upper edge (ft)", "100 \u00d7 50 ft"})
        EXPECT_NE(map.find(want), std::string::npos) << want << " in\n" << map;

    plot::ObsSeries s = plot::read_obs_series(dir.file("bioobs1.out"), "bioobs1.out", 2, 1);
    XmlElement chart = parse_or_fail(plot::breakthrough_svg(g, s));
    std::string words = all_text(chart);
    // Only the first solute's unit was changed, so the axis lists both "meq/L" and the default
    // "mg/L".
    for (const char* want : {"time (years)", "concentration (meq/L, mg/L)", "chloride"})
        EXPECT_NE(words.find(want), std::string::npos) << want << " in\n" << words;
    // the last tick of the time axis lies beyond the last record, in years
    double last_tick = 0;
    // Each pass overwrites the value, leaving the last tick in document order.
    for (const auto* t : chart.first_with_class("x-axis")->with_class("tick"))
        last_tick = number(t->text);
    EXPECT_GE(last_tick, s.records.back().days / 365.25);
    // The upper bound catches an axis left in days: a last record at 730.5 days is 2 years, so the
    // tick must lie from 2 up to but not including 4.
    EXPECT_LT(last_tick, s.records.back().days / 365.25 * 2);
}

} // namespace
} // namespace tarnix::test
