// Reading the final grids and observation-well files back: values as written,
// rows that wrap over several lines, blocks whose record numbers restart, and
// the faults of a folder whose run did not finish or whose files belong to
// another deck.
#include "plot/fixtures.hpp"
#include "plot/result_files.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

namespace tarnix::test {
namespace {

using plot::read_head_grid;
using plot::read_obs_series;
using plot::read_subgrid_grid;

TEST(ResultFiles, GridsReadBackAsWritten) {
    TempDir dir;
    write_small_results(dir);
    // NX = 7 fits one line; 1P E12.4 keeps five significant digits
    auto h = read_head_grid(dir.file("biohead.out"), "biohead.out", 7, 6);
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 7; ++i) EXPECT_NEAR(h.at(i, j), head_at(i, j), 5e-5 * 100) << i << j;
    auto c = read_subgrid_grid(dir.file("biocon2.out"), "biocon2.out", "ks=", 2, 4, 4);
    EXPECT_DOUBLE_EQ(c.at(4, 4), 0.016);
    EXPECT_DOUBLE_EQ(c.at(3, 2), -999.0); // node (4,3) is outside the aquifer

    // a row of ten values takes two lines, by hand from the layout
    dir.write("wide.out", " kb=           1\n"
                          "  1.0000E+00  2.0000E+00  3.0000E+00  4.0000E+00  5.0000E+00  6.0000E+00"
                          "  7.0000E+00  8.0000E+00\n"
                          "  9.0000E+00  1.0000-100\n");
    auto w = read_subgrid_grid(dir.file("wide.out"), "biopop1.out", "kb=", 1, 10, 1);
    EXPECT_EQ(w.at(9, 1), 9.0);
    EXPECT_EQ(w.at(10, 1), 1e-100); // a three-digit exponent is written without its letter
}

TEST(ResultFiles, ObservationRecordsOfEveryBlock) {
    TempDir dir;
    dir.write("bioobs3.out", "0OBS.WELL NO.    X    Y\n\n      3         12    7\n\n"
                             "  N  TIME (DAYS)  Solute Conc. (mg/L) C1 to Cnsol,  Biomass Conc. "
                             "(mg/L) X1 to Xnpop\n"
                             "  1    1.500 0.125E+01-0.250E-02\n"
                             "  2    3.000 0.250E+01 0.000E+00\n"
                             "  1 1234.567 0.100E-99 0.300E+01\n\n");
    auto s = read_obs_series(dir.file("bioobs3.out"), "bioobs3.out", 1, 1);
    EXPECT_EQ(s.well, 3);
    EXPECT_EQ(s.ix, 12);
    EXPECT_EQ(s.iy, 7);
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(s.records[2].r, 1);
    EXPECT_EQ(s.records[2].days, 1234.567);
    EXPECT_EQ(s.records[0].values, (std::vector<double>{1.25, -0.0025}));
    EXPECT_EQ(s.records[2].values[0], 0.1e-99);
}

TEST(ResultFiles, FaultsNameTheFileAndWhy) {
    TempDir dir;
    write_small_results(dir);
    dir.write("empty.out", "");
    dir.write("short.out", "  1.0000E+00\n");
    dir.write("long.out", std::string(" ks=           1\n") + "  1.0000E+00\n" + "  2.0000E+00\n");
    dir.write("badnum.out", " ks=           1\n  1.00x0E+00\n");
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* expect;
    } cases[] = {
        {"stopped run", [&] { read_head_grid(dir.file("empty.out"), "biohead.out", 1, 1); },
         "biohead.out: the file is empty"},
        {"truncated", [&] { read_head_grid(dir.file("short.out"), "biohead.out", 1, 2); },
         "end-of-file"},
        {"another deck",
         [&] { read_subgrid_grid(dir.file("long.out"), "biocon1.out", "ks=", 1, 1, 1); },
         "belongs to another deck"},
        {"wrong solute",
         [&] { read_subgrid_grid(dir.file("biocon2.out"), "biocon2.out", "ks=", 1, 4, 4); },
         "expected the header \"ks= 1\""},
        {"damaged value",
         [&] { read_subgrid_grid(dir.file("badnum.out"), "biocon1.out", "ks=", 1, 1, 1); },
         "input conversion error"},
        {"missing", [&] { read_obs_series(dir.file("bioobs9.out"), "bioobs9.out", 1, 0); },
         "bioobs9.out"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Stop& s) {
            EXPECT_EQ(s.status, Status::Input) << c.what;
            EXPECT_NE(std::string(s.what()).find(c.expect), std::string::npos)
                << c.what << ": " << s.what();
        }
    }
}

} // namespace
} // namespace tarnix::test
