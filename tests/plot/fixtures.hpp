// A small run for the picture tests: its geometry filled in by hand and its
// result files written into a folder with the simulator's own layouts.
#pragma once

#include "plot/run_results.hpp"
#include "plot/xml_check.hpp"
#include "support/test_support.hpp"

#include <string>

namespace tarnix::test {

// Primary grid 7 x 6 (XDEL 100, YDEL 50), active interior columns 2..6 and rows
// 2..5 except node (4,3); transport subgrid columns 2..5, rows 2..5. Wells:
// pumping at (5,3) and at (6,2) (outside the subgrid), injection at (2,4), idle
// at (3,5). Observation wells 1 at (3,3) and 2 at (6,4) (outside the subgrid).
// Two solutes, one population; final time 2 years.
plot::RunGeometry small_geometry();

// Value written for node or cell (i, j) of each grid; inactive cells get -999.
double head_at(int i, int j);
double conc_at(int ks, int ii, int jj);
double biomass_at(int p, int ii, int jj);

// Writes biohead.out, biocon1.out, biocon2.out, biopop1.out, bioobs1.out and
// bioobs2.out for small_geometry() into the folder, with the layouts the run uses.
void write_small_results(const TempDir& dir);

// Parses an SVG or XHTML document; fails the calling test when it is not well-formed.
XmlElement parse_or_fail(const std::string& doc);

double number(const std::string& s); // the whole text as a number; NaN when it is none

} // namespace tarnix::test
