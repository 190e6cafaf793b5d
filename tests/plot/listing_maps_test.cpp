// The maps of every print point read back from a real run's listing, and the
// ParaView collections made of them.
#include "driver/driver.hpp"
#include "plot/fixtures.hpp"
#include "plot/listing_maps.hpp"
#include "plot/vtk_image.hpp"
#include "records/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnix::test {
namespace {

TEST(ListingMaps, ValuesInEveryFormTheListingWrites) {
    // An exponent may come without its letter: the sign inside the field then starts it, so
    // "0.1640-100" reads as 0.164e-100 and "-0.5000+123" as -0.5e123.
    struct Case {
        const char* field;
        double value;
    } cases[] = {{"  0.1234E+02", 12.34},    {"  0.1640-100", 0.164e-100},
                 {" -0.5000+123", -0.5e123}, {" 100.9999905", 100.9999905},
                 {"   -999.0000", -999.0},   {"-Infinity", -HUGE_VAL}};
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(plot::listing_value(c.field, v)) << c.field;
        EXPECT_EQ(v, c.value) << c.field;
    }
    double v = 0;
    // Fortran fills a field with asterisks when the number is too wide for it. Such a field is
    // accepted and gives NaN, whereas blank or malformed text is refused.
    EXPECT_TRUE(plot::listing_value("************", v) && std::isnan(v));
    for (const char* bad : {"", "    ", "0.12x4", "ABC"})
        EXPECT_FALSE(plot::listing_value(bad, v)) << bad;
}

// The biodegradation example, run once for the tests below.
class ListingOfARun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        dir_->write("input.dat", read_file(std::string(TARNIX_SOURCE_DIR) +
                                           "/examples/biodegradation-plume/input.dat"));
        // The run has to come before read_run, which reads the result files that the run leaves in
        // the folder.
        ASSERT_EQ(run_in_directory(dir_->path()), 0);
        run_ = new plot::RunResults(plot::read_run(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    static plot::ListingMaps read(const std::string& file) {
        const auto& g = run_->geometry;
        return plot::read_listing_maps(file, g.NX, g.NY, g.NMX, g.NMY, g.nsol, g.npop);
    }
    // Static because GoogleTest builds a new fixture object for each test, while the run is made
    // once, before the first of them exists.
    static TempDir* dir_;
    static plot::RunResults* run_;
};
TempDir* ListingOfARun::dir_ = nullptr;
plot::RunResults* ListingOfARun::run_ = nullptr;

TEST_F(ListingOfARun, LastPrintPointIsTheFinalState) {
    const auto& g = run_->geometry;
    plot::ListingMaps maps = read(dir_->file("tarnix.out"));
    // the initial printouts, then one for every print step
    ASSERT_GE(maps.heads.size(), 2u);
    // With two entries or more, front() and back() below are different printouts.
    ASSERT_GE(maps.conc.size(), 2u);
    EXPECT_EQ(maps.heads.front().step, 0);
    EXPECT_EQ(maps.conc.front().step, 0);
    for (std::size_t k = 1; k < maps.conc.size(); ++k)
        EXPECT_GT(maps.conc[k].seconds, maps.conc[k - 1].seconds);
    EXPECT_NEAR(maps.conc.back().seconds, g.final_time, 1e-4 * g.final_time);
    EXPECT_NEAR(maps.heads.back().seconds, g.final_time, 1e-4 * g.final_time);
    // within the precision each file prints: four and seven digits
    const auto& h = maps.heads.back().heads;
    for (int j = 1; j <= g.NY; ++j)
        for (int i = 1; i <= g.NX; ++i)
            if (g.is_active(i, j)) {
                // The tolerance grows with the head: 100 may differ by about 0.01. The added 1e-7
                // leaves room for rounding where the head is zero.
                EXPECT_NEAR(h.at(i, j), run_->heads.at(i, j), 1e-4 * std::fabs(h.at(i, j)) + 1e-7);
            }
    const auto& last = maps.conc.back();
    ASSERT_EQ(last.conc.size(), std::size_t(g.nsol));
    ASSERT_EQ(last.biomass.size(), std::size_t(g.npop));
    // One loop covers both kinds: indices below nsol are solutes, the rest are populations shifted
    // down by nsol. With nsol = 3, ks = 3 is biomass[0].
    for (int ks = 0; ks < g.nsol + g.npop; ++ks) {
        const auto& listed = ks < g.nsol ? last.conc[ks] : last.biomass[ks - g.nsol];
        const auto& final = ks < g.nsol ? run_->conc[ks] : run_->biomass[ks - g.nsol];
        // Subgrid indices start at 1, so ii = 1 is primary column IX1. The activity flags belong
        // to the primary grid and need the shifted indices.
        for (int jj = 1; jj <= g.NMY; ++jj)
            for (int ii = 1; ii <= g.NMX; ++ii)
                if (g.is_active(g.IX1 + ii - 1, g.IY1 + jj - 1)) {
                    EXPECT_NEAR(listed.at(ii, jj), final.at(ii, jj),
                                1e-3 * std::fabs(final.at(ii, jj)) + 1e-300);
                }
    }
}

TEST_F(ListingOfARun, CutOffPrintoutIsLeftOutAndForeignGridIsRefused) {
    std::string text = read_file(dir_->file("tarnix.out"));
    plot::ListingMaps whole = read(dir_->file("tarnix.out"));
    // a run stopped while writing its last concentration printout
    std::size_t cut = text.rfind(" population   2");
    ASSERT_NE(cut, std::string::npos);
    // The 200 characters kept after the last such heading end inside its block, so that whole
    // concentration printout must be dropped, while every head printout survives.
    dir_->write("cut.out", text.substr(0, cut + 200));
    plot::ListingMaps part = read(dir_->file("cut.out"));
    EXPECT_EQ(part.conc.size(), whole.conc.size() - 1);
    EXPECT_EQ(part.heads.size(), whole.heads.size());

    const auto& g = run_->geometry;
    try {
        // One column more than the run had is enough for the reader to refuse the listing.
        plot::read_listing_maps(dir_->file("tarnix.out"), g.NX + 1, g.NY, g.NMX, g.NMY, g.nsol,
                                g.npop);
        ADD_FAILURE() << "no error";
    } catch (const Stop& s) {
        EXPECT_EQ(s.status, Status::Input);
        EXPECT_NE(std::string(s.what()).find("tarnix.out: line "), std::string::npos) << s.what();
        EXPECT_NE(std::string(s.what()).find("does not fit the grid"), std::string::npos);
    }
}

TEST_F(ListingOfARun, CollectionsListEveryPrintPointInTimeOrder) {
    std::string out = dir_->file("vtk");
    auto written = plot::write_vtk_files(dir_->path(), out);
    plot::ListingMaps maps = read(dir_->file("tarnix.out"));
    struct Want {
        const char* pvd;
        std::size_t count;
        const char* scalars;
    } wants[] = {{"vtk/heads.pvd", maps.heads.size(), "head"},
                 {"vtk/transport.pvd", maps.conc.size(), "C1"}};
    for (const auto& w : wants) {
        XmlElement pvd = parse_or_fail(dir_->read(w.pvd));
        auto sets = pvd.all("DataSet");
        ASSERT_EQ(sets.size(), w.count) << w.pvd;
        // Starts below zero so that a first print point at time 0 passes the strict comparison.
        double before = -1;
        for (const auto* d : sets) {
            double t = number(d->attr("timestep"));
            EXPECT_GT(t, before);
            before = t;
            // The collection names its files relative to its own folder, hence the prefix.
            XmlElement vti = parse_or_fail(dir_->read("vtk/" + d->attr("file")));
            EXPECT_EQ(vti.all("CellData")[0]->attr("Scalars"), w.scalars);
            // The first array holds the time, which must equal the collection's timestep exactly.
            EXPECT_EQ(number(vti.all("DataArray")[0]->text), t) << "TimeValue";
        }
    }
}

} // namespace
} // namespace tarnix::test
